// The notice of a written archive: a notification or a completion sound, as the general settings say,
// and after a success the archive revealed in the file manager when asked.

#include "model/settings_records.h"
#include "operations/notice_plan.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"
#include "services/path_strings.h"

void ZipManager::executeCompressOverOperate(const QStringList& strSourceFilePath, const QString& strArchiveFilePath,
                                            AppResultCode iResultCode, bool bShowInFinder, bool bIsCompress,
                                            const QString& strReason)
{
    mainTaskAsync([strSourceFilePath, strArchiveFilePath, iResultCode, bShowInFinder, bIsCompress, strReason] {
        const qint64 audio = bIsCompress ? _G_.sCompressConfig.iAudioIndex : _G_.sPackageConfig.iAudioIndex;
        const NoticePlan plan = planOperationNotice(bIsCompress ? NoticeOperation::compress : NoticeOperation::package,
                                                    strSourceFilePath, strArchiveFilePath, iResultCode, bShowInFinder,
                                                    currentNoticeSettings(audio));
        showOperationNotice(plan);
        // A notice passes; a failure that has a reason stays in the window with it.
        const bool failed = iResultCode != AppResultCode::SUCCESS && iResultCode != AppResultCode::E_USER_CANCEL;
        OperationHost* host = ZipManager::share().host();
        if (host && failed && !strReason.isEmpty())
            host->showItemProblems(globalGetNameOfFilePath(strArchiveFilePath), plan.message,
                                   strReason.split(u'\n', Qt::SkipEmptyParts), true);
    });
}
