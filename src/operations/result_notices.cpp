// The notice of a written archive: a notification or a completion sound, as the general settings say,
// and after a success the archive revealed in the file manager when asked.

#include "model/settings_records.h"
#include "operations/notice_plan.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"

void ZipManager::executeCompressOverOperate(const QStringList& strSourceFilePath, const QString& strArchiveFilePath,
                                            AppResultCode iResultCode, bool bShowInFinder, bool bIsCompress)
{
    mainTaskAsync([strSourceFilePath, strArchiveFilePath, iResultCode, bShowInFinder, bIsCompress] {
        const qint64 audio = bIsCompress ? _G_.sCompressConfig.iAudioIndex : _G_.sPackageConfig.iAudioIndex;
        showOperationNotice(planOperationNotice(bIsCompress ? NoticeOperation::compress : NoticeOperation::package,
                                                strSourceFilePath, strArchiveFilePath, iResultCode, bShowInFinder,
                                                currentNoticeSettings(audio)));
    });
}
