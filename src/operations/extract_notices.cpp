// The notices of extractions and listings: how the user learns that an archive was extracted or
// could not be read.

#include "model/settings_records.h"
#include "operations/notice_plan.h"
#include "operations/zip_manager.h"
#include "services/dispatch.h"

void ZipManager::UncompressOverOperate(const QString& strSourceFilePath, const QString& strDestinationFilePath,
                                       AppResultCode iResultCode, bool bShowInFinder)
{
    mainTaskAsync([strSourceFilePath, strDestinationFilePath, iResultCode, bShowInFinder] {
        const NoticeSettings settings = currentNoticeSettings(_G_.sUncompressConfig.iAudioIndex);
        showOperationNotice(planOperationNotice(NoticeOperation::extract, {strSourceFilePath}, strDestinationFilePath,
                                                iResultCode, bShowInFinder, settings));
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
