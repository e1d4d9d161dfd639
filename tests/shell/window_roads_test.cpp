// The roads that hand an archive's entry to the desktop, and what the window shows once the archive
// pane leaves an archive: one opener per act, the toolbar and the hidden preview following the pane.

#include "window_fixture.h"

#include "support/recording_opener.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QToolButton>

#include <QMenu>
#include <QTest>

namespace {

using window_test::WindowTest;
using WindowRoadsTest = WindowTest;

}  // namespace

// A held Return, a changed archive listed again, the preview's follow-ups and its share menu: none of
// them hands the entry to the desktop a second time. Each act that opens opens once.
TEST_F(WindowRoadsTest, AnEntryGoesToTheDesktopOncePerAct)
{
    ASSERT_TRUE(window_test::writeZip(path("bins.zip"), {"data.bin", "other.bin"}));
    ASSERT_TRUE(showFolder());
    select({"bins.zip"});
    ASSERT_TRUE(waitLoaded([&] { archive->doubleClickArchiveTable(); }));
    openPreview();
    RecordingOpener opener;
    QTreeView* table = archive->m_ctrlArchiveTable;
    struct Road {
        const char* name;
        std::function<void()> act;
        int opens;
    };
    const Road roads[] = {
        {"the preview", [] {}, 0},
        {"a double click", [&] { archive->doubleClickArchiveTable(); }, 1},
        {"Return", [&] { QTest::keyClick(table, Qt::Key_Return); }, 1},
        // The keyboard repeats a key held down: that is the same press, not another open.
        {"Return held down",
         [&] {
             QTest::simulateEvent(table, true, Qt::Key_Return, Qt::NoModifier, QString(), false);
             for (int i = 0; i < 20; ++i)
                 QTest::simulateEvent(table, true, Qt::Key_Return, Qt::NoModifier, QString(), true);
             QTest::simulateEvent(table, false, Qt::Key_Return, Qt::NoModifier, QString(), false);
         },
         1},
        {"View > Open Selected", [&] { item("openSelected")->trigger(); }, 1},
        {"Quick Look, in and out", [&] {
             QTest::keyClick(table, Qt::Key_Space);
             QTest::qWait(300);
             archive->quickLookSelection();
         }, 0},
        {"the context menu's View", [&] { archive->quickLookAtMenu(); }, 0},
        {"the preview's Share menu", [&] {
             preview->clickShareButton();
             for (QMenu* menu : preview->findChildren<QMenu*>())
                 menu->hide();
         }, 0},
        // The archive changed on disk: listed again first, then the entry is opened, once.
        {"a double click on a changed archive",
         [&] {
             QFile file(path("bins.zip"));
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
             file.close();
             archive->doubleClickArchiveTable();
         },
         1},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        select({"data.bin"});
        ASSERT_TRUE(waitUntil([&] { return preview->nameText() == "data.bin" && !ZipManager::share().isWork(); }));
        opener.opened.clear();
        road.act();
        if (road.opens > 0) {
            ASSERT_TRUE(waitUntil([&] { return opener.opened.size() >= road.opens; }, 10000));
        }
        // Whatever would come late (a job's end, a second listing, the preview settling) has come.
        QTest::qWait(600);
        ASSERT_TRUE(waitUntil([&] { return !ZipManager::share().isWork(); }));
        QTest::qWait(300);
        EXPECT_EQ(opener.opened.size(), road.opens) << opener.opened.join(u'|').toStdString();
        for (const QString& opened : opener.opened)
            EXPECT_TRUE(opened.endsWith("/data.bin")) << opened.toStdString();
    }
}

// Back from an archive to the list the user chose (the go-up button, the path bar's item): with no
// row selected there either, the toolbar no longer acts on the archive left.
TEST_F(WindowRoadsTest, TheToolbarLeavesTheArchiveLeftForTheList)
{
    const auto extractOn = [&] { return window.toolbarButton(MainToolbarPos::uncompress)->isEnabled(); };
    archive->ShowUserSelectFilesInTable({path("a.txt"), path("entries.zip")}, ContentSources::userSelect);
    ASSERT_TRUE(waitUntil([&] { return !archive->isLoading() && row("entries.zip").isValid(); }));
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"go up", [&] { archive->clickGoUpButton(); }},
        {"the path bar's list item", [&] { archive->m_ctrlPathControl->itemButton(0)->click(); }},
    };
    for (const auto& [name, back] : ways) {
        SCOPED_TRACE(name);
        select({"entries.zip"});
        ASSERT_TRUE(waitLoaded([&] { archive->doubleClickArchiveTable(); }));
        select({});
        archive->clickArchiveTable();
        ASSERT_TRUE(waitUntil(extractOn));
        back();
        ASSERT_TRUE(waitUntil([&] { return !archive->isLoading() && row("a.txt").isValid(); }));
        archive->m_ctrlArchiveTable->selectionModel()->clearSelection();
        EXPECT_TRUE(waitUntil([&] { return !extractOn(); }, 5000));
        EXPECT_FALSE(window.toolbarButton(MainToolbarPos::test)->isEnabled());
    }
}

// With the preview hidden, the pane leaves an archive whose entry the preview showed: the preview lets
// it go, and shown again it shows what is selected now.
TEST_F(WindowRoadsTest, AHiddenPreviewLetsTheEntryOfAnArchiveLeftGo)
{
    ASSERT_TRUE(showFolder());
    openPreview();
    select({"entries.zip"});
    ASSERT_TRUE(waitLoaded([&] { archive->doubleClickArchiveTable(); }));
    select({"top.txt"});
    ASSERT_TRUE(waitUntil([&] { return preview->nameText() == "top.txt" && !ZipManager::share().isWork(); }));
    window.mainViewController()->clickRightButton();
    ASSERT_TRUE(window.mainViewController()->isPreviewCollapsed());
    ASSERT_TRUE(waitLoaded([&] { archive->clickGoUpButton(); }));
    ASSERT_TRUE(waitUntil([&] { return preview->nameText().isEmpty(); }, 5000)) << preview->nameText().toStdString();
    select({"a.txt"});
    QTest::qWait(2 * ArchiveViewController::kPreviewSettleMs);
    window.mainViewController()->clickRightButton();
    EXPECT_TRUE(waitUntil([&] { return preview->nameText() == "a.txt"; }, 5000)) << preview->nameText().toStdString();
}
