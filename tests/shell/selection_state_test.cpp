/*
 * Checks how the shared selection record g_sCurSelectTableInfo and the main window's Compress,
 * Extract and Test buttons follow selections reported through the global update functions, clicks
 * in the archive browser pane, closing that pane's content, and edits to a user-chosen file list.
 * The fixture makes a scratch directory holding Docs and a 22-byte empty zip, wires the browser
 * pane to the toolbar, and shows a window whose main view holds that pane. A table of cases feeds
 * letter-coded selections, in item or row form, with the browser showing nothing, a path inside
 * the archive or a folder. Each case is compared with the expected buttons and record. TearDown
 * clears the global record so one test's selection cannot reach the next.
 */
#include "browser/archive_view_controller.h"
#include "browser/user_select_list.h"
#include "itemviews/path_control.h"
#include "operations/zip_manager.h"
#include "services/local_file_attributes.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/selection_state.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Picks the update call: items goes through globalUpdateSelectTableInfoAndState, rows through
// globalUpdateSelectTableInfoAndStateFromRows.
enum class Form { items, rows };
// What browse() puts in the path control: empty, a path inside shown.zip, or the plain Docs
// folder.
enum class Browsing { nothing, archive, folder };
// The expected shape of the global record: unset, the reported items unchanged, or one fresh row
// for the browsed archive file.
enum class Stored { cleared, items, archive };

struct Row {
    const char* kinds;  // one letter per selected item: a archive, f file, d folder, e/E entry file/folder,
                        // ? kind not yet known
    Form form;
    Browsing browsing;
    // Expected enabled state of the Compress, Extract and Test buttons after the update.
    bool compress, extract, test;
    Stored stored;
};

// Makes a distinct path per index, e.g. rowFor('a', 2) is a LocalArchiveFile at "/x/a2.zip"; any
// other letter sets only the path and leaves the type as FileInfo constructs it, which is how '?'
// rows get an unknown kind.
FileInfoPtr rowFor(char kind, int i)
{
    auto info = std::make_shared<FileInfo>();
    const QString n = QString::number(i);
    switch (kind) {
    case 'a': info->m_iType = OperateFileType::LocalArchiveFile; info->m_strFilePath = "/x/a" + n + ".zip"; break;
    case 'f': info->m_iType = OperateFileType::LocalNormalFile; info->m_strFilePath = "/x/f" + n + ".txt"; break;
    case 'd': info->m_iType = OperateFileType::LocalDirectory; info->m_strFilePath = "/x/d" + n; break;
    case 'e': info->m_iType = OperateFileType::ArchiveSubFile; info->m_strFilePath = "in/e" + n + ".txt"; break;
    case 'E': info->m_iType = OperateFileType::ArchiveSubDir; info->m_strFilePath = "in/E" + n; break;
    default: info->m_strFilePath = "/x/u" + n; break;
    }
    return info;
}

class SelectionStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs ZipManager::isArchiveFilePackage as the global archive check before any
        // selection is classified.
        globalSetArchiveFileTest(&ZipManager::isArchiveFilePackage);
        // The trailing slash lets root + "Docs/..." form full paths and matches strRootPath in
        // browse().
        root = QString::fromStdString(brambole::test::makeScratchDir("selection")) + "/";
        QDir(root).mkpath("Docs");
        QFile archive(root + "Docs/shown.zip");
        ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
        // A zip end-of-central-directory signature plus 18 zero bytes; the archive case later
        // expects m_dwSize to be exactly 22.
        archive.write("PK\x05\x06" + QByteArray(18, '\0'));  // an empty zip: 22 bytes
        archive.close();
        // Connected before the window is shown, so every update the pane makes reaches the
        // toolbar.
        connectArchivePaneToToolbar(pane);
        window.show();
    }
    // The record is a global that outlives the fixture; without this, one test's selection would
    // leak into the next.
    void TearDown() override { g_sCurSelectTableInfo.clearUp(); }

    // The path is relative to root in the workspace source; for nothing an empty string is set, so
    // no archive or folder is shown.
    void browse(Browsing what)
    {
        pane->m_sViewContentInfo.iContentSources = ContentSources::workspace;
        pane->m_sViewContentInfo.strRootPath = root;
        pane->m_ctrlPathControl->setStringValue(what == Browsing::archive  ? QStringLiteral("Docs/shown.zip/in")
                                                : what == Browsing::folder ? QStringLiteral("Docs")
                                                                           : QString());
    }
    bool on(MainToolbarPos pos) const { return window.toolbarButton(pos)->isEnabled(); }

    QString root;
    // Declared after root and before window: members are built in this order, so pane exists when
    // the window's main view receives it in the middle Panes slot.
    ArchiveViewController* pane = new ArchiveViewController;
    MainWindowController window{new MainViewController(MainViewController::Panes{nullptr, pane, nullptr}, nullptr)};
    // Another pane (the workspace's place) with its own outline.
    QWidget otherPane;
    // The outline is a child of otherPane; together they stand for a pane that is not the browser.
    QTreeView otherOutline{&otherPane};
};

TEST_F(SelectionStateTest, ToolbarFollowsTheSelectionByItsKind)
{
    using enum Browsing;
    constexpr Form items = Form::items;
    constexpr Form rows = Form::rows;
    // Worked rows: a single archive "a" turns on Extract and Test but not Compress; two archives
    // "aa" turn on Compress and Extract but not Test; a single file "f" turns on Compress and
    // Test. Empty selections differ by form, and only the rows form while an archive is browsed
    // stores the archive.
    const Row table[] = {
        // kinds form  browsing  compress extract test  stored
        {"", items, archive, false, false, false, Stored::cleared},
        {"", rows, archive, false, true, false, Stored::archive},
        {"", rows, folder, false, false, false, Stored::cleared},
        {"", rows, nothing, false, false, false, Stored::cleared},
        {"f", items, nothing, true, false, true, Stored::items},
        {"d", rows, nothing, true, false, false, Stored::items},
        {"ff", items, nothing, true, false, false, Stored::items},
        {"fd", rows, archive, true, false, false, Stored::items},
        {"af", items, nothing, true, false, false, Stored::items},
        {"da", items, nothing, true, false, false, Stored::items},
        {"a", items, nothing, false, true, true, Stored::items},
        {"a", rows, folder, false, true, true, Stored::items},
        {"aa", items, nothing, true, true, false, Stored::items},
        {"aaa", rows, nothing, true, true, false, Stored::items},
        {"e", rows, archive, false, true, false, Stored::archive},
        {"eE", items, archive, false, true, false, Stored::archive},
        {"E", rows, folder, false, false, false, Stored::cleared},
        {"ee", items, nothing, false, false, false, Stored::cleared},
        // Entries and local items together: the local items decide, counted with the entries.
        {"ae", items, nothing, true, true, false, Stored::items},
        // Rows whose kind is not known yet mark nothing: they count as one item that is no archive.
        {"?", items, nothing, true, false, true, Stored::items},
    };
    for (const Row& r : table) {
        const QString kinds = QString::fromLatin1(r.kinds);
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(kinds).arg(int(r.form)).arg(int(r.browsing)).toStdString());
        // Start from the opposite of what is expected, and from a stale selection of another pane.
        window.enableCompressButton(!r.compress);
        window.enableUncompressButton(!r.extract);
        window.enableTestButton(!r.test);
        // A stale one-file selection from the other pane lets the cleared rows prove the record is
        // emptied rather than left alone.
        globalUpdateSelectTableInfoAndState(&otherPane, &otherOutline,
                                            {std::make_shared<TreeItem>(rowFor('f', 99))});
        // Browsing is set before the update because the archive outcome depends on what the
        // browser shows when the selection arrives.
        browse(r.browsing);

        QList<TreeItemPtr> selected;
        for (int i = 0; i < kinds.size(); ++i)
            selected << std::make_shared<TreeItem>(rowFor(kinds[i].toLatin1(), i));
        if (r.form == Form::items)
            globalUpdateSelectTableInfoAndState(&otherPane, &otherOutline, selected);
        else
            globalUpdateSelectTableInfoAndStateFromRows(&otherPane, &otherOutline, selected);

        EXPECT_EQ(on(MainToolbarPos::compress), r.compress);
        EXPECT_EQ(on(MainToolbarPos::uncompress), r.extract);
        EXPECT_EQ(on(MainToolbarPos::test), r.test);
        const UserSelectTableInfo& s = g_sCurSelectTableInfo;
        switch (r.stored) {
        case Stored::cleared:
            EXPECT_EQ(s.sViewController, nullptr);
            EXPECT_EQ(s.sOutlineView, nullptr);
            EXPECT_FALSE(s.sSelectItems.has_value());
            break;
        case Stored::items:
            EXPECT_EQ(s.sViewController, &otherPane);
            EXPECT_EQ(s.sOutlineView, &otherOutline);
            ASSERT_TRUE(s.sSelectItems.has_value());
            EXPECT_EQ(*s.sSelectItems, selected);
            break;
        // The archive outcome ignores the reporting pane and the passed items: the record names
        // the browser and its table, and holds a row built for the zip file itself.
        case Stored::archive: {
            // The browser and its outline, whichever pane reported; one new row for the archive file,
            // read from disk.
            EXPECT_EQ(s.sViewController, pane);
            EXPECT_EQ(s.sOutlineView, pane->m_ctrlArchiveTable);
            ASSERT_TRUE(s.sSelectItems.has_value());
            ASSERT_EQ(s.sSelectItems->size(), 1);
            const FileInfoPtr info = s.sSelectItems->first()->getItemData();
            // The stored path stops at the archive file and drops the "/in" part of the browsed
            // path.
            EXPECT_EQ(info->m_strFilePath, root + "Docs/shown.zip");
            EXPECT_EQ(info->m_iType, OperateFileType::LocalArchiveFile);
            // The size comes from the 22 bytes written in SetUp, and the modification time is
            // filled as well, so the row was read from the file on disk.
            EXPECT_EQ(info->m_dwSize, 22);
            EXPECT_FALSE(info->m_strModifyDateTime.isEmpty());
            break;
        }
        }
    }
}

