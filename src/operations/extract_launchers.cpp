/*
 * Turns lists of archive paths into extract requests and hands them to the operations manager's
 * extract job, with one request per archive. Each launcher settles the destinations and may check
 * that one folder can be written: the saved folder, the one folder shared by all the archives, or
 * the Desktop. When that check fails, the call goes to globalUncompressAsCustom so that the folder
 * panel opens at that folder. runExtractJob is the single road into executeUncompressOperate, and
 * the results end in globalProcessUncompressResultInTable.
 */
#include "operations/extract_launchers.h"

#include "model/settings_records.h"
#include "model/settings_saving.h"
#include "model/strings.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "services/app_sound.h"
#include "services/file_queries.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <optional>

namespace {

// A request starts with no password, and the job's listing may fill one in; bEnableNotify makes
// the job post a notice for this archive.
UncompressFileInfo extractRequest(const QString& archive, const QString& storePath)
{
    UncompressFileInfo info;
    info.strArchiveFilePath = archive;
    info.strStorePath = storePath;
    info.bNeedPassword = false;
    info.bEnableNotify = true;
    info.bFixStoreName = false;
    return info;
}

// The one folder that holds every archive (an empty text when none has a parent), or nothing when they
// lie in several folders: then each goes next to itself and no folder is checked up front.
std::optional<QString> sharedParentFolder(const QStringList& paths)
{
    // Stays empty until a first archive with a parent is seen; archives without a parent are
    // skipped and never split the set.
    QString shared;
    for (const QString& path : paths) {
        const QString parent = globalGetParentDirectoryPath(path);
        if (parent.isEmpty())
            continue;
        if (shared.isEmpty())
            shared = parent;
        else if (!globalIsSameDirectory(parent, shared))
            return std::nullopt;
    }
    return shared;
}

void runExtractJob(const QList<UncompressFileInfo>& requests)
{
    // Passing true makes the job delete a second pass's inner tar once its archive is done, so
    // only the extracted content remains.
    launcherServices().executeUncompressOperate(requests, true, [](std::shared_ptr<UncompressResult> result) {
        globalProcessUncompressResultInTable(result);
    });
}

void extractAllInto(const QStringList& sSelectFiles, const QString& folder)
{
    QList<UncompressFileInfo> requests;
    for (const QString& path : sSelectFiles)
        requests.append(extractRequest(path, folder));
    runExtractJob(requests);
}

}  // namespace

QString globalGetUncompressFileDefaultStorePath(const QString& strCurFilePath)
{
    // Any other save way, custom or askMe, falls back to the saved folder.
    if (_G_.sUncompressConfig.iSaveWay == SaveWay::sameToSource)
        return globalGetParentDirectoryPath(strCurFilePath);
    return _G_.sUncompressConfig.strSavePath;
}

void globalPlayUncompressNotifySound()
{
    APPSound::share().playSound(_G_.sUncompressConfig.iAudioIndex);
}

void globalUncompressAsDefault(const QStringList& sSelectFiles)
{
    // While busy, refuseWhileBusy is handed this same call to run again, and the call ends; an
    // empty list also ends it before any settings are read.
    if (refuseWhileBusy([sSelectFiles] { globalUncompressAsDefault(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    // Copied once, so that one call works from a single set of settings.
    const UncompressConfig config = _G_.sUncompressConfig;
    if (config.iSaveWay == SaveWay::askMe) {
        globalUncompressAsCustom(nullptr, sSelectFiles, config.strSavePath, false);
        return;
    }

    // The folder whose access is checked: the saved one, or the one folder that holds every archive.
    const std::optional<QString> testFolder =
        config.iSaveWay == SaveWay::custom ? std::optional<QString>(config.strSavePath) : sharedParentFolder(sSelectFiles);
    if (testFolder && !launcherServices().checkAccess(*testFolder)) {
        globalUncompressAsCustom(nullptr, sSelectFiles, *testFolder, false);
        return;
    }

    QList<UncompressFileInfo> requests;
    for (const QString& path : sSelectFiles)
        requests.append(extractRequest(path, globalGetUncompressFileDefaultStorePath(path)));
    runExtractJob(requests);
}

void globalUncompressHere(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalUncompressHere(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    const std::optional<QString> folder = sharedParentFolder(sSelectFiles);
    if (folder && !launcherServices().checkAccess(*folder)) {
        globalUncompressAsCustom(nullptr, sSelectFiles, *folder, false);
        return;
    }
    QList<UncompressFileInfo> requests;
    for (const QString& path : sSelectFiles)
        requests.append(extractRequest(path, globalGetParentDirectoryPath(path)));
    runExtractJob(requests);
}

void globalUncompressAsDesktop(const QStringList& sSelectFiles)
{
    if (refuseWhileBusy([sSelectFiles] { globalUncompressAsDesktop(sSelectFiles); }) || sSelectFiles.isEmpty())
        return;
    const QString desktop = globalGetDesktopPath();
    if (!launcherServices().checkAccess(desktop)) {
        globalUncompressAsCustom(nullptr, sSelectFiles, desktop, false);
        return;
    }
    extractAllInto(sSelectFiles, desktop);
}

void globalUncompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles,
                              const QString& strDefaultDirPath, bool bIsGrantAccess)
{
    // What was chosen in a view that has gone (its window closed) while it waited goes with it.
    if (refuseWhileBusy([view = followView(sViewController), bHadView = sViewController != nullptr, sSelectFiles,
                         strDefaultDirPath, bIsGrantAccess] {
            // A call that came from a view runs again only if that view still exists; a call made
            // without a view always runs again.
            if (QWidget* now = view(); now || !bHadView)
                globalUncompressAsCustom(now, sSelectFiles, strDefaultDirPath, bIsGrantAccess);
        })
        || sSelectFiles.isEmpty())
        return;
    FolderPanelRequest panel;
    panel.sViewController = sViewController;
    panel.strDefaultDirPath = strDefaultDirPath;
    panel.strPrompt = localizedString(bIsGrantAccess ? QStringLiteral("msg.grantPermission") : QStringLiteral("msg.extract"));
    // Runs once the user has chosen a folder; only sSelectFiles is captured, so the view is no
    // longer needed at that point.
    launcherServices().chooseFolder(panel, [sSelectFiles](const QString& folder) {
        // A job may have started while the panel was up: one the user sees refuses the folder chosen,
        // one of a moment is waited for by the extraction.
        if (refuseWhileBusy())
            return;
        // The folder is saved as the last extract folder before the job starts, so it is
        // remembered even if the job fails.
        _G_.sUserLastSelect.strUncompressStorePath = folder;
        globalSaveUserLastSelect();
        extractAllInto(sSelectFiles, folder);
    });
}

void globalUncompressAsCustom(QWidget* sViewController, const QStringList& sSelectFiles)
{
    globalUncompressAsCustom(sViewController, sSelectFiles, _G_.sUserLastSelect.strUncompressStorePath, false);
}
