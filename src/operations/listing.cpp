// Listing and testing: both read an archive and write nothing, both ask for a password when the
// engine reports that one is missing or wrong, and both run on the engine worker.

#include "operations/zip_manager.h"

#include "engine/zip_engine.h"
#include "model/strings.h"
#include "model/zip_tree.h"
#include "operations/archive_identity.h"
#include "operations/archive_kinds.h"
#include "operations/declined_passwords.h"
#include "operations/engine_callbacks.h"
#include "operations/engine_commands.h"
#include "operations/engine_problems.h"
#include "operations/inner_tar_listing.h"
#include "operations/inner_tar_test.h"
#include "operations/lzip_routes.h"
#include "operations/operation_host.h"
#include "operations/password_store.h"
#include "operations/refused_passwords.h"
#include "operations/stream_unpacking.h"
#include "platform/password_prompt.h"
#include "platform/progress_sheet.h"
#include "services/file_removal.h"
#include "services/folder_entries.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"
#include "services/text_encoding.h"

#include <QFileInfo>

#include <algorithm>

namespace {

bool isLzipRoute(const QString& path)
{
    return ZipManager::isLZipFilePackage(path) || ZipManager::isLzmaFilePackage(path);
}

// One listing attempt. A listing that fills a tree starts each attempt from an empty tree, so that
// the rows of a failed attempt never mix with those of the next.
AppResultCode zipViewArchiveFile(const UncompressFileInfo& info)
{
    ListingTreeScope::restart();
    if (refuseUnreadableFile(info.strArchiveFilePath))
        return AppResultCode::E_FAILED;
    if (isLzipRoute(info.strArchiveFilePath))
        return zipViewLZipArchiveFile(info);
    const AppResultCode code = ZipManager::share().executeCommand(buildListCommand(info));
    // Nothing opened it (a listing counts the items of what it opened) and it is a file that does not
    // begin like an archive: it is none, rather than a damaged one (a disk image cut short has its
    // signature far from its start). What is no regular file keeps the engine's reason.
    // A volume there that could not be opened says nothing of what the file is.
    if (code == AppResultCode::E_FAILED && g_sZipResult.dwTotalSize.load(std::memory_order_relaxed) == 0
        && QFileInfo(info.strArchiveFilePath).isFile() && !hasArchiveSignature(info.strArchiveFilePath)
        && ZipCommandVolumeFailure().path.empty())
        return AppResultCode::E_NOT_ARCHIVE;
    return code;
}

// The format and split flag of the run that just ended, from the result record.
void readOpenedArchive(TestOutcome& found)
{
    found.strArchiveType = TupleOfInt8sToString(g_sZipResult.szArchiveType);
    found.bIsSplitArchive = g_sZipResult.iSplitArchive != 0;
    found.bIsVolumeSet = g_sZipResult.iVolumeNum != 0;
}

// One test attempt. The lzip tool gives a second opinion on files the engine rejects (and the engine
// on lzip-named files the tool rejects).
// `found` receives what the engine's test found wrong, and the format and split flag of the run whose
// result is returned.
AppResultCode zipTestArchiveFile(const UncompressFileInfo& info, TestOutcome& found)
{
    found.sProblems = ItemProblems();
    // Refused at once, as Extract refuses it, before the engine or the lzip tool could wait on it.
    if (refuseNotRegularFile(info.strArchiveFilePath) || refuseUnreadableFile(info.strArchiveFilePath)) {
        readOpenedArchive(found);
        found.sProblems = engineItemProblems();
        return AppResultCode::E_FAILED;
    }
    bool lzipTested = false;
    ItemProblems lzipProblems;
    if (isLzipRoute(info.strArchiveFilePath)) {
        const AppResultCode lzip = zipTestLZipArchiveFile(info);
        readOpenedArchive(found);
        if (lzip == AppResultCode::SUCCESS || lzip == AppResultCode::E_USER_CANCEL)
            return lzip;
        lzipTested = true;
        lzipProblems = engineItemProblems();
    }
    const AppResultCode code = ZipManager::share().executeCommand(buildTestCommand(info));
    // Read before the lzip tool's attempt clears the result record: a volume set that the engine
    // opened and found damaged is told as a set whose volumes are to be checked.
    readOpenedArchive(found);
    if (code == AppResultCode::SUCCESS || code == AppResultCode::E_USER_CANCEL)
        return code;
    found.sProblems = engineItemProblems();
    found.sUnreadableVolume = engineUnreadableVolume();
    const bool opened = !found.strArchiveType.isEmpty();
    if (!lzipTested && zipTestLZipArchiveFile(info) == AppResultCode::SUCCESS) {
        readOpenedArchive(found);
        return AppResultCode::SUCCESS;
    }
    // The lzip tool knew the format when it names the item whose data failed: a damaged file.
    const bool lzipKnown = std::any_of(lzipProblems.items().cbegin(), lzipProblems.items().cend(),
                                       [](const ItemProblem& problem) { return !problem.strName.isEmpty(); });
    // Nothing opened it and it does not begin like an archive: it is none, rather than a damaged one.
    if (code == AppResultCode::E_FAILED && !opened && !lzipKnown && found.sUnreadableVolume.isEmpty()
        && !hasArchiveSignature(info.strArchiveFilePath)) {
        found.sProblems = ItemProblems();
        return AppResultCode::E_NOT_ARCHIVE;
    }
    // An lzip-named file that the engine cannot open either: the tool's reason is the one that counts.
    if (lzipTested && !opened && !lzipProblems.isEmpty())
        found.sProblems = lzipProblems;
    return code;
}

// A compressed tar lists as the tar inside it: the stream is unpacked into a new folder under the
// private scratch root, and the listing reads the one file found there. The folder stays for the
// caller, who extracts items from that tar later; it is removed again when unpacking fails.
// `recordedSize` is the size the compressed file records for the tar (see stream_unpacking.h).
AppResultCode unpackInnerTar(const UncompressFileInfo& info, qint64 recordedSize, QString& tarPath)
{
    tarPath.clear();
    const QString scratch = globalGetTemporaryPath();
    if (scratch.isEmpty())
        return AppResultCode::E_FAILED;
    const QString folder = globalCreateOnlyOneDirectory(scratch + QStringLiteral("TempTar"),
                                                        globalGetNameOfFilePath(info.strArchiveFilePath));
    if (folder.isEmpty())
        return AppResultCode::E_FAILED;
    UncompressFileInfo inner = info;
    inner.strStorePath = folder;
    inner.sSpecifyFiles.clear();
    const AppResultCode code = unpackStreamWithinFreeSpace(inner, recordedSize);
    const QString found = code == AppResultCode::SUCCESS ? globalOnlyRegularFileInDirectory(folder) : QString();
    if (found.isEmpty()) {
        globalRemoveItem(folder);
        return code == AppResultCode::SUCCESS ? AppResultCode::E_FAILED : code;
    }
    tarPath = found;
    return AppResultCode::SUCCESS;
}

// Asks for a new password after a missing or wrong one. False when the user cancelled.
bool askAgain(UncompressFileInfo& info)
{
    const bool wrong = info.bNeedPassword;
    info.bNeedPassword = true;
    wipeString(info.strPassword);
    return ZipManager::share().askPassword(info.strPassword, info.strArchiveFilePath, wrong);
}

// Whether the password the attempt carried was refused the same way before (see RefusedPasswords).
bool refusedTheSameWay(const UncompressFileInfo& info, RefusedPasswords& refused)
{
    return info.bNeedPassword && refused.refusedAgain(info.strPassword, engineItemProblems());
}

// A password remembered for the archive goes into a request that carries none.
void offerRememberedPassword(UncompressFileInfo& info)
{
    const QString remembered = g_sFilePasswordDictionary().lookup(info.strArchiveFilePath);
    if (!remembered.isEmpty() && !info.bNeedPassword) {
        info.bNeedPassword = true;
        info.strPassword = remembered;
    }
}

}  // namespace

