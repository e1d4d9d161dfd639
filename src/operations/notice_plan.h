#pragma once

#include "model/app_result_code.h"

#include <QString>
#include <QStringList>

#include <functional>

// What the user is told when an operation on one archive has ended: a notification, a plain
// completion sound, or nothing, and after a success possibly the result revealed in the file manager.
// The decision is a pure function of the outcome and the settings, so that every notice follows one
// table; carrying it out is the caller's (see result_notices.h).

enum class NoticeOperation { compress, package, extract, listing };

// The settings the decision reads, taken from the settings record on the GUI thread when the notice is
// shown. soundName is the operation's completion sound ("" for mute).
struct NoticeSettings {
    bool bSuccessNotify = true;
    bool bFailNotify = true;
    QString soundName;
};

struct NoticePlan {
    bool bNotify = false;     // show a notification with title, message and sound
    bool bPlaySound = false;  // play the sound alone (nothing plays for an empty name)
    bool bReveal = false;     // reveal revealPath in the file manager
    QString title;
    QString messageKey;
    // What the notice says: the outcome, and what an extraction did besides (a note its caller adds).
    QString message;
    QString soundName;
    QString revealPath;
};

// The message key of an outcome; `warned`: a successful extraction of an archive that warned of
// damage as it was opened, so items may be missing.
QString noticeMessageKey(NoticeOperation operation, AppResultCode code, bool warned = false);

// sources: the source paths of a compress or package notice, or the one archive of an extract or
// listing notice. resultPath: the archive written, or the extraction root; revealed after a success
// when bShowInFinder is set (a listing never reveals). `warned` (extract only): the success came with
// the archive's warnings; it is told as a warning, always with a notification, never as a plain
// success.
NoticePlan planOperationNotice(NoticeOperation operation, const QStringList& sources, const QString& resultPath,
                               AppResultCode code, bool bShowInFinder, const NoticeSettings& settings,
                               bool warned = false);

// Carries a plan out (GUI thread): the notification through the platform notifier, the sound through
// the application's sound player, the reveal through the manager's host (without a host nothing is
// revealed). `notified`, when given, is told whether a notification reached the user: later, once a
// notification service has answered, or false at once when the plan shows none.
void showOperationNotice(const NoticePlan& plan, std::function<void(bool notified)> notified = {});

// The settings of a notice, read from the settings record (GUI thread), with the completion sound of
// the settings index.
NoticeSettings currentNoticeSettings(qint64 audioIndex);
