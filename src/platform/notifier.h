#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace platform {

// Tells the user that an operation has ended, outside the window.
class Notifier {
public:
    virtual ~Notifier() = default;
    // GUI thread. The title is the notification's heading, the message its body (plain text).
    virtual void notify(const QString& title, const QString& message, const QString& soundName) = 0;
    // The same for a result on disk: where the desktop offers actions, the notification offers to show
    // `showInFolderPath` in its folder. Without a path, or without actions, a plain notification.
    virtual void notifyResult(const QString& title, const QString& message, const QString& soundName,
                              const QString& showInFolderPath)
    {
        Q_UNUSED(showInFolderPath);
        notify(title, message, soundName);
    }
};

// Installs the notifier used by globalShowScreenNotifyMessage (nullptr: notifications are dropped).
void setNotifier(Notifier* notifier);
Notifier* notifier();

// Notifications through the desktop's notification daemon (org.freedesktop.Notifications on the
// session bus). Calls are asynchronous; each notification is closed again after closeAfter, whether
// the user looked at it or not. Without a session bus or a daemon nothing is shown and nothing fails.
// A result's notification carries a "Show in Folder" action when the daemon lists "actions" among its
// capabilities; invoking it hands the path to the revealer.
class DBusNotifier : public QObject, public Notifier {
    Q_OBJECT
public:
    using SoundPlayer = std::function<void(const QString& soundName)>;
    using Revealer = std::function<void(const QString& path)>;
    static constexpr const char* kShowInFolderAction = "show-in-folder";

    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          std::chrono::milliseconds closeAfter = std::chrono::seconds(15),
                          QObject* parent = nullptr);

    // The daemon cannot play the application's own sounds, so a sound name goes to this player.
    void setSoundPlayer(SoundPlayer player) { m_soundPlayer = std::move(player); }

    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    void notify(const QString& title, const QString& message, const QString& soundName) override;
    void notifyResult(const QString& title, const QString& message, const QString& soundName,
                      const QString& showInFolderPath) override;

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void post(const QString& title, const QString& message, const QStringList& actions, const QString& target);
    void closeLater(uint id);
    void listenForActions();

    QDBusConnection m_bus;
    std::chrono::milliseconds m_closeAfter;
    SoundPlayer m_soundPlayer;
    Revealer m_revealer;
    bool m_listening = false;
    // Which notification shows which result; an entry goes when its notification closes.
    QHash<uint, QString> m_targets;
};

}  // namespace platform

// GUI thread. Posts a notification through the installed notifier.
void globalShowScreenNotifyMessage(const QString& strTitle, const QString& strMessage,
                                   const QString& strSoundName = QString());
// GUI thread. The same for a result on disk, offering to show it in its folder where possible.
void globalShowResultNotifyMessage(const QString& strTitle, const QString& strMessage, const QString& strSoundName,
                                   const QString& strShowInFolderPath);
