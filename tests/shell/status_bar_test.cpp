#include "model/file_info.h"
#include "model/memory_settings_store.h"
#include "model/settings_store.h"
#include "model/settings_records.h"
#include "platform/desktop_launch.h"
#include "platform/file_revealer.h"
#include "platform/sound_player.h"
#include "settings/general_config_controller.h"
#include "shell/desktop_failure_alert.h"
#include "shell/main_window.h"
#include "shell/selection_state.h"
#include "shell/window_status_bar.h"
#include "support/desktop_children.h"
#include "support/shown_dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TreeItemPtr row(const QString& path, qint64 size, OperateFileType type = OperateFileType::LocalNormalFile)
{
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = path;
    info->m_dwSize = size;
    info->m_iType = type;
    return std::make_shared<TreeItem>(info);
}

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        saved = _G_;
        setSettingsStore(std::make_unique<MemorySettingsStore>());
    }
    void TearDown() override
    {
        _G_ = saved;
        QLocale::setDefault(QLocale::system());
    }
    GlobalConfig saved;
};

TEST_F(StatusBarTest, SelectionReadsAsCountAndSizeOfItsFiles)
{
    const auto folder = OperateFileType::LocalDirectory;
    const struct {
        QList<TreeItemPtr> rows;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{row("/d/a.txt", 1234)}, "\u201ca.txt\u201d selected (1.2 kB)"},
        {{row("/d/Photos", 0, folder)}, "\u201cPhotos\u201d selected"},
        {{row("/d/a.txt", 1000 * 1000), row("/d/b.txt", 500 * 1000), row("/d/Photos", 0, folder)},
         "3 items selected (1.5 MB in files)"},
        {{row("/d/x", 0, folder), row("/d/y", 0, folder)}, "2 items selected"},
        {{row("photos/2024/a.jpg", 0, OperateFileType::ArchiveSubFile), row("photos/2024/b.jpg", 0, OperateFileType::ArchiveSubFile)},
         "2 items selected (0 bytes in files)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectionSummaryText(c.rows), QString::fromUtf8(c.text)) << c.text;
}

TEST_F(StatusBarTest, TheSettingShowsTheBarWithTheSelectionAtOnce)
{
    _G_.sGeneralConfig.bShowStatusBar = false;
    MainWindowController window;
    window.show();
    WindowStatusBar* bar = window.statusLine();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "off by default";

    GeneralConfigController settings;
    settings.m_ctrlShowStatusBar->click();
    EXPECT_TRUE(_G_.sGeneralConfig.bShowStatusBar);
    EXPECT_TRUE(bar->isVisible());

    globalUpdateSelectTableInfoAndStateFromRows(nullptr, nullptr, {row("/d/a.txt", 2000), row("/d/b.txt", 3000)});
    EXPECT_EQ(bar->selectionLabel()->text(), QStringLiteral("2 items selected (5.0 kB in files)"));
    EXPECT_TRUE(bar->selectionLabel()->isVisible());

    settings.m_ctrlShowStatusBar->click();
    EXPECT_FALSE(bar->isVisible());
}

// Without a file manager the user's terminal stays empty: the opener that was tried instead writes
// nowhere and the audio back end's complaint is dropped. The window tells which results could not be
// shown in an alert, also with its status bar hidden: one alert, each sentence once, however often it
// was asked and however many come while the alert is up.
TEST_F(StatusBarTest, ARevealThatCannotBeDoneIsToldInOneAlertAndNotOnTheTerminal)
{
    brambole::test::FakeXdgOpen opener(3);
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
    _G_.sGeneralConfig.bShowStatusBar = false;
    MainWindowController window;
    window.show();
    // Each failure is told over the window as the window tells it, and counted, so that the alert is
    // looked at once every failure has been told.
    int failuresTold = 0;
    platform::setDesktopFailureTeller([&](const QString& sentence, platform::DesktopAct) {
        ++failuresTold;
        tellDesktopFailureOverWindow(&window, sentence);
    });
    struct PutBack {
        ~PutBack() { platform::setDesktopFailureTeller({}); }
    } putBack;
    auto alertsUp = [&] { return brambole::test::shownDialogs<QMessageBox>(&window); };
    auto lines = [](QMessageBox* box) {
        QStringList told = box->informativeText().split(u'\n');
        told.sort();
        return told;
    };
    const QString notShownA = QStringLiteral("\u201c/dl/a\u201d could not be shown: no file manager opened its folder.");
    const QString notShownB = QStringLiteral("\u201c/dl/b/c.zip\u201d could not be shown: no file manager opened its folder.");

    brambole::test::CapturedStandardError terminal;
    platform::soundPlayer().play(QStringLiteral(BRAMBOLE_SOURCE_DIR "/resources/sounds/mycomplete.wav"));
    globalShowInFinder(QStringList{QStringLiteral("/dl/a")});
    globalShowInFinder(QStringList{QStringLiteral("/dl/a")});
    globalShowInFinder(QStringList{QStringLiteral("/dl/b/c.zip")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return failuresTold == 3; }, 10000));
    EXPECT_EQ(opener.opened().size(), 3);
    ASSERT_EQ(alertsUp().size(), 1);
    QPointer<QMessageBox> alert = alertsUp().first();
    EXPECT_EQ(lines(alert), (QStringList{notShownA, notShownB}));
    EXPECT_FALSE(window.statusLine()->isVisible());
    // The tests' offscreen platform says that it cannot raise the alert; no desktop prints that.
    QStringList printed = terminal.text().split(u'\n', Qt::SkipEmptyParts);
    printed.removeIf([](const QString& line) { return line.startsWith(QStringLiteral("This plugin does not support")); });
    EXPECT_EQ(printed, QStringList());

    // Answered, it goes; what fails after that comes in an alert of its own.
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }, 5000));
    globalShowInFinder(QStringList{QStringLiteral("/dl/a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return alertsUp().size() == 1; }, 10000));
    EXPECT_EQ(lines(alertsUp().first()), QStringList{notShownA});
    alertsUp().first()->close();
}

}  // namespace