AppResultCode ZipManager::listArchiveFile(UncompressFileInfo& sFileInfo, bool* pPasswordRejected, bool bAskPassword)
{
    if (pPasswordRejected)
        *pPasswordRejected = false;
    offerRememberedPassword(sFileInfo);
    RefusedPasswords refused;
    while (true) {
        const AppResultCode code = zipViewArchiveFile(sFileInfo);
        if (code == AppResultCode::SUCCESS) {
            if (sFileInfo.bNeedPassword)
                g_sFilePasswordDictionary().remember(sFileInfo.strArchiveFilePath, sFileInfo.strPassword);
            return code;
        }
        if (code != AppResultCode::E_PASSWORD)
            return code;
        if (pPasswordRejected && sFileInfo.bNeedPassword)
            *pPasswordRejected = true;
        if (!bAskPassword || refusedTheSameWay(sFileInfo, refused))
            return code;
        if (!askAgain(sFileInfo))
            return AppResultCode::E_USER_CANCEL;
    }
}

bool ZipManager::askPassword(QString& password, const QString& archivePath, bool wrongPassword)
{
    password.clear();
    // The refused attempt extracted nothing: its share of the work would stand behind the question as
    // if the work were done.
    clearEngineProgress();
    // The window names the archive: a job of several archives asks for each in turn.
    const QString message =
        localizedString(wrongPassword ? QStringLiteral("msg.wrongPasswordFor") : QStringLiteral("msg.inputPasswordFor"))
            .arg(globalGetNameOfFilePath(archivePath));
    if (alertInputPasswordWindowInSyncTask(password, message))
        return true;
    g_sDeclinedPasswords().noteDeclined(archivePath);
    return false;
}

