#pragma once

// The compress and package launchers: a list of file and folder paths (a selection, the command line,
// the file manager's Compress action) becomes one archive request for the operations manager. Four
// routes each: default (the settings' folder, format and level), Desktop, ask me (a folder panel each
// time) and custom (the compress options dialog). Results go into the panes (operation_results.h).
//
// All run on the GUI thread and return at once. Every entry point first asks the manager: while a job
// runs the request is refused and the user is told (no panel, no dialog, no job). A destination that
// may not be written leads to the folder panel opening there. Settings are read at each call.

#include "model/compress_format.h"
#include "model/compress_model.h"
#include "model/settings_enums.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The mode in which the compress options dialog opens: compress (every format and level) or package
// (tar, zip and 7z, without compression).
enum class CompressViewSetModel { compress = 0, package = 1 };
template <>
struct EnumeratableEnumType<CompressViewSetModel> {
    static constexpr std::array allValues{CompressViewSetModel::compress, CompressViewSetModel::package};
};

void globalCompressAsDefault(const QStringList& sSelectFiles);
void globalCompressAsDesktop(const QStringList& sSelectFiles);
void globalPackageAsDefault(const QStringList& sSelectFiles);
void globalPackageAsDesktop(const QStringList& sSelectFiles);

// Opens the compress options dialog (installed by the window layer) on sViewController for the paths.
void globalCompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles, CompressViewSetModel iModel);
// The panes' "Package..." items: the options dialog in package mode.
inline void globalPackageAsCustom(QWidget* sViewController, const QStringList& sSelectFiles)
{
    globalCompressAsCustom(sViewController, sSelectFiles, CompressViewSetModel::package);
}
using CompressDialogOpener =
    std::function<void(QWidget* sViewController, const QStringList& sSelectFiles, CompressViewSetModel iModel)>;
void setCompressDialogOpener(CompressDialogOpener opener);

// The core builder: checks that the destination folder (the first path's folder for sameToSource, else
// strStorePath) may be written, else opens the ask-me panel there (keeping a given name for the folder
// chosen in it); builds one request for all paths and runs the job. An empty strStoreName is proposed by globalDefaultArchiveName; a given one is used as
// it stands, the job taking the first free name beside anything already there (nothing is moved away).
void globalCompressUseParameter(const QStringList& sSelectFiles, SaveWay iStoreWay, const QString& strStorePath,
                                const QString& strStoreName, CompressFormat iCompressFormat,
                                CompressModel iCompressModel, bool bIsCompress);
// The same with the package settings' format, level none and bIsCompress false.
void globalPackageUseParameter(const QStringList& sSelectFiles, SaveWay iStoreWay, const QString& strStorePath,
                               const QString& strStoreName);
// The ask-me route: a folder panel (on the main window, opening in strDefaultSavePath, its button
// "msg.compress", "msg.package" or with bIsGrantAccess "msg.grantPermission"), then the core builder with
// way custom, the chosen folder and strStoreName, or when that is empty the name from globalAskMeArchiveName.
void globalCompressAsAskMe(const QStringList& sSelectFiles, CompressFormat iCompressFormat,
                           CompressModel iCompressModel, bool bIsCompress, const QString& strDefaultSavePath,
                           bool bIsGrantAccess = false, const QString& strStoreName = QString());

// ---- name rules --------------------------------------------------------------------------------------
// Default and Desktop routes: one path gives its name (without its extension when bSaveIgnoreExtension
// is set and it is an existing file: "report.pdf" -> "report", but "data.001" keeps its whole name);
// several paths give the name of the first one's folder. Then the format's extension.
QString globalDefaultArchiveName(const QStringList& sSelectFiles, CompressFormat iFormat, bool bSaveIgnoreExtension);
// Ask-me route: always named after the first path; with several paths an existing file loses its
// extension whatever the setting.
QString globalAskMeArchiveName(const QStringList& sSelectFiles, CompressFormat iFormat, bool bSaveIgnoreExtension);
// A file name (or path) without its real extension, by the split rule of the name helpers: unchanged
// when it has none, when the extension is all digits, or when nothing would be left; a compressed tar's
// pair of extensions goes as one ("photos.tar.gz" -> "photos").
QString globalGetNameNoRealFileExtension(const QString& strName);
