// The extract job: one archive after the other on the engine worker. Each archive is listed once by the
// content check, which fixes where its content goes; the engine extracts it with password retry, and
// an archive whose only entry is a tar is extracted a second time from that tar.
//
// The job deletes only what it created itself (its new folder, its staging folder, what it published,
// its inner tar), never the destination or anything that was there before.

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/content_check.h"
#include "operations/destination_rule.h"
#include "operations/engine_commands.h"
#include "operations/engine_problems.h"
#include "operations/entry_paths.h"
#include "operations/password_store.h"
#include "operations/refused_passwords.h"
#include "operations/scratch_room.h"
#include "operations/staged_links.h"
#include "operations/zip_manager.h"
#include "platform/password_prompt.h"
#include "platform/progress_sheet.h"
#include "services/dispatch.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// What one archive of the job left behind: where its content is and what it created. Only the paths
// in `createdPaths` (and the inner tar) may be deleted by the cleanup after a cancel.
struct ArchiveExtraction {
    AppResultCode iResultCode = AppResultCode::SUCCESS;
    bool bMultilevel = false;
    QString strRootPath;     // the extraction root; empty when the content check failed
    QString strTempTarPath;  // the inner tar of the second pass, or empty
    QStringList createdPaths;
    ItemProblems problems;  // what failed or was left out, over both passes
    QString strNamesakeMovedTo;  // where the user's item of the top-level name went, when it was moved
    // What the notice says besides the outcome: that namesake, items kept where they could not be moved.
    QStringList notes;
    QStringList warnings;   // what the archive (or its inner tar) warned of as it was opened
};

void removeCreated(QStringList& created)
{
    // Newest first: a published item may lie inside a folder the job made before.
    for (auto it = created.crbegin(); it != created.crend(); ++it)
        globalRemoveItem(*it);
    created.clear();
}

// What a copy of the program's own needs on its disk: the chosen entries' recorded sizes, or the
// whole archive's as its listing (the content check) added them up; each only as far as the archive's
// size can hold it. A size that cannot be believed is left to the watch: a damaged entry is then told
// by what the engine found, and "no room" only where the room truly ran out.
qint64 scratchBytesOf(const UncompressFileInfo& request)
{
    if (!request.sSpecifyFiles.isEmpty())
        return believableRecordedSize(request.strArchiveFilePath, request.dwScratchBytes);
    return std::max(believableRecordedSize(request.strArchiveFilePath, request.dwScratchBytes),
                    believableRecordedSize(request.strArchiveFilePath, g_sCheckArchiveFile.recordedBytes()));
}

// Runs the engine until it accepts the password or the user gives up. E_PASSWORD when the same
// password failed the same way twice: the password is wrong, or the archive is damaged.
AppResultCode extractWithPasswords(const UncompressFileInfo& request, const QString& archivePath, const QString& into,
                                   bool& needPassword, QString& password, RefusedPasswords& refused)
{
    while (true) {
        UncompressFileInfo run = request;
        run.strStorePath = into;
        run.bNeedPassword = needPassword;
        run.strPassword = password;
        const auto extract = [&run] { return ZipManager::uncompressArchiveFile(run); };
        const AppResultCode code = request.dwScratchBytes < 0 ? extract()
                                   : writeWithinScratchRoom(into, scratchBytesOf(request), extract);
        wipeString(run.strPassword);
        if (code != AppResultCode::E_PASSWORD)
            return code;
        if (needPassword && refused.refusedAgain(password, engineItemProblems()))
            return code;
        const bool wrong = needPassword;
        needPassword = true;
        if (!ZipManager::share().askPassword(password, archivePath, wrong))
            return AppResultCode::E_USER_CANCEL;
    }
}

