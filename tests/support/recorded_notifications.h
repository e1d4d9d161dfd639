#pragma once

#include "platform/notifier.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace brambole::test {

// Takes the place of the notifier while it lives and records each notification as "title: message".
class RecordedNotifications : public platform::Notifier {
public:
    RecordedNotifications() { platform::setNotifier(this); }
    ~RecordedNotifications() override { platform::setNotifier(nullptr); }
    RecordedNotifications(const RecordedNotifications&) = delete;
    RecordedNotifications& operator=(const RecordedNotifications&) = delete;
    void notify(const QString& title, const QString& message, const std::optional<QString>&) override
    {
        shown << title + QStringLiteral(": ") + message;
    }
    QStringList shown;
};

}  // namespace brambole::test
