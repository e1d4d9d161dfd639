/*
 * Runs a copy or move of several sources as one ZipManager job. It builds the sheet's frame, then
 * a worker lambda passes the sources one by one through transferItemInto, filling a shared outcome
 * and the engine's progress counters. The finish lambda hands that outcome to the caller. Both
 * lambdas hold the outcome's shared_ptr, so it outlives this call.
 */
#include "operations/file_transfer_job.h"

#include "engine/zip_engine.h"
#include "model/strings.h"
#include "operations/extract_chosen_items.h"
#include "operations/item_transfer.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <memory>

bool executeMoveOrCopyOperate(bool bMoveOperate, const QStringList& sSrcFiles, const QString& strDstPath,
                              std::function<void(const FileTransferOutcome&)> finished)
{
    ZipManager::JobFrame frame;
    frame.iOperate = ZipOperate::none;
    // The title is the first source's name, for example "a.txt", with the "more files" text added
    // when there are two or more sources; an empty list gives an empty title.
    frame.strTitle = sSrcFiles.isEmpty() ? QString() : globalGetNameOfFilePath(sSrcFiles.first());
    if (sSrcFiles.size() > 1)
        frame.strTitle += localizedString(QStringLiteral("msg.moreFilesThumbnail"));
    frame.strMessage =
        localizedString(bMoveOperate ? QStringLiteral("msg.movingFiles") : QStringLiteral("msg.copyingFiles"));
    auto outcome = std::make_shared<FileTransferOutcome>();
    ZipManager& manager = ZipManager::share();
    // The list and path are captured by value because the lambda runs on the engine worker after
    // this function has returned.
    auto work = [&manager, bMoveOperate, sSrcFiles, strDstPath, outcome] {
        // The sheet's bar follows the items done; the shell reads these counters as it does an engine's.
        g_sZipResult.dwTotalSize.store(quint64(sSrcFiles.size()), std::memory_order_relaxed);
        quint64 done = 0;
        for (const QString& source : sSrcFiles) {
            // Cancel is checked only before each item, so an item already begun finishes; with
            // three sources and Cancel during the second, the third is never started.
            if (manager.isUserCancelWork()) {
                outcome->bCancelled = true;
                break;
            }
            const QString target = transferItemInto(bMoveOperate, source, strDstPath, &outcome->sProblems);
            if (!target.isEmpty()) {
                outcome->sNewFileInfos << newItemRecord(target);
                // A moved source is listed only when nothing remains at its path afterwards.
                if (bMoveOperate && !globalIsPathExist(source))
                    outcome->sMovedSources << source;
            }
            // Counted for every source tried, whether or not it succeeded, so with 4 sources the
            // bar reaches 4 of 4 even when some failed.
            g_sZipResult.dwCompletedSize.store(++done, std::memory_order_relaxed);
        }
    };
    return manager.runJob(frame, std::move(work), [outcome, finished] {
        if (finished)
            finished(*outcome);
    });
}