// removeItem matches items by pointer identity, and removes each match at most once.
TEST_F(SelectionStateTest, RemovingAndClearingTheStoredSelection)
{
    QList<TreeItemPtr> items;
    for (int i = 0; i < 3; ++i)
        items << std::make_shared<TreeItem>(rowFor('f', i));
    UserSelectTableInfo info;
    // With no list stored, removeItem leaves the record unset rather than creating an empty list.
    info.removeItem(items);  // nothing stored: nothing happens
    EXPECT_FALSE(info.sSelectItems.has_value());
    info.sSelectItems = items;
    // An equal-looking item that is another object, and an empty list, change nothing.
    info.removeItem({std::make_shared<TreeItem>(items[0]->getItemData())});
    info.removeItem({});
    EXPECT_EQ(*info.sSelectItems, items);
    // The duplicate asks twice, but the second request finds no copy left, so only items[1] goes.
    info.removeItem({items[1], items[1]});  // once only, the second finds nothing
    EXPECT_EQ(*info.sSelectItems, (QList<TreeItemPtr>{items[0], items[2]}));
    info.removeItem({items[2], items[0]});
    ASSERT_TRUE(info.sSelectItems.has_value());
    // Removing every item leaves an empty list that is still set, which differs from the unset
    // state after clearUp.
    EXPECT_TRUE(info.sSelectItems->isEmpty());
    info.clearUp();
    // A second clearUp on an already unset record is harmless.
    info.clearUp();
    EXPECT_FALSE(info.sSelectItems.has_value());
    EXPECT_FALSE(info.isUserSelectTableItems());
}