// Where the single entry of the first pass (the inner tar) is on disk after publishing.
QString innerTarPath(const DestinationPlan& plan, const QString& entry)
{
    QStringList components = safeEntryComponents(entry);
    if (components.isEmpty())
        return QString();
    if (plan.strTopName.isEmpty() || components.first() != plan.strTopName)
        return confinedEntryPath(plan.strExtractInto, components);
    // The top-level item may have been published under a free name.
    components.removeFirst();
    return components.isEmpty() ? plan.strRootPath : confinedEntryPath(plan.strRootPath, components);
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

ArchiveExtraction extractOneArchive(UncompressFileInfo request, bool bDeleteTempFile)
{
    ZipManager& manager = ZipManager::share();
    CheckArchiveFile& check = g_sCheckArchiveFile;
    ArchiveExtraction out;
    // The archive the user chose: the second pass's inner tar lies under a free name of its own, which
    // names neither the archive's folder nor the archive in a password window.
    const QString archivePath = request.strArchiveFilePath;
    bool needPassword = false;
    QString password;
    RefusedPasswords refused;
    bool firstPass = true;
    QString firstTopName;  // the name the first pass's one item has in the archive
    AppResultCode code = AppResultCode::SUCCESS;

    while (true) {
        DestinationPlan plan;
        check.listWhole(request.dwScratchBytes >= 0 && request.sSpecifyFiles.isEmpty());
        code = checkArchiveFileContent(check, request, plan, archivePath);
        check.listWhole(false);
        if (code != AppResultCode::SUCCESS && code != AppResultCode::E_USER_CANCEL && firstPass)
            out.problems.append(engineItemProblems());
        if (code != AppResultCode::SUCCESS) {
            if (firstPass || code == AppResultCode::E_USER_CANCEL)
                break;
            // The inner tar could not be listed (a compressed file that only bears a tar's name): it
            // stays where the first pass put it, as the result. Being a step on the way, it took a free
            // name beside the user's item of its name, which the notice says as it says a move aside.
            out.strTempTarPath.clear();
            code = AppResultCode::SUCCESS;
            if (const QString note = besideNamesakeNote(firstTopName, out.strRootPath); !note.isEmpty())
                out.notes << note;
            break;
        }
        if (firstPass) {
            // The listing leaves a remembered or typed password in the request.
            needPassword = request.bNeedPassword;
            password = request.strPassword;
        }
        out.strRootPath = plan.strRootPath;
        out.bMultilevel = plan.bMultilevel;

        // A cancel from the progress sheet during the listing stops before anything is extracted.
        if (manager.isUserCancelWork()) {
            out.createdPaths << plan.createdPaths;
            code = AppResultCode::E_USER_CANCEL;
            break;
        }
        code = extractWithPasswords(request, archivePath, plan.strExtractInto, needPassword, password, refused);
        // A cancel that came while the engine finished its last steps still cancels: nothing of the
        // archive is published then, and the job says it was cancelled.
        if (manager.isUserCancelWork())
            code = AppResultCode::E_USER_CANCEL;
        // A copy of the program's own that found no room leaves nothing behind, neither a staged half
        // nor a cut copy in place that a later look would take for the entry; and no item is failed.
        // A copy for viewing that failed in any way (a damaged entry, a wrong password, a cancel) is
        // gone as well: the window shows or hands out an entry whole or not at all.
        const bool noRoom = code == AppResultCode::E_HDD_FULL && request.dwScratchBytes >= 0;
        if (noRoom || (code != AppResultCode::SUCCESS && request.bViewingCopy)) {
            // The engine's words on what failed stay, for the window to tell.
            if (!noRoom && code != AppResultCode::E_USER_CANCEL)
                out.problems.append(engineItemProblems());
            for (const QString& entry : request.sSpecifyFiles)
                if (const QString copy = confinedEntryPath(plan.strExtractInto, safeEntryComponents(entry));
                    !copy.isEmpty())
                    globalRemoveItem(copy);
            out.createdPaths << plan.createdPaths;
            removeCreated(out.createdPaths);
            globalRemoveItem(out.strTempTarPath);
            out.strTempTarPath.clear();
            out.strRootPath.clear();
            break;
        }
        if (code != AppResultCode::E_USER_CANCEL)
            out.problems.append(engineItemProblems());
        // A success that may have lost items on the way (a damaged header): told, not hidden. Only a
        // job that ends in success keeps them (below).
        out.warnings << engineWarnings();
        QStringList published;
        // A failed extraction keeps what the engine could write (a damaged archive still gives its
        // sound items), beside the user's items rather than in their place; a cancelled one keeps
        // nothing. Chosen items are handed over by the caller, which moves them out under free names.
        const bool failed = code != AppResultCode::SUCCESS && code != AppResultCode::E_USER_CANCEL;
        if (failed)
            keepFailedExtractionBeside(plan);
        bool publish = !plan.bKeepStaging && code != AppResultCode::E_USER_CANCEL;
        // Staged items are published by name; what the engine wrote in place has no such record.
        const bool staged = !plan.bKeepStaging && !plan.strStaging.isEmpty();
        // Links are judged where they land, after everything else is in place (see staged_links.h).
        std::vector<StagedLink> links;
        if (publish && !plan.strStaging.isEmpty() &&
            !takeStagedLinks(plan.strStaging, links, [&manager] { return manager.isUserCancelWork(); })) {
            code = manager.isUserCancelWork() ? AppResultCode::E_USER_CANCEL : AppResultCode::E_FAILED;
            publish = false;
        }
        if (publish) {
            if (!publishStagedItems(plan, published) && code == AppResultCode::SUCCESS)
                code = AppResultCode::E_FAILED;
            if (!placeStagedLinks(plan, links, out.problems) && code == AppResultCode::SUCCESS)
                code = AppResultCode::E_FAILED;
            if (!plan.strNamesakeMovedTo.isEmpty())
                out.strNamesakeMovedTo = plan.strNamesakeMovedTo;
            if (const QString note = namesakeNote(plan); !note.isEmpty())
                out.notes << note;
            if (!plan.strKeptPath.isEmpty())
                out.notes << keptItemsText(plan);
            out.strRootPath = plan.strRootPath;
            // Nothing of the archive's one item was written (the lzip tool keeps no partial output):
            // there is no root, and the path would name the user's item of that name.
            if (failed && !plan.strTopName.isEmpty() && !plan.publishedAs.contains(plan.strTopName) &&
                plan.strKeptPath.isEmpty())
                out.strRootPath.clear();
            // Nothing was written at all (an empty archive, one of deleted entries only): the archive
            // made no item to show, select or reveal, and the destination folder is not its result.
            if (staged && plan.strTopName.isEmpty() && plan.strFolderName.isEmpty() && published.isEmpty() &&
                plan.strKeptPath.isEmpty())
                out.strRootPath.clear();
        } else if (code != AppResultCode::SUCCESS && !plan.strStaging.isEmpty() && !(failed && plan.bKeepStaging)) {
            globalRemoveItem(plan.strStaging);
            plan.createdPaths.removeOne(plan.strStaging);
        }
        out.createdPaths << plan.createdPaths << published;
        if (code != AppResultCode::SUCCESS)
            break;
        if (firstPass)
            firstTopName = plan.strTopName;

        // Second pass: an archive whose one entry is a tar (a .tar.gz, a .tar.lz) is unpacked from
        // that tar. Chosen entries are extracted as they are; nesting beyond one tar is not followed.
        if (!firstPass || !request.sSpecifyFiles.isEmpty() || !check.isSingleTarArchiveFileOfContent())
            break;
        const QString tar = innerTarPath(plan, check.getSingleContentFileFullPath());
        if (!isRegularFile(tar))
            break;
        out.strTempTarPath = tar;
        request.strArchiveFilePath = tar;
        request.bNeedPassword = needPassword;
        request.strPassword = password;
        firstPass = false;
    }

    if (code == AppResultCode::E_USER_CANCEL) {
        removeCreated(out.createdPaths);
        globalRemoveItem(out.strTempTarPath);
    }
    // The listing or the extraction stopped asking: the same password failed the same way twice.
    if (code == AppResultCode::E_PASSWORD)
        out.notes << extractFailureNote(ReadFailure::wrongPassword);
    if (bDeleteTempFile && !out.strTempTarPath.isEmpty()) {
        globalRemoveItem(out.strTempTarPath);
        out.strTempTarPath.clear();
    }
    out.iResultCode = code;
    wipeString(password);
    wipeString(request.strPassword);
    return out;
}

}  // namespace

