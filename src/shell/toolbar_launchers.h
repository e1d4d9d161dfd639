#pragma once

#include "dialogs/compress_request.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What the toolbar's menus start. The application installs the operations' launchers here at start-up;
// tests install fakes. A member left empty makes its menu item do nothing.
struct ToolbarLaunchers {
    using Paths = std::function<void(const QStringList& sSelectFiles)>;
    Paths compressAsDefault;
    Paths compressAsDesktop;
    Paths packageAsDefault;
    Paths packageAsDesktop;
    Paths uncompressAsDefault;
    Paths uncompressAsDesktop;
    // The compress options dialog on the given view, in the given mode.
    std::function<void(QWidget* sViewController, const QStringList& sSelectFiles, CompressViewSetModel iModel)>
        compressAsCustom;
    // A folder panel on the given view, opening in the given folder, then extraction there.
    std::function<void(QWidget* sViewController, const QStringList& sSelectFiles, const QString& strDefaultDirPath,
                       bool bIsGrantAccess)>
        uncompressAsCustom;
    // The browser asks for more files and folders for its list of chosen items.
    std::function<void()> addFilesToList;
    // Tests one archive (or a file that may be one), reporting on the window.
    std::function<void(QWidget* sWindow, const QString& strFilePath)> testArchive;
};

ToolbarLaunchers& toolbarLaunchers();

// Installs the operations' launchers, the test action and the compress options dialog (opened by the
// custom compress and package routes, its folder panel and its results) for the running application.
void installToolbarLaunchers();
