#include "operations/extract_chosen_items.h"

#include "model/operation_requests.h"
#include "model/operation_results.h"
#include "model/strings.h"
#include "operations/archive_identity.h"
#include "operations/destination_rule.h"
#include "operations/entry_paths.h"
#include "operations/extract_launchers.h"
#include "operations/item_transfer.h"
#include "operations/operation_host.h"
#include "operations/staged_links.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/file_system_calls.h"
#include "services/free_names.h"
#include "services/path_strings.h"
#include "services/standard_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Scratch folder of this extraction under the private temporary folder; kept empty.
const QString kChooseFileFolder = QStringLiteral("ChooseFileDir");

QString chooseFileScratchPath()
{
    const QString temporary = globalGetTemporaryPath();
    return temporary.isEmpty() ? QString() : temporary + kChooseFileFolder;
}

// Archive paths: 'docs/a' lies inside 'docs', 'docs2' does not.
bool isSameOrInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty())
        return false;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// The chosen items are revealed whatever the settings say: the user's action asked for them.
void revealPaths(const QStringList& paths)
{
    OperationHost* host = ZipManager::share().host();
    if (host && !paths.isEmpty())
        host->revealRequestedFiles(paths);
}

// The root may be removed only when it lies strictly inside the destination: never the destination
// itself or a folder above it.
bool isRemovableRoot(const QString& root, const QString& destination)
{
    if (root.isEmpty() || destination.isEmpty() || globalIsTheSamePath(root, destination))
        return false;
    return globalIsTheSamePath(globalGetParentDirectoryPath(QDir::cleanPath(root)), destination);
}

// The extraction root of chosen items that could not all be moved out: renamed from its hidden
// staging name to a visible free one beside the destination. Where it is now.
QString keepRoot(const QString& root, const QString& destination, const QString& archive)
{
    return isRemovableRoot(root, destination) ? keepInSight(root, destination, archive) : root;
}

// Whether anything (a link included) stands at the path.
bool existsAsItem(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && (info.exists() || info.isSymLink());
}

// Where a chosen entry lies below the extraction root (see MoveExtractChooseFileToStorePath).
QStringList componentsBelowRoot(const QString& entry, bool multilevel)
{
    QStringList components = safeEntryComponents(entry);
    if (!multilevel && !components.isEmpty())
        components.removeFirst();
    return components;
}

// The key under which a moved chosen item is found in DestinationPlan::publishedAs: no name holds a
// '/', so it is never taken for a top-level name.
QString chosenItemKey(const QString& components)
{
    return u'/' + components;
}

// The links taken out of the extraction root (components below it), each made to name the chosen item
// it lies in, so that it is placed below where that item went: a link that is itself a chosen item
// goes to the top of the destination (and is named in `linkItems`, since it is placed, not moved). A
// link in no chosen item is dropped, as the root it lay in is. Problems name links by their paths.
std::vector<StagedLink> linksOfChosenItems(std::vector<StagedLink> taken, const QList<QStringList>& chosen,
                                           QStringList& linkItems)
{
    std::vector<StagedLink> links;
    for (StagedLink& link : taken) {
        const QStringList* owner = nullptr;
        for (const QStringList& item : chosen) {
            if (!item.isEmpty() && link.components.mid(0, item.size()) == item &&
                (!owner || item.size() > owner->size()))
                owner = &item;
        }
        if (!owner)
            continue;
        link.entry = link.components.join(u'/');
        if (owner->size() == link.components.size()) {
            linkItems << link.entry;
            link.components = QStringList{link.components.last()};
        } else {
            link.components = QStringList{chosenItemKey(owner->join(u'/'))} + link.components.mid(owner->size());
        }
        links.push_back(std::move(link));
    }
    return links;
}

// The chosen entries that a job which succeeded did not write: the archive no longer holds them (the
// rows were read from it before it changed).
ItemProblems entriesNotExtracted(const QStringList& entries)
{
    ItemProblems problems;
    for (const QString& entry : entries)
        problems.append(ItemProblem{entry, localizedString(QStringLiteral("msg.entryNotInArchive")), false});
    return problems;
}

// Entries a drag carried that the archive no longer holds when they are dropped (it changed during the
// drag): said as the browser says it of an archive it finds changed.
void tellEntriesGone(const QString& strArchivePath, const QStringList& sEntries)
{
    if (OperationHost* host = ZipManager::share().host())
        host->showMessage(entriesGoneFromArchiveText(strArchivePath, sEntries));
}

// The chosen items (or the archive, `strPath`) could not be staged for want of room in the cache.
void tellNoRoomToStage(const QString& strPath)
{
    if (OperationHost* host = ZipManager::share().host())
        host->showMessage(localizedString(QStringLiteral("msg.previewArchiveNoSpace"))
                              .arg(globalGetNameOfFilePath(strPath)));
}

}  // namespace

