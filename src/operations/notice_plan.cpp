/*
 * Turns the outcome of one operation and the notice settings into a NoticePlan, then carries that
 * plan out. noticeMessageKey picks the localized message key from the operation and the result
 * code. planOperationNotice uses that key and sets three flags: notification, lone sound and
 * reveal. showOperationNotice acts on those flags. A caller reads currentNoticeSettings, plans,
 * then shows.
 */
#include "operations/notice_plan.h"

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/notifier.h"
#include "services/app_sound.h"
#include "services/path_strings.h"

namespace {

// Only titles other than a listing's are cut by truncated to this length; a listing keeps its full
// name.
constexpr int kTitleLimit = 30;

// Compress and package get their own keys; every other operation falls to the extract key. A
// listing never reaches here from noticeMessageKey, which answers it first.
QString keyFor(NoticeOperation operation, const char* compress, const char* package, const char* extract)
{
    switch (operation) {
    case NoticeOperation::compress:
        return QString::fromLatin1(compress);
    case NoticeOperation::package:
        return QString::fromLatin1(package);
    default:
        return QString::fromLatin1(extract);
    }
}

}  // namespace

QString noticeMessageKey(NoticeOperation operation, AppResultCode code, bool warned)
{
    // A listing has only two keys: any result but SUCCESS, a cancel included, reads as a failed
    // analysis.
    if (operation == NoticeOperation::listing)
        return code == AppResultCode::SUCCESS ? QStringLiteral("msg.analyzeFileSuccess")
                                              : QStringLiteral("msg.analyzeFileFail");
    switch (code) {
    case AppResultCode::SUCCESS:
        if (warned && operation == NoticeOperation::extract)
            return QStringLiteral("msg.extractWarnings");
        return keyFor(operation, "msg.compressSuccess", "msg.packageSuccess", "msg.extractSuccess");
    case AppResultCode::E_NO_PERMISSION:
        return keyFor(operation, "msg.compressNoPermission", "msg.packageNoPermission", "msg.extractNoPermission");
    case AppResultCode::E_USER_CANCEL:
        return QStringLiteral("msg.userCancelOperate");
    default:
        return keyFor(operation, "msg.compressFail", "msg.packageFail", "msg.extractFail");
    }
}

NoticePlan planOperationNotice(NoticeOperation operation, const QStringList& sources, const QString& resultPath,
                               AppResultCode code, bool bShowInFinder, const NoticeSettings& settings, bool warned)
{
    // The warning counts only for a successful extraction; for anything else it is dropped here,
    // so neither the key nor bNotify sees it.
    warned = warned && operation == NoticeOperation::extract && code == AppResultCode::SUCCESS;
    NoticePlan plan;
    // With no sources the name comes from the result path instead.
    const QString name = sources.isEmpty() ? globalGetNameOfFilePath(resultPath)
                                           : globalGetNameOfFilePath(sources.first());
    if (operation == NoticeOperation::listing) {
        plan.title = name;
    } else {
        plan.title = truncated(name, kTitleLimit);
        // Several sources, say three files, give the first name's truncated title followed by
        // "...".
        if (sources.size() > 1)
            plan.title += QStringLiteral("...");
    }
    plan.messageKey = noticeMessageKey(operation, code, warned);
    plan.message = localizedString(plan.messageKey);
    plan.soundName = settings.soundName;

    if (code == AppResultCode::SUCCESS) {
        // Items may be missing after a warning: told like a failure, whatever the success setting.
        plan.bNotify = settings.bSuccessNotify || warned;
        // A listing has no plain sound: only its notification, when success notices are on.
        plan.bPlaySound = !plan.bNotify && operation != NoticeOperation::listing;
        plan.bReveal = bShowInFinder && operation != NoticeOperation::listing && !resultPath.isEmpty();
        plan.revealPath = plan.bReveal ? resultPath : QString();
        return plan;
    }
    // An extraction's failure, its cancel included, is always told; the others follow the setting.
    plan.bNotify = operation == NoticeOperation::extract || settings.bFailNotify;
    // A failure never plays the lone sound and never reveals, since those flags keep their false
    // defaults.
    return plan;
}

void showOperationNotice(const NoticePlan& plan, std::function<void(bool notified)> notified)
{
    if (plan.bNotify)
        globalShowScreenNotifyMessage(plan.title, plan.message, plan.soundName, std::move(notified));
    else if (notified)
        notified(false);
    if (plan.bPlaySound)
        APPSound::share().playSound(plan.soundName);
    OperationHost* host = ZipManager::share().host();
    if (plan.bReveal && host)
        host->revealFiles({plan.revealPath});
}

NoticeSettings currentNoticeSettings(qint64 audioIndex)
{
    NoticeSettings settings;
    settings.bSuccessNotify = _G_.sGeneralConfig.bSuccessNotify;
    settings.bFailNotify = _G_.sGeneralConfig.bFailNotify;
    settings.soundName = APPSound::share().getSoundName(audioIndex);
    return settings;
}
