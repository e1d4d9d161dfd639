// The notices of extractions and listings, carried out against fake notifier, sound player and host.

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "operations/notice_plan.h"
#include "operations/operation_host.h"
#include "platform/notifier.h"
#include "platform/sound_player.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class FakeNotifier : public platform::Notifier {
public:
    // Records every notification. If a callback is given, it is called with serviceAnswers, which
    // stands in for whether a notification service reported the notice as shown.
    void notify(const QString& title, const QString& message, const std::optional<QString>& soundName,
                platform::NotificationShown told) override
    {
        shown.push_back({title, message, soundName});
        if (told)
            told(serviceAnswers);
    }
    // True by default; the namesake test sets it false to take the path where no service answered.
    bool serviceAnswers = true;
    struct Shown {
        QString title, message;
        std::optional<QString> sound;
    };
    std::vector<Shown> shown;
};

class FakeSoundPlayer : public platform::SoundPlayer {
public:
    void play(const QString& path) override { played << path; }
    QStringList played;
};

class FakeHost : public OperationHost {
public:
    void revealFiles(const QStringList& paths) override { reveals << paths; }
    void showMessage(const QString&) override {}
    void showItemProblems(const QString& title, const QString& message, const QStringList&, bool failed) override
    {
        // Each alert is stored as title, message and "failed" or "warned", so a whole alert
        // compares as one list.
        alerts << QStringList{title, message, failed ? QStringLiteral("failed") : QStringLiteral("warned")};
    }
    QList<QStringList> reveals;
    QList<QStringList> alerts;
};

class Notices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests change the global settings _G_, so a copy is kept and put back in TearDown.
        saved = _G_;
        platform::setNotifier(&notifier);
        platform::setSoundPlayer(&player);
        ZipManager::share().setHost(&host);
    }
    void TearDown() override
    {
        // Removed in the reverse order of SetUp.
        ZipManager::share().setHost(nullptr);
        platform::setSoundPlayer(nullptr);
        platform::setNotifier(nullptr);
        _G_ = saved;
    }
    void settle()
    {
        // The notices are queued on the GUI thread.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    GlobalConfig saved;
    FakeNotifier notifier;
    FakeSoundPlayer player;
    FakeHost host;
};

}  // namespace