TEST_F(SelectionStateTest, BrowserClicksAndClosingDriveTheToolbar)
{
    // A click on empty space in the browser while it shows an archive: Extract acts on that archive.
    browse(Browsing::archive);
    // While the browser shows a path inside the archive, a click there stores a selection naming
    // the pane and enables Extract only.
    pane->clickArchiveTable();
    EXPECT_TRUE(on(MainToolbarPos::uncompress));
    EXPECT_FALSE(on(MainToolbarPos::compress));
    ASSERT_TRUE(g_sCurSelectTableInfo.isUserSelectTableItems());
    EXPECT_EQ(g_sCurSelectTableInfo.sViewController, pane);

    // Closing the browser's content empties the toolbar only while the selection is the browser's.
    globalUpdateSelectTableInfoAndState(&otherPane, &otherOutline, {std::make_shared<TreeItem>(rowFor('a', 1))});
    // The record names otherPane, so closing the browser leaves both the record and the Extract
    // button as they were.
    pane->closeContentView();
    EXPECT_TRUE(on(MainToolbarPos::uncompress));
    EXPECT_EQ(g_sCurSelectTableInfo.sViewController, &otherPane);
    // Only the view controller decides ownership here: the outline given is otherOutline, yet
    // closing still clears the record.
    globalUpdateSelectTableInfoAndState(pane, &otherOutline, {std::make_shared<TreeItem>(rowFor('a', 1))});
    pane->closeContentView();
    EXPECT_FALSE(on(MainToolbarPos::uncompress));
    EXPECT_FALSE(g_sCurSelectTableInfo.sSelectItems.has_value());
}

TEST_F(SelectionStateTest, ChosenListEditsDriveTheToolbar)
{
    // Each QFile is created empty and closed when it goes out of scope at the end of its loop
    // pass.
    for (const char* name : {"Docs/a.txt", "Docs/b.txt"}) {
        QFile f(root + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    pane->resize(600, 400);
    pane->ShowUserSelectFilesInTable({root + "Docs/a.txt", root + "Docs/b.txt"}, ContentSources::userSelect);
    // The files are read off the GUI thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->isLoading(); }, 30000));
    ASSERT_TRUE(g_sCurSelectTableInfo.sSelectItems.has_value());
    EXPECT_EQ(g_sCurSelectTableInfo.sSelectItems->size(), 2);
    EXPECT_TRUE(on(MainToolbarPos::compress));

    // Each removed entry leaves what the toolbar acts on; the last one turns it off.
    const auto removeRow = [this](int row) {
        QItemSelectionModel* selection = pane->m_ctrlArchiveTable->selectionModel();
        selection->select(pane->m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        pane->removeAtMenu();
    };
    removeRow(0);
    ASSERT_TRUE(g_sCurSelectTableInfo.sSelectItems.has_value());
    EXPECT_EQ(g_sCurSelectTableInfo.sSelectItems->size(), 1);
    EXPECT_TRUE(on(MainToolbarPos::compress));
    // After the first removal the former second row is row 0; removing it empties the list and
    // unsets the record.
    removeRow(0);
    EXPECT_FALSE(on(MainToolbarPos::compress));
    EXPECT_FALSE(g_sCurSelectTableInfo.sSelectItems.has_value());

    // An added archive is what the toolbar acts on next.
    pane->addUserSelectNewFilesToTable(globalUserSelectRecords({root + "Docs/shown.zip"}));
    ASSERT_TRUE(g_sCurSelectTableInfo.sSelectItems.has_value());
    EXPECT_EQ(g_sCurSelectTableInfo.sSelectItems->size(), 1);
    EXPECT_TRUE(on(MainToolbarPos::uncompress));
    EXPECT_FALSE(on(MainToolbarPos::compress));
}

}  // namespace
