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
};

ToolbarLaunchers& toolbarLaunchers();
