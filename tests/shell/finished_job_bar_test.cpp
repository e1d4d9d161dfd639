// How a finished job is told: by a notification, a sound or an alert, never on the window's status bar.
// The bar stays as the user set it: hidden while it is switched off, and with the selection alone while
// it is on, whatever the job's outcome.

#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "settings/general_config_controller.h"
#include "shell/window_operation_host.h"
#include "shell/window_status_bar.h"
#include "support/recorded_notifications.h"
#include "support/shown_dialogs.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPointer>


namespace {

using brambole::test::shownDialog;
using FinishedJobBarTest = window_test::HostedWindowTest;

using brambole::test::RecordedNotifications;

// The texts the bar shows: its message and its visible labels.
QStringList barTexts(WindowStatusBar* bar)
{
    QStringList texts;
    if (!bar->currentMessage().isEmpty())
        texts << bar->currentMessage();
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

TEST_F(FinishedJobBarTest, AFinishedJobLeavesTheBarAsTheUserSetIt)
{
    _G_.sUncompressConfig.iSaveWay = SaveWay::sameToSource;
    _G_.sUncompressConfig.bShowInFinder = false;
    _G_.sGeneralConfig.bSuccessNotify = true;
    RecordedNotifications notifications;
    window_test::writeFile(path(QStringLiteral("broken.zip")), "plain text, not a zip");
    ASSERT_TRUE(showFolder());
    select({QStringLiteral("a.txt")});
    WindowStatusBar* bar = window.statusLine();
    const QString selection = bar->selectionLabel()->text();
    ASSERT_FALSE(selection.isEmpty());

    struct Case {
        const char* name;
        bool barOn;
        const char* archive;
        const char* told;  // the notification's message
        bool alert;        // the failure also stands in an alert
    };
    const Case cases[] = {
        {"bar off, extracted", false, "entries.zip", "msg.extractSuccess", false},
        {"bar off, failed", false, "broken.zip", "msg.extractFail", true},
        {"bar on, extracted", true, "entries.zip", "msg.extractSuccess", false},
        {"bar on, failed", true, "broken.zip", "msg.extractFail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the user switches it in the settings.
        GeneralConfigController settings;
        if (settings.m_ctrlShowStatusBar->isChecked() != c.barOn)
            settings.m_ctrlShowStatusBar->click();
        ASSERT_EQ(bar->isVisible(), c.barOn);
        notifications.shown.clear();

        globalUncompressAsDefault({path(QString::fromLatin1(c.archive))});
        ASSERT_TRUE(waitUntil([&] {
            return !ZipManager::share().isWork() && !notifications.shown.isEmpty() && (!c.alert || shownDialog(&window));
        }, 60000));
        // Whatever else the job's end posted to the GUI thread has run.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        EXPECT_EQ(notifications.shown, QStringList{QString::fromLatin1(c.archive) + QStringLiteral(": ")
                                                   + localizedString(QString::fromLatin1(c.told))});
        EXPECT_EQ(bar->isVisible(), c.barOn);
        if (c.barOn) {
            EXPECT_EQ(barTexts(bar), QStringList{selection});
        }
        if (QPointer<QDialog> alert = shownDialog(&window)) {
            alert->close();
            ASSERT_TRUE(waitUntil([&] { return !alert || !alert->isVisible(); }, 5000));
        }
        // The next case extracts beside no result of this one (a result that took a free name says so).
        QDir(path(QStringLiteral("entries"))).removeRecursively();
    }
}

}  // namespace