QString entriesGoneFromArchiveText(const QString& strArchivePath, const QStringList& sEntries)
{
    return localizedString(QStringLiteral("msg.entriesGoneFromArchive"))
        .arg(globalGetNameOfFilePath(strArchivePath), sEntries.join(QStringLiteral("”, “")));
}

void globalAnalyseExtractFileItem(const QList<FileInfoPtr>& sInFiles, QStringList& sOutFiles)
{
    sOutFiles.clear();
    if (sInFiles.size() == 1) {
        sOutFiles << sInFiles.first()->m_strFilePath;
        return;
    }
    QString lastFolder;
    for (const FileInfoPtr& item : sInFiles) {
        if (isSameOrInside(lastFolder, item->m_strFilePath))
            continue;
        sOutFiles << item->m_strFilePath;
        lastFolder = item->isDirectory() ? item->m_strFilePath : QString();
    }
}

void globalMoveOrCopyFileToPath(bool bMoveOperate, const QStringList& sSrcFiles, const QString& strDstPath,
                                QList<FileInfoPtr>& sNewFileInfos, int* error)
{
    if (error)
        *error = 0;
    if (sSrcFiles.isEmpty() || strDstPath.isEmpty())
        return;
    for (const QString& source : sSrcFiles) {
        int failure = 0;
        const QString target = transferItemInto(bMoveOperate, source, strDstPath, nullptr, &failure);
        if (!target.isEmpty())
            sNewFileInfos << newItemRecord(target);
        else if (error && *error == 0)
            *error = failure;
    }
}

void MoveExtractChooseFileToStorePath(const QString& strExtractDirPath, bool bArchiveHasMultilevelDir,
                                      const QStringList& sSelectFiles, const QString& strStorePath,
                                      QStringList& sNewFilePaths, int* error, QHash<QString, QString>* movedAs)
{
    sNewFilePaths.clear();
    if (error)
        *error = 0;
    if (strExtractDirPath.isEmpty() || sSelectFiles.isEmpty() || strStorePath.isEmpty())
        return;
    QStringList sources;
    QStringList keys;
    for (const QString& entry : sSelectFiles) {
        const QStringList components = componentsBelowRoot(entry, bArchiveHasMultilevelDir);
        if (components.isEmpty()) {
            // The entry is the root itself, which already lies in the destination.
            if (!bArchiveHasMultilevelDir && !sNewFilePaths.contains(strExtractDirPath))
                sNewFilePaths << strExtractDirPath;
            continue;
        }
        sources << confinedEntryPath(strExtractDirPath, components);
        keys << components.join(u'/');
    }
    // One item at a time, so that each new path is known to belong to its entry.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        QList<FileInfoPtr> moved;
        int failure = 0;
        globalMoveOrCopyFileToPath(true, {sources[i]}, strStorePath, moved, &failure);
        for (const FileInfoPtr& record : moved) {
            sNewFilePaths << record->m_strFilePath;
            if (movedAs)
                movedAs->insert(keys[i], record->m_strFilePath);
        }
        if (error && *error == 0)
            *error = failure;
    }
}

qint64 getChooseFileTotalSize(const QList<FileInfoPtr>& sSelectFiles)
{
    qint64 total = 0;
    for (const FileInfoPtr& item : sSelectFiles)
        total += item->m_dwSize;
    return total;
}

QString getCurrentRealNeedUncompressArchiveFile(const QString& strShownArchivePath, const QString& strTempTarPath)
{
    if (strShownArchivePath.isEmpty())
        return QString();
    // A compressed single file ("notes.txt.gz") is listed as itself and keeps no inner tar. An inner tar
    // stands for its archive only while the archive is the file it was unpacked from.
    if (ZipManager::isTarCompressFilePackage(strShownArchivePath) && !strTempTarPath.isEmpty())
        return isInnerTarCurrent(strTempTarPath) ? strTempTarPath : QString();
    return strShownArchivePath;
}

