#pragma once

#include "platform/notifier.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brambole::test {

// Takes the place of the notifier while it lives and records each notification as "title: message".
// It answers as a notification service would that shows them, or, with `serviceAnswers` off, as where
// none answered.
class RecordedNotifications : public platform::Notifier {
public:
    RecordedNotifications() { platform::setNotifier(this); }
    ~RecordedNotifications() override { platform::setNotifier(nullptr); }
    RecordedNotifications(const RecordedNotifications&) = delete;
    RecordedNotifications& operator=(const RecordedNotifications&) = delete;
    void notify(const QString& title, const QString& message, const std::optional<QString>&,
                platform::NotificationShown told) override
    {
        shown << title + QStringLiteral(": ") + message;
        if (told)
            told(serviceAnswers);
    }
    QStringList shown;
    bool serviceAnswers = true;
};

}  // namespace brambole::test