TEST_F(Notices, ExtractDecisionTable)
{
    struct Case {
        const char* name;
        bool successNotify;
        bool failNotify;
        qint64 audioIndex;
        AppResultCode code;
        bool reveal;
        // expected
        const char* message;  // nullptr: no notification
        const char* sound;    // the notification's sound
        int soundsPlayed;
        bool revealed;
    };
    // Each row gives the settings, the result code and the reveal flag, then the expected notice.
    // For example, the second row has success notices off and audio index 1, so it expects no
    // notification and one sound played directly.
    const Case cases[] = {
        {"success, notify on", true, true, 1, AppResultCode::SUCCESS, true, "msg.extractSuccess", "mycomplete.aif", 0, true},
        {"success, notify off: plain sound", false, true, 1, AppResultCode::SUCCESS, false, nullptr, "", 1, false},
        {"success, notify off and mute: nothing but the reveal", false, true, 0, AppResultCode::SUCCESS, true, nullptr, "", 0,
         true},
        {"success, notify on and mute: silent notification", true, true, 0, AppResultCode::SUCCESS, false,
         "msg.extractSuccess", "", 0, false},
        {"cancel with failure notices off", true, false, 1, AppResultCode::E_USER_CANCEL, true, "msg.userCancelOperate",
         "mycomplete.aif", 0, false},
        {"password failure", false, false, 1, AppResultCode::E_PASSWORD, true, "msg.extractFail", "mycomplete.aif", 0,
         false},
        {"not an archive", true, true, 1, AppResultCode::E_NOT_ARCHIVE, true, "msg.extractFail", "mycomplete.aif", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        player.played.clear();
        host.reveals.clear();
        _G_.sGeneralConfig.bSuccessNotify = c.successNotify;
        _G_.sGeneralConfig.bFailNotify = c.failNotify;
        _G_.sUncompressConfig.iAudioIndex = c.audioIndex;
        ZipManager::share().UncompressOverOperate(QStringLiteral("/in/photos-from-the-summer-holiday-2024.zip"),
                                                  QStringLiteral("/out/photos"), c.code, c.reveal);
        settle();
        const QString told = localizedString(noticeMessageKey(NoticeOperation::extract, c.code));
        if (c.message) {
            ASSERT_EQ(notifier.shown.size(), 1u);
            EXPECT_EQ(notifier.shown[0].message, told);
            EXPECT_TRUE(told.startsWith(localizedString(c.message)));
            // Always named, so that a mute choice is a silent notification, not the desktop's sound.
            EXPECT_EQ(notifier.shown[0].sound, std::optional<QString>(QString::fromLatin1(c.sound)));
            EXPECT_EQ(notifier.shown[0].title.size(), 30);
        } else {
            EXPECT_TRUE(notifier.shown.empty());
        }
        EXPECT_EQ(player.played.size(), c.soundsPlayed);
        // Only /out/photos may be revealed, and only in rows that expect it; a cancel or failure
        // never reveals, even when the reveal flag is set.
        EXPECT_EQ(host.reveals, c.revealed ? QList<QStringList>{{QStringLiteral("/out/photos")}} : QList<QStringList>{});
    }
}

TEST_F(Notices, ListingNotices)
{
    _G_.sGeneralConfig.bSuccessNotify = false;
    _G_.sGeneralConfig.bFailNotify = true;
    // With an empty path, this failure must give no notification; the success that follows gives
    // none either, because success notices are off.
    ZipManager::analyseArchiveFileOverOperate(QString(), AppResultCode::E_FAILED);
    ZipManager::analyseArchiveFileOverOperate(QStringLiteral("/in/ok.zip"), AppResultCode::SUCCESS);
    ZipManager::analyseArchiveFileOverOperate(QStringLiteral("/in/a-long-name-that-is-not-shortened-at-all.zip"),
                                              AppResultCode::E_FAILED);
    settle();
    ASSERT_EQ(notifier.shown.size(), 1u);
    // The 44-character name is kept whole in a listing title, unlike the shortened extract title.
    EXPECT_EQ(notifier.shown[0].title, QStringLiteral("a-long-name-that-is-not-shortened-at-all.zip"));
    EXPECT_EQ(notifier.shown[0].message, localizedString(QStringLiteral("msg.analyzeFileFail")));
    EXPECT_EQ(notifier.shown[0].sound, std::optional<QString>(QStringLiteral("mycomplete.aif")));
    EXPECT_TRUE(player.played.isEmpty());
    EXPECT_TRUE(host.reveals.isEmpty());
}

// After a success, where the user's item of the result's name went is told once: by the notification,
// or, where none reached the user (switched off, or no notification service answered), in the window.
TEST_F(Notices, TheNamesakeIsToldByTheNotificationOrElseInTheWindow)
{
    struct Case {
        const char* name;
        bool successNotify;
        bool serviceAnswers;
        size_t notifications;
        bool alert;
    };
    // The namesake note must reach the user once: by the notification, or else as a "warned"
    // window alert when no service answered or success notices are off.
    const Case cases[] = {
        {"a notification shown", true, true, 1, false},
        {"no service answered", true, false, 1, true},
        {"success notifications off", false, true, 0, true},
    };
    // The note is filled with "proj" and "proj 2" in the two places the message leaves open.
    const QString note = localizedString(QStringLiteral("msg.extractNamesakeKept")).arg("proj", "proj 2");
    // The success message and the note are joined by a newline; the same text is expected in the
    // notification and in the window alert.
    const QString told = localizedString(QStringLiteral("msg.extractSuccess")) + u'\n' + note;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notifier.shown.clear();
        host.alerts.clear();
        _G_.sGeneralConfig.bSuccessNotify = c.successNotify;
        notifier.serviceAnswers = c.serviceAnswers;
        // The empty braces fill the argument before the note with an empty value.
        ZipManager::share().UncompressOverOperate(QStringLiteral("/in/proj.zip"), QStringLiteral("/out/proj"),
                                                  AppResultCode::SUCCESS, false, {}, note);
        settle();
        ASSERT_EQ(notifier.shown.size(), c.notifications);
        if (c.notifications) {
            EXPECT_EQ(notifier.shown[0].message, told);
        }
        const QList<QStringList> alerts = c.alert ? QList<QStringList>{{"proj.zip", told, "warned"}} : QList<QStringList>{};
        EXPECT_EQ(host.alerts, alerts);
    }
}