bool uncompressChooseFileFromArchiveTable(const QList<FileInfoPtr>& sSelectFiles, const QString& strStorePath,
                                          const QString& strShownArchivePath, const QString& strTempTarPath,
                                          std::function<void(const QStringList&)> finished, bool bAnnounce)
{
    if (sSelectFiles.isEmpty() || strStorePath.isEmpty())
        return true;
    const QString scratch = chooseFileScratchPath();
    if (!scratch.isEmpty()) {
        globalCreateDirectory(scratch);
        globalDeleteAllInDirectory(scratch);
    }

    UncompressFileInfo request;
    globalAnalyseExtractFileItem(sSelectFiles, request.sSpecifyFiles);
    request.strArchiveFilePath = getCurrentRealNeedUncompressArchiveFile(strShownArchivePath, strTempTarPath);
    if (request.strArchiveFilePath.isEmpty()) {
        // The rows and the inner tar are of the archive as it was: its items now are not known here.
        ZipManager::share().UncompressOverOperate(strShownArchivePath, QString(), AppResultCode::E_FAILED, false, {},
                                                  localizedString(QStringLiteral("msg.archiveChangedSinceShown")));
        if (finished)
            finished({});
        return true;
    }
    request.strStorePath = strStorePath;
    request.bNeedPassword = false;
    request.bEnableNotify = false;
    // A drag out stages the items in a private folder of the cache before the receiver takes them: a
    // copy of the program's own, held to the room there by the sizes the rows record. The user's own
    // folder is not held to it.
    if (!bAnnounce)
        request.dwScratchBytes = getChooseFileTotalSize(sSelectFiles);

    const QStringList entries = request.sSpecifyFiles;
    // `note`: what the extraction did besides (the user's item of the one entry's name moved aside), told
    // as a whole extraction tells it: by a notification that carries the extract sound, or by the sound
    // and the window where no notification reached the user.
    auto announce = [bAnnounce, strShownArchivePath](const QStringList& paths, const QString& note) {
        if (!bAnnounce)
            return;
        revealPaths(paths);
        if (note.isEmpty())
            globalPlayUncompressNotifySound();
        else
            ZipManager::share().UncompressOverOperate(strShownArchivePath, QString(), AppResultCode::SUCCESS, false,
                                                      ItemProblems(), note);
    };
    auto done = [entries, strStorePath, strShownArchivePath, scratch, finished, announce,
                 bAnnounce](std::shared_ptr<UncompressResult> result) {
        const bool any = result && !result->sFileStates.empty();
        const ArchiveFileInfo outcome = any ? *result->sFileStates.front() : ArchiveFileInfo();
        const AppResultCode code = any ? outcome.iResultCode : AppResultCode::E_FAILED;
        const QString root = outcome.strStorePath;
        // A failed extraction keeps what it could write, as a whole extraction does; a cancel keeps
        // nothing, and neither does a drag out, whose folder the user never sees.
        const bool failed = code != AppResultCode::SUCCESS;
        if (failed && (code == AppResultCode::E_USER_CANCEL || !bAnnounce || !existsAsItem(root))) {
            if (outcome.bArchiveHasMultilevelDirectory && isRemovableRoot(root, strStorePath))
                globalDeleteDirectory(root);
            if (!scratch.isEmpty())
                globalDeleteAllInDirectory(scratch);
            // A staging that found no room: the archive is sound, and the drag is told so once.
            if (code == AppResultCode::E_HDD_FULL) {
                tellNoRoomToStage(entries.size() == 1 ? entries.first() : strShownArchivePath);
                if (finished)
                    finished({});
                return;
            }
            // A cancel stays a cancel; the failing items are named as a whole extraction names them.
            ZipManager::share().UncompressOverOperate(strShownArchivePath, QString(),
                                                      code == AppResultCode::E_USER_CANCEL ? code : AppResultCode::E_FAILED,
                                                      false, outcome.sProblems, outcome.strNote);
            if (finished)
                finished({});
            return;
        }
        const bool multilevel = outcome.bArchiveHasMultilevelDirectory;
        // Items were kept when the failure is told: `kept` names where, for the notice.
        auto fail = [&](ItemProblems problems, const QStringList& notes, const QString& kept) {
            if (failed) {
                ItemProblems all = outcome.sProblems;
                all.append(problems);
                problems = all;
            }
            QStringList said = notes;
            if (failed && !outcome.strNote.isEmpty())
                said.prepend(outcome.strNote);
            ZipManager::share().UncompressOverOperate(strShownArchivePath, kept, AppResultCode::E_FAILED, false,
                                                      problems, said.join(u'\n'));
            if (finished)
                finished({});
        };
        // A job that wrote none of the chosen entries made nothing to move: nothing is left in the
        // destination, and the entries are named (see entriesNotExtracted).
        // After a success, the engine's own words on an entry it left out say more than a guess.
        auto notExtracted = [&](const QStringList& missing) {
            if (failed || missing.isEmpty())
                return ItemProblems();
            return outcome.sProblems.isEmpty() ? entriesNotExtracted(missing) : outcome.sProblems;
        };
        // A drag hands over the entries it carried, all or none: those the archive no longer holds are
        // told, and the others are not handed over without them.
        auto draggedEntriesGone = [&](const QStringList& missing) {
            if (bAnnounce || failed || missing.isEmpty())
                return false;
            if (isRemovableRoot(root, strStorePath) && existsAsItem(root))
                globalDeleteDirectory(root);
            tellEntriesGone(strShownArchivePath, missing);
            if (finished)
                finished({});
            return true;
        };
        auto nothingExtracted = [&](const QStringList& missing) {
            if (draggedEntriesGone(missing))
                return;
            if (isRemovableRoot(root, strStorePath) && existsAsItem(root))
                globalDeleteDirectory(root);
            fail(notExtracted(missing), {}, QString());
        };
        if (entries.size() == 1 && !multilevel) {
            // The one chosen entry is the archive's one top-level item, extracted in place as the root
            // (under a free name beside the user's namesake after a failure).
            if (!existsAsItem(root)) {
                nothingExtracted(entries);
                return;
            }
            if (failed) {
                fail(ItemProblems(), {}, root);
                return;
            }
            announce({root}, outcome.strNote);
            if (finished)
                finished({root});
            return;
        }
        // The links are taken out first and placed after the items are moved, each judged in the
        // destination, beside the user's own items (see staged_links.h). Only a staging root holds
        // links not judged yet: an item extracted in place went through the job's own step.
        std::vector<StagedLink> taken;
        if (multilevel && !takeStagedLinks(root, taken, {})) {
            if (isRemovableRoot(root, strStorePath))
                globalDeleteDirectory(root);
            fail(ItemProblems(), {}, QString());
            return;
        }
        QList<QStringList> chosen;
        for (const QString& entry : entries)
            chosen << componentsBelowRoot(entry, multilevel);
        QStringList linkItems;
        const std::vector<StagedLink> links = linksOfChosenItems(std::move(taken), chosen, linkItems);
        QStringList toMove;
        QStringList missing;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (linkItems.contains(chosen[i].join(u'/')))
                continue;
            // A chosen item the engine never wrote is not there to be moved.
            if (chosen[i].isEmpty() ? existsAsItem(root) : existsAsItem(confinedEntryPath(root, chosen[i])))
                toMove << entries[i];
            else
                missing << entries[i];
        }
        if (draggedEntriesGone(missing))
            return;
        if (toMove.isEmpty() && linkItems.isEmpty()) {
            nothingExtracted(missing);
            return;
        }
        QStringList newPaths;
        QHash<QString, QString> movedAs;
        int error = 0;
        MoveExtractChooseFileToStorePath(root, multilevel, toMove, strStorePath, newPaths, &error, &movedAs);
        DestinationPlan plan;
        plan.strStorePath = strStorePath;
        QStringList notes;
        for (auto it = movedAs.cbegin(); it != movedAs.cend(); ++it) {
            plan.publishedAs.insert(chosenItemKey(it.key()), it.value());
            // A failed extraction says which of its items took a free name beside the user's own.
            const QString own = it.key().section(u'/', -1);
            const QString keptAs = globalGetNameOfFilePath(it.value());
            if (failed && keptAs != own)
                notes << keptBesideNamesakeNote(own, keptAs);
        }
        ItemProblems problems = notExtracted(missing);
        if (error != 0) {
            if (!bAnnounce) {
                // The destination is a folder of the road's own that the user never sees: nothing is
                // kept there, and the items that could not be moved are named.
                for (const QString& entry : toMove)
                    if (!movedAs.contains(componentsBelowRoot(entry, multilevel).join(u'/')))
                        problems.append(ItemProblem{entry,
                                                    localizedString(QStringLiteral("msg.notMovedItem")) + u' ' +
                                                        services::fs::errorText(error),
                                                    false});
                if (isRemovableRoot(root, strStorePath))
                    globalDeleteDirectory(root);
                fail(problems, notes, QString());
                return;
            }
            // What could not be moved stays, with the root, in sight; the extraction is a failure, which
            // says where.
            plan.strKeptPath = keepRoot(root, strStorePath, strShownArchivePath);
            placeStagedLinks(plan, links, problems);
            fail(problems, notes << keptItemsText(strStorePath, error, plan.strKeptPath),
                 failed ? strStorePath : QString());
            return;
        }
        if (!newPaths.contains(root) && isRemovableRoot(root, strStorePath))
            globalDeleteDirectory(root);
        const bool placed = placeStagedLinks(plan, links, problems);
        for (const QString& item : linkItems) {
            if (plan.publishedAs.contains(item))
                newPaths << plan.publishedAs.value(item);
        }
        if (!placed || failed || !missing.isEmpty()) {
            // Reveal what did arrive: the user looks for it beside the entries named as not extracted.
            if (!failed && placed && bAnnounce)
                revealPaths(newPaths);
            // Only a destination the user sees keeps anything.
            fail(problems, notes,
                 (failed || !missing.isEmpty()) && bAnnounce && !newPaths.isEmpty() ? strStorePath : QString());
            return;
        }
        announce(newPaths, outcome.strNote);
        if (finished)
            finished(newPaths);
    };
    return ZipManager::share().executeUncompressOperate({request}, true, std::move(done));
}
