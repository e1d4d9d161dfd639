#include "model/file_info.h"
#include "model/memory_settings_store.h"
#include "model/settings_store.h"
#include "model/settings_records.h"
#include "platform/file_revealer.h"
#include "platform/sound_player.h"
#include "settings/general_config_controller.h"
#include "shell/main_window.h"
#include "shell/selection_state.h"
#include "shell/window_status_bar.h"
#include "support/desktop_children.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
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

TEST_F(StatusBarTest, ANoticeIsShownInTheWindowEvenWithTheBarSwitchedOff)
{
    QWidget window;
    auto* line = new WindowStatusBar(&window);
    WindowStatusBar& bar = *line;
    bar.setShownByUser(false);
    window.show();
    EXPECT_FALSE(bar.isVisible());
    QSignalSpy shown(&bar, &WindowStatusBar::showInFolderRequested);

    bar.showNotice(QStringLiteral("photos.7z"), QStringLiteral("Extracted successfully.\n\u201cphotos\u201d in /dl"),
                   QStringLiteral("/dl/photos"));
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.noticeLabel()->text(), QStringLiteral("photos.7z: Extracted successfully. \u201cphotos\u201d in /dl"));
    EXPECT_FALSE(bar.selectionLabel()->isVisible()) << "the selection stays the user's choice";
    ASSERT_TRUE(bar.showInFolderButton()->isVisible());
    bar.showInFolderButton()->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first().toStringList(), QStringList{QStringLiteral("/dl/photos")});

    // A line after the place, which ends no sentence, is set off from it.
    bar.showNotice(QStringLiteral("proj.7z"),
                   QStringLiteral("Extracted successfully.\n\u201cproj\u201d in /dl\n"
                                  "The existing \u201cproj\u201d was kept as \u201cproj 2\u201d."),
                   QStringLiteral("/dl/proj"));
    EXPECT_EQ(bar.noticeLabel()->text(),
              QStringLiteral("proj.7z: Extracted successfully. \u201cproj\u201d in /dl \u2014 "
                             "The existing \u201cproj\u201d was kept as \u201cproj 2\u201d."));

    // A failure offers nothing to show; the notice goes after a while and the bar with it.
    bar.showNotice(QStringLiteral("b.zip"), QStringLiteral("Extraction failed."), QString());
    EXPECT_FALSE(bar.showInFolderButton()->isVisible());
    bar.clearNotice();
    EXPECT_FALSE(bar.isVisible());
}

// What the desktop could not do for a result is told with that result's notice, and never with the
// notice of another archive: alone then, with nothing of the other notice left to show.
TEST_F(StatusBarTest, ADesktopFailureJoinsOnlyTheNoticeOfItsOwnResult)
{
    QWidget window;
    auto* bar = new WindowStatusBar(&window);
    window.show();
    const QString notShown = QStringLiteral("\u201c/dl/w10/docs\u201d could not be shown: no file manager opened its folder.");

    bar->showNotice(QStringLiteral("w11.zip"), QStringLiteral("Extracted successfully."), QStringLiteral("/dl/w11"));
    bar->addToNotice(notShown, QStringLiteral("/dl/w10/docs"));
    EXPECT_EQ(bar->noticeLabel()->text(), notShown);
    EXPECT_FALSE(bar->showInFolderButton()->isVisible());
    // Without a subject it is no part of any notice either.
    bar->showNotice(QStringLiteral("w11.zip"), QStringLiteral("Extracted successfully."), QStringLiteral("/dl/w11"));
    bar->addToNotice(QStringLiteral("The update page could not be opened."));
    EXPECT_EQ(bar->noticeLabel()->text(), QStringLiteral("The update page could not be opened."));

    // The notice of several archives shows them all, and takes what could not be shown of any of them.
    QSignalSpy shown(bar, &WindowStatusBar::showInFolderRequested);
    const QStringList made{QStringLiteral("/dl/b.txt.zip"), QStringLiteral("/dl/a.txt.zip")};
    bar->showNotice(QStringLiteral("2 archives"), QStringLiteral("Compressed successfully.\n\u201cb.txt.zip\u201d, \u201ca.txt.zip\u201d"),
                    made);
    bar->showInFolderButton()->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().first().toStringList(), made);
    const QString madeNotShown = QStringLiteral("\u201c/dl/b.txt.zip\u201d could not be shown: no file manager opened its folder.");
    bar->addToNotice(madeNotShown, QStringLiteral("/dl/b.txt.zip"));
    EXPECT_EQ(bar->noticeLabel()->text(), QStringLiteral("2 archives: Compressed successfully. \u201cb.txt.zip\u201d, "
                                                         "\u201ca.txt.zip\u201d \u2014 ") + madeNotShown);
    EXPECT_TRUE(bar->showInFolderButton()->isVisible());
}

// Without a file manager or a sound server, the user's terminal stays empty: the opener that was tried
// instead writes nowhere, the audio back end's complaint is dropped, and the window says once, after the
// outcome it showed, that the result could not be shown.
TEST_F(StatusBarTest, ARevealThatCannotBeDoneIsToldOnTheStatusLineAndNotOnTheTerminal)
{
    brambole::test::FakeXdgOpen opener(3);
    qputenv("PULSE_SERVER", "unix:/nonexistent/pulse");
    _G_.sGeneralConfig.bShowStatusBar = false;
    MainWindowController window;
    window.show();
    WindowStatusBar* bar = window.statusLine();
    ASSERT_NE(bar, nullptr);

    brambole::test::CapturedStandardError terminal;
    bar->showNotice(QStringLiteral("a.zip"), QStringLiteral("Extracted successfully."), QStringLiteral("/dl/a"));
    platform::soundPlayer().play(QStringLiteral(BRAMBOLE_SOURCE_DIR "/resources/sounds/mycomplete.wav"));
    globalShowInFinder(QStringList{QStringLiteral("/dl/a")});
    const QString told = QStringLiteral("a.zip: Extracted successfully. \u201c/dl/a\u201d could not be shown: no file "
                                        "manager opened its folder.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->noticeLabel()->text() == told; }, 10000))
        << qPrintable(bar->noticeLabel()->text());
    // Asked again (the notice's "Show in Folder"), it is not told twice.
    globalShowInFinder(QStringList{QStringLiteral("/dl/a")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return opener.opened().size() == 2; }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(bar->noticeLabel()->text(), told);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(terminal.text(), QString());
}

}  // namespace