AppResultCode ZipManager::uncompressArchiveFile(const UncompressFileInfo& sFileInfo)
{
    if (isLZipFilePackage(sFileInfo.strArchiveFilePath) || isLzmaFilePackage(sFileInfo.strArchiveFilePath))
        return uncompressLZipArchiveFile(sFileInfo);
    return share().executeCommand(buildExtractCommand(sFileInfo));
}

bool ZipManager::executeUncompressOperate(const QList<UncompressFileInfo>& sFileInfos, bool bDeleteTempFile,
                                          UncompressCompletion completionHandler)
{
    auto result = std::make_shared<UncompressResult>();
    if (sFileInfos.isEmpty()) {
        mainTaskAsync([result, completionHandler] {
            if (completionHandler)
                completionHandler(result);
        });
        return true;
    }

    JobFrame frame;
    frame.iOperate = ZipOperate::extract;
    frame.strTitle = globalGetNameOfFilePath(sFileInfos.first().strArchiveFilePath);
    frame.strMessage = localizedString(QStringLiteral("msg.extractingFiles"));
    // Copies made for viewing are the program's own, in its cache: stopping them loses the user nothing.
    frame.bAskBeforeQuit = !std::all_of(sFileInfos.cbegin(), sFileInfos.cend(),
                                        [](const UncompressFileInfo& info) { return info.bViewingCopy; });
    // Settings are read here, on the GUI thread, never by the worker.
    const bool showInFinder = _G_.sUncompressConfig.bShowInFinder;

    auto work = [this, requests = sFileInfos, result, bDeleteTempFile, showInFinder] {
        if (const QString scratch = g_strTempUncompressPath(); !scratch.isEmpty())
            globalDeleteAllInDirectory(scratch);

        QList<UncompressFileInfo> reduced;
        analyseUncompressFileAboutVolumeFile(requests, reduced);
        for (const UncompressFileInfo& request : reduced) {
            // The engine forgets a cancel when its next command starts; the job's flag does not.
            if (isUserCancelWork())
                break;
            globalUpgradeProgressBarTitle(globalGetNameOfFilePath(request.strArchiveFilePath));
            const ArchiveExtraction done = extractOneArchive(request, bDeleteTempFile);
            result->add(request.strArchiveFilePath, done.bMultilevel, done.strRootPath, done.strTempTarPath,
                        done.iResultCode);
            ArchiveFileInfo& state = *result->sFileStates.back();
            state.sProblems = done.problems;
            state.strNamesakeMovedTo = done.strNamesakeMovedTo;
            state.strNote = done.notes.join(u'\n');
            if (done.iResultCode == AppResultCode::SUCCESS)
                state.sWarnings = done.warnings;
            if (request.bEnableNotify)
                UncompressOverOperate(request.strArchiveFilePath, done.strRootPath, done.iResultCode,
                                      showInFinder && reduced.size() == 1, done.problems, state.strNote,
                                      state.sWarnings);
        }
        g_sCheckArchiveFile.clearUp();
    };
    return runJob(frame, std::move(work), [result, completionHandler] {
        if (completionHandler)
            completionHandler(result);
    });
}

QString g_strTempUncompressPath()
{
    const QString temporary = globalGetTemporaryPath();
    return temporary.isEmpty() ? QString() : temporary + QStringLiteral("TempUncompress");
}
