// The notices of extractions and listings: how the user learns that an archive was extracted or
// could not be read.

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/archive_open_failure.h"
#include "operations/operation_host.h"
#include "operations/notice_plan.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"
#include "services/path_strings.h"

void ZipManager::UncompressOverOperate(const QString& strSourceFilePath, const QString& strDestinationFilePath,
                                       AppResultCode iResultCode, bool bShowInFinder, const ItemProblems& sProblems,
                                       const QString& strNote, const QStringList& sWarnings)
{
    mainTaskAsync([strSourceFilePath, strDestinationFilePath, iResultCode, bShowInFinder, sProblems, strNote,
                   sWarnings] {
        const bool warned = !sWarnings.isEmpty();
        const NoticeSettings settings = currentNoticeSettings(_G_.sUncompressConfig.iAudioIndex);
        NoticePlan plan = planOperationNotice(NoticeOperation::extract, {strSourceFilePath}, strDestinationFilePath,
                                              iResultCode, bShowInFinder, settings, warned);
        if (!strNote.isEmpty())
            plan.message += u'\n' + strNote;
        // A notification passes; a failure, items left out, or the archive's warnings stay in the
        // window with what they were.
        const bool failed = iResultCode != AppResultCode::SUCCESS && iResultCode != AppResultCode::E_USER_CANCEL;
        // After a success the note says where the user's own item of the top-level name and the
        // archive's are (one was moved aside, or took a free name): the window tells it only where no
        // notification did (switched off, or no service answered), so that it is told once.
        if (iResultCode == AppResultCode::SUCCESS && !strNote.isEmpty() && !warned && sProblems.isEmpty()) {
            const QString title = globalGetNameOfFilePath(strSourceFilePath);
            showOperationNotice(plan, [title, message = plan.message](bool notified) {
                if (OperationHost* host = ZipManager::share().host(); host && !notified)
                    host->showItemProblems(title, message, {}, false);
            });
            return;
        }
        showOperationNotice(plan);
        OperationHost* host = ZipManager::share().host();
        if (!host || (!failed && !warned && sProblems.isEmpty()))
            return;
        if (warned) {
            // What the engine said, then anything left out.
            const QString message = plan.message + u'\n' + localizedString(QStringLiteral("msg.archiveWarnings"));
            host->showItemProblems(globalGetNameOfFilePath(strSourceFilePath), message,
                                   sWarnings + sProblems.lines(), false);
            return;
        }
        QString message = plan.message;
        const ReadFailure why = archiveReadFailure(strSourceFilePath, iResultCode, sProblems);
        // A file that is no archive has no items: the engine's lines only repeat that it could not open it,
        // and the window says why instead (so that nobody looks for items that were kept).
        if (why == ReadFailure::notArchive) {
            message += u'\n' + extractFailureNote(why);
            host->showItemProblems(globalGetNameOfFilePath(strSourceFilePath), message, {}, true);
            return;
        }
        // Items stored with a method not decoded here failed for that alone. (A password refused twice
        // is in the job's note, which the roads of chosen items hand on under their own result.)
        if (failed && why == ReadFailure::methodUnavailable)
            message += u'\n' + extractFailureNote(why);
        // Items were kept only where the extraction had a destination: a file that could not even be
        // listed kept nothing.
        const bool kept = !strDestinationFilePath.isEmpty();
        if (!sProblems.isEmpty())
            message += u'\n' + localizedString(!sProblems.hasFailures() ? QStringLiteral("msg.extractLeftOut")
                                               : kept                    ? QStringLiteral("msg.extractFailedItems")
                                                                         : QStringLiteral("msg.testFailedItems"));
        host->showItemProblems(globalGetNameOfFilePath(strSourceFilePath), message, sProblems.lines(),
                               failed && (sProblems.isEmpty() || sProblems.hasFailures()));
    });
}

void ZipManager::analyseArchiveFileOverOperate(const QString& strArchiveFilePath, AppResultCode iResultCode)
{
    if (strArchiveFilePath.isEmpty())
        return;
    mainTaskAsync([strArchiveFilePath, iResultCode] {
        const NoticeSettings settings = currentNoticeSettings(kDefaultSoundIndex);
        showOperationNotice(planOperationNotice(NoticeOperation::listing, {strArchiveFilePath}, QString(),
                                                iResultCode, false, settings));
    });
}