AppResultCode ZipManager::executeTestArchiveFile(UncompressFileInfo sFileInfo, TestOutcome* pOutcome)
{
    TestOutcome unread;
    TestOutcome& found = pOutcome ? *pOutcome : unread;
    RefusedPasswords refused;
    while (true) {
        const AppResultCode code = zipTestArchiveFile(sFileInfo, found);
        // The password the user gave the test is kept for no later listing, but a preview of the archive
        // that waited for the test takes it (see DeclinedPasswords).
        if (code == AppResultCode::SUCCESS && sFileInfo.bNeedPassword)
            g_sDeclinedPasswords().noteTested(sFileInfo.strArchiveFilePath, sFileInfo.strPassword);
        if (code != AppResultCode::E_PASSWORD || refusedTheSameWay(sFileInfo, refused))
            return code;
        if (!askAgain(sFileInfo))
            return AppResultCode::E_USER_CANCEL;
    }
}

bool ZipManager::executeListOperate(const UncompressFileInfo& sFileInfo, ArchiveCallbackType iCallbackType,
                                    ListCompletion completionHandler, const QString& strTitle)
{
    JobFrame frame;
    frame.iOperate = ZipOperate::list;
    frame.strTitle = strTitle.isEmpty() ? globalGetNameOfFilePath(sFileInfo.strArchiveFilePath) : strTitle;
    frame.strMessage = localizedString(QStringLiteral("msg.loading"));
    // Unpacking a compressed tar's stream can take long; a listing itself is quick.
    frame.bSupportCancel = isTarCompressFilePackage(sFileInfo.strArchiveFilePath);

    auto outcome = std::make_shared<ListOutcome>();
    outcome->sFileInfo = sFileInfo;
    outcome->sTree = std::make_shared<ZipTree>();
    outcome->sTree->setTreeType(TreeType::LocalArchiveFile);
    auto warnings = std::make_shared<QStringList>();
    return runJob(
        frame,
        [outcome, iCallbackType, warnings] {
            ListingTreeScope scope(outcome->sTree.get());
            InnerTarListing how;
            how.list = [iCallbackType, warnings, outcome](UncompressFileInfo& request) {
                globalSetArchiveFileCallback(iCallbackType);
                const AppResultCode code = listArchiveFile(request);
                // The archive is every file the engine opened for it, not only the ones its name tells.
                if (request.strArchiveFilePath == outcome->sFileInfo.strArchiveFilePath)
                    coverFilesOpenedByLastCommand(outcome->sIdentity);
                // The warnings of every listing shown: a compressed tar's stream and the tar in it.
                if (code == AppResultCode::SUCCESS)
                    for (const QString& warning : engineWarnings())
                        if (!warnings->contains(warning))
                            *warnings << warning;
                return code;
            };
            QString unpacked;
            how.unpack = [&unpacked, outcome](const FileInfo& entry, QString& tarPath) {
                const AppResultCode code = unpackInnerTar(outcome->sFileInfo, entry.m_dwSize, unpacked);
                tarPath = unpacked;
                return code;
            };
            UncompressFileInfo request = outcome->sFileInfo;
            // Taken before the archive is read: a change while it is read shows as a change afterwards.
            outcome->sIdentity = ArchiveIdentity::of(request.strArchiveFilePath);
            const AppResultCode code = listArchiveOrInnerTar(request, how, outcome->strTempTarPath);
            noteInnerTarSource(outcome->strTempTarPath, outcome->sIdentity);
            // The tar stays for the items extracted from it later; one that was not listed goes.
            if (!unpacked.isEmpty() && outcome->strTempTarPath.isEmpty())
                globalRemoveItem(globalGetParentDirectoryPath(unpacked));
            outcome->iResultCode = code;
            if (outcome->iResultCode != AppResultCode::SUCCESS && outcome->iResultCode != AppResultCode::E_USER_CANCEL) {
                outcome->sProblems = engineItemProblems();
                outcome->sUnreadableVolume = engineUnreadableVolume();
            }

            // The caller sees the password state of the last attempt on its own archive.
            outcome->sFileInfo.bNeedPassword = request.bNeedPassword;
            outcome->sFileInfo.strPassword = request.strPassword;
            // The entries are read; sorting and showing them is left.
            globalUpgradeProgressBar(91);
        },
        [outcome, completionHandler, warnings] {
            // An archive that opened with warnings (data after its end, headers that could not all be
            // read) is told in the window in the engine's words, as Test and Extract tell them: the rows
            // shown may not be all of it.
            if (outcome->iResultCode == AppResultCode::SUCCESS && !warnings->isEmpty())
                if (OperationHost* host = ZipManager::share().host())
                    host->showItemProblems(globalGetNameOfFilePath(outcome->sFileInfo.strArchiveFilePath),
                                           localizedString(QStringLiteral("msg.openWarnings")) + u'\n'
                                               + localizedString(QStringLiteral("msg.archiveWarnings")),
                                           *warnings, false);
            if (completionHandler)
                completionHandler(*outcome);
        });
}

bool ZipManager::executeTestOperate(const UncompressFileInfo& sFileInfo, TestCompletion completionHandler)
{
    JobFrame frame;
    frame.iOperate = ZipOperate::test;
    frame.strTitle = globalGetNameOfFilePath(sFileInfo.strArchiveFilePath);
    frame.strMessage = localizedString(QStringLiteral("msg.testingFile"));

    // A later volume of a set is tested as the whole set, which the engine reads from its first volume
    // (a RAR set from its first, a split zip from its '.zip').
    UncompressFileInfo request = sFileInfo;
    bool isVolume = false;
    QString firstVolume;
    if (analyseArchiveVolumeInfo(sFileInfo.strArchiveFilePath, isVolume, firstVolume) && !firstVolume.isEmpty())
        request.strArchiveFilePath = firstVolume;
    else if (const QString first = firstPartOfNamedSet(sFileInfo.strArchiveFilePath); !first.isEmpty())
        request.strArchiveFilePath = first;

    auto outcome = std::make_shared<TestOutcome>();
    return runJob(
        frame,
        [this, outcome, request] {
            outcome->iResultCode = executeTestArchiveFile(request, outcome.get());
            if (outcome->iResultCode == AppResultCode::SUCCESS)
                outcome->sWarnings = engineWarnings();
            testInnerTar(request, *outcome);
        },
        [outcome, completionHandler] {
            if (completionHandler)
                completionHandler(*outcome);
        });
}
