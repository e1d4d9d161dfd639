/*
 * Exercises the archive pane end to end with GoogleTest and Qt Test. A Navigation fixture builds a
 * scratch folder and a FakeBackend whose builders fill the entry tree of each fake archive, then
 * drives an ArchiveViewController through workspace folders, archives and chosen-file lists while
 * a fatal QAbstractItemModelTester watches its model. Helpers select rows, double-click, go up or
 * click path items, and wait on the contentLoaded signal only when the step starts a listing.
 * Hooks set on the pane's m_hooks record what it tells the toolbar and the preview. Standalone
 * tests cover the path control, the prompt placeholder, runnable-file detection and archives with
 * hostile names and sizes.
 */
#include "browser/prompt_view.h"
#include "itemviews/path_control.h"
#include "preview/quick_look_window.h"
#include "services/runnable_files.h"
#include "services/size_text.h"
#include "support/recording_opener.h"
#include "browser_fixtures.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMessageBox>
#include <QToolButton>

#include <cerrno>
#include <map>
#include <cstring>
#include <gtest/gtest.h>

#include <functional>

using namespace browser_test;

namespace {

// R/Docs/{a/inner.txt, a.zip, note.txt}; a.zip lists dir/sub/f.txt, dir/g.txt, top.txt.
class Navigation : public ::testing::Test {
protected:
    // Runs before each test on a fresh fixture, so every test starts from the same files, archive
    // contents and name sort; the model tester is attached last, once the pane and its model
    // exist.
    void SetUp() override
    {
        // The scratch folder gets a trailing slash, so later paths are joined by plain
        // concatenation, as in root + "Docs".
        root = scratch("nav") + u'/';
        writeFile(root + "Docs/a/inner.txt");
        writeFile(root + "Docs/a.zip", "zip");
        // b.zip is a second archive whose listing replaces a.zip's; the preview test uses it to
        // check that copies are reset per archive.
        writeFile(root + "Docs/b.zip", "zip");
        writeFile(root + "Docs/note.txt");
        // Each builder is keyed by the archive's full path and fills the tree the fake backend
        // returns for it; the sizes 3, 4 and 5 matter once columns are sorted by size.
        backend.builders[root + "Docs/a.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("dir/sub/f.txt", 3);
            b.add("dir/g.txt", 4);
            b.add("top.txt", 5);
            b.add("run.sh", 5);
            // A name that climbs out, as a row of its own.
            addChildItem(t.getRootItem(), row("../../evil.txt", OperateFileType::ArchiveSubFile, 5));
        };
        // b.zip holds a single top.txt, so opening it lists one row.
        backend.builders[root + "Docs/b.zip"] = [](ZipTree& t) {
            EntryTreeBuilder b(t);
            b.add("top.txt", 1);
        };
        pane.resize(800, 600);
        // Tests rely on name order, while a new pane's header starts on the kind column
        // (TheSortIndicatorShowsTheOrderInEffect checks this), so the fixture switches to name
        // before anything is listed.
        pane.m_iSortBy = SortBy::name;
        // In Fatal mode the test stops at the first model inconsistency the tester sees during any
        // insertion, removal or reset.
        tester = std::make_unique<QAbstractItemModelTester>(pane.m_model,
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // The path control's text, such as "Docs/a.zip/dir": the location that every navigation step
    // is checked against.
    QString value() const { return pane.m_ctrlPathControl->stringValue(); }

    // Searches only the direct children of parent by column 0's display text; the first match
    // wins, and an invalid index means no such row, which callers test with isValid or an ASSERT.
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        for (int r = 0; r < pane.m_model->rowCount(parent); ++r)
            if (pane.m_model->data(pane.m_model->index(r, 0, parent)).toString() == name)
                return pane.m_model->index(r, 0, parent);
        return {};
    }

    void select(const QModelIndex& index)
    {
        // ClearAndSelect with Rows replaces the whole selection by the full row and makes it
        // current, the state a plain click leaves.
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // Double-clicks a top-level row; waits when that starts a listing.
    void open(const QString& name, bool waits)
    {
        const QModelIndex index = rowNamed(name);
        // The ASSERT returns only from this helper; the calling test goes on unless it checks for
        // a fatal failure.
        ASSERT_TRUE(index.isValid()) << name.toStdString();
        select(index);
        if (waits) {
            // The spy is created before the double click so that a listing finishing
            // synchronously, emitting contentLoaded inside the call, is still counted; otherwise
            // wait would block until its 30 second timeout.
            QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
            pane.doubleClickArchiveTable();
            ASSERT_TRUE(spy.count() > 0 || spy.wait(30000));
        } else {
            // Moving inside an archive or expanding a folder needs no listing, so nothing is
            // awaited.
            pane.doubleClickArchiveTable();
        }
    }

    // Shows a.zip with its folders dir and dir/sub expanded.
    void showArchiveWithSubOpen(QModelIndex& dir, QModelIndex& sub)
    {
        // Lists a.zip from the workspace, then expands dir and sub inside it, so f.txt, g.txt and
        // the top-level files are all on screen.
        pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
        // A failure here only leaves the helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitLoaded(pane));
        dir = rowNamed("dir");
        pane.m_ctrlArchiveTable->expand(dir);
        sub = rowNamed("sub", dir);
        pane.m_ctrlArchiveTable->expand(sub);
    }

    // Adds a row to the selection and makes it the current row, as a Ctrl-click does.
    void addToSelection(const QModelIndex& index)
    {
        // Select keeps the rows already selected, unlike ClearAndSelect in select, while
        // setCurrentIndex moves the current row to the one added.
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList selectedPaths() const
    {
        QList<FileInfoPtr> selection;
        // The pane appends its reading of the selection to the list; here the list starts empty,
        // so the result is that reading alone.
        pane.globalGetUserSelectFileInfoFromTable(selection);
        QStringList paths;
        for (const FileInfoPtr& info : selection)
            paths << info->m_strFilePath;
        return paths;
    }

    // Records what the pane tells the toolbar, one list of paths per call.
    void recordToolbar()
    {
        // Each call of either hook appends one list of paths to toolbar, in the order the pane
        // passed the items; an empty selection appends an empty list.
        auto record = [this](const QList<TreeItemPtr>& items) {
            QStringList paths;
            for (const TreeItemPtr& item : items)
                paths << item->getItemData()->m_strFilePath;
            toolbar << paths;
        };
        // Both hooks feed the same recorder, so tests see one entry per notification, whichever
        // path the pane takes.
        pane.m_hooks.selectionChanged = record;
        pane.m_hooks.rowSelectionChanged = record;
    }

    QString selectedPath() const
    {
        const QStringList paths = selectedPaths();
        // Empty unless exactly one row is read as selected, so "" stands for both no selection and
        // several.
        return paths.size() == 1 ? paths.first() : QString();
    }

    void goUp(bool waits)
    {
        // The spy exists before the click for the same reason as in open: a synchronous listing
        // would emit before wait started.
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        pane.clickGoUpButton();
        if (waits) {
            // Awaited only when going up leaves an archive or a folder, which starts a listing.
            ASSERT_TRUE(spy.count() > 0 || spy.wait(30000));
        }
    }

    void clickPathItem(int index, bool waits)
    {
        QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
        // itemButton(index) is the button for the index-th prefix of the value; clicking it is how
        // a user jumps to that location.
        pane.m_ctrlPathControl->itemButton(index)->click();
        if (waits) {
            ASSERT_TRUE(spy.count() > 0 || spy.wait(30000));
        }
    }

    QString root;
    // Counts listings and extractions; tests read these counts to tell whether the pane went to
    // the backend.
    FakeBackend backend;
    // Members are destroyed in reverse order of declaration, so tester goes before the pane whose
    // model it watches, and the pane goes before backend.
    ArchiveViewController pane;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // One entry per toolbar notification, filled by the hooks recordToolbar installs.
    QList<QStringList> toolbar;
};

}  // namespace

TEST_F(Navigation, WorkspaceFoldersAndArchivesFollowTheStateTable)
{
    // Empty pane: placeholder shown, no rows, no location.
    EXPECT_FALSE(pane.m_ctrlPromptView->isHidden());
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isHidden());
    // nullopt means no location at all, which is not the same as an empty path.
    EXPECT_EQ(pane.getLocalPathInPathControl(), std::nullopt);

    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    EXPECT_TRUE(pane.m_ctrlPromptView->isHidden());
    EXPECT_EQ(value(), "Docs");
    EXPECT_EQ(pane.windowTitle(), "Docs");
    EXPECT_EQ(pane.getLocalPathInPathControl(), root + "Docs");
    // Docs holds a, a.zip, b.zip and note.txt, so it lists four rows.
    EXPECT_EQ(pane.m_model->rowCount(), 4);

    goUp(false);
    EXPECT_EQ(value(), "Docs") << "go up at the top of the content does nothing";

    // Entering a workspace folder starts a listing, hence waits is true.
    open("a", true);
    EXPECT_EQ(value(), "Docs/a");
    goUp(true);
    EXPECT_EQ(value(), "Docs");
    EXPECT_EQ(selectedPath(), root + "Docs/a") << "the folder left is selected";

    open("a.zip", true);
    EXPECT_EQ(value(), "Docs/a.zip");
    EXPECT_EQ(pane.windowTitle(), "a.zip");
    EXPECT_EQ(pane.m_sViewContentInfo.strContentPath, root + "Docs/a.zip");
    EXPECT_EQ(pane.getCurrentArchiveFilePath(), root + "Docs/a.zip");

    // dir is a folder of the archive already in memory, so the pane moves without a listing and
    // nothing is awaited.
    open("dir", false);
    EXPECT_EQ(value(), "Docs/a.zip/dir");
    EXPECT_EQ(pane.windowTitle(), "a.zip") << "moving inside an archive keeps the title";
    // strContentPath keeps naming the archive; the sub path lives only in the path control.
    EXPECT_EQ(pane.m_sViewContentInfo.strContentPath, root + "Docs/a.zip");
    EXPECT_EQ(pane.getLocalPathInPathControl(), root + "Docs/a.zip");
    EXPECT_EQ(pane.getCurrentArchiveFilePath(), root + "Docs/a.zip");
    open("sub", false);
    EXPECT_EQ(value(), "Docs/a.zip/dir/sub");
    // dir/sub holds only f.txt.
    EXPECT_EQ(pane.m_model->rowCount(), 1);

    goUp(false);
    EXPECT_EQ(value(), "Docs/a.zip/dir");
    // Inside an archive the selected paths are the stored entry paths, relative to the archive,
    // unlike the absolute paths of workspace rows.
    EXPECT_EQ(selectedPath(), "dir/sub");
    goUp(false);
    EXPECT_EQ(value(), "Docs/a.zip");
    EXPECT_EQ(selectedPath(), "dir");

    // Path control: items carry their prefixes; a click moves there and selects the location left
    // only when it is a direct child.
    open("dir", false);
    // Three items, for Docs, a.zip and dir: one per segment of the value.
    ASSERT_EQ(pane.m_ctrlPathControl->itemCount(), 3);
    EXPECT_EQ(pane.m_ctrlPathControl->itemLocation(1), "Docs/a.zip");
    clickPathItem(1, false);
    EXPECT_EQ(value(), "Docs/a.zip");
    EXPECT_EQ(selectedPath(), "dir");
    open("dir", false);
    // Index 0 leaves the archive for the folder Docs, which means a listing, so the click waits.
    clickPathItem(0, true);
    EXPECT_EQ(value(), "Docs");
    EXPECT_EQ(selectedPath(), "") << "the archive's folder is not a direct child of Docs";

    open("a.zip", true);
    goUp(true);
    EXPECT_EQ(value(), "Docs");
    EXPECT_EQ(selectedPath(), root + "Docs/a.zip");

    // The workspace opening what is already shown does nothing.
    const int listings = backend.listings;
    // This open lists a.zip once; the second request for the same content must add no further
    // listing, so the count ends exactly one above the value taken before.
    open("a.zip", true);
    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    EXPECT_EQ(backend.listings, listings + 1);

    pane.closeContentView();
    EXPECT_EQ(value(), "");
    EXPECT_EQ(pane.windowTitle(), "");
    EXPECT_FALSE(pane.m_ctrlPromptView->isHidden());
    EXPECT_EQ(pane.m_model->rowCount(), 0);
    // unknow is the source of an empty pane, the same state the test began with.
    EXPECT_EQ(pane.m_sViewContentInfo.iContentSources, ContentSources::unknow);
}

TEST_F(Navigation, PathControlIconsAndUnreadablePaths)
{
    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    // The archive part "Docs/a.zip/" and the sub path "dir/sub" are joined into one value; items 2
    // and 3, dir and sub, carry the theme's folder icon.
    pane.updatePathControl(root, "Docs/a.zip/", "dir/sub");
    EXPECT_EQ(value(), "Docs/a.zip/dir/sub") << "a trailing / of the sub path is dropped";
    const QIcon folder = QIcon::fromTheme("folder");
    EXPECT_EQ(pane.m_ctrlPathControl->itemImage(2).cacheKey(), folder.cacheKey());
    EXPECT_EQ(pane.m_ctrlPathControl->itemImage(3).cacheKey(), folder.cacheKey());

    // A path through a plain file or a missing folder leaves the pane as it is.
    pane.showCurrentArchiveItemContent(pane.m_sTableTree->getRootItem());
    // Back at the archive root the value is "Docs/a.zip"; the two requests here pass through a
    // plain file and a missing folder and must leave that value as it is.
    pane.showCurrentPathContent("Docs/note.txt/x", root + "Docs");
    pane.showCurrentPathContent("Docs/missing/x", root + "Docs");
    EXPECT_EQ(value(), "Docs/a.zip");
    // The sub path is whatever follows the archive segment of a full path; a path with no archive
    // in it yields "".
    EXPECT_EQ(ArchiveViewController::getArchiveContentSubPath(root + "Docs/a.zip/dir/sub"), "dir/sub");
    EXPECT_EQ(ArchiveViewController::getArchiveContentSubPath(root + "Docs"), "");
    // Inside an archive an item is found by its whole stored path, and by exact equality.
    const TreeItemPtr dir = findChildTreeItem(pane.m_sTableTree->getRootItem(), "dir");
    ASSERT_TRUE(dir);
    // "sub" alone fails because items keep their whole stored path, "dir/sub", and the comparison
    // is case-sensitive.
    EXPECT_FALSE(ArchiveViewController::findItemInTable(dir, "sub"));
    EXPECT_TRUE(ArchiveViewController::findItemInTable(dir, "dir/sub"));
    EXPECT_FALSE(ArchiveViewController::findItemInTable(dir, "DIR/sub"));
    EXPECT_FALSE(findChildTreeItem(pane.m_sTableTree->getRootItem(), "Dir"));
}

TEST_F(Navigation, UserListIntoAnArchiveAndBack)
{
    // Two chosen entries form a list titled "Untitled" instead of a folder listing.
    EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt", root + "Docs/a"}));
    EXPECT_EQ(value(), "Untitled");
    EXPECT_EQ(pane.windowTitle(), "Untitled");
    EXPECT_EQ(pane.m_model->rowCount(), 2);
    EXPECT_EQ(selectedPaths().size(), 2) << "every chosen row is selected";
    EXPECT_TRUE(pane.isSupportAddFunction());
    // A chosen list stands at the folder its files come from, here Docs.
    EXPECT_EQ(pane.getLocalPathInPathControl(), root + "Docs");

    // A folder of the list expands in place.
    open("a", false);
    EXPECT_TRUE(pane.m_ctrlArchiveTable->isExpanded(rowNamed("a")));
    EXPECT_EQ(value(), "Untitled");

    // One chosen archive opens at once.
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    // A list of one archive opens the archive directly instead of showing it as a row, so the
    // listing is awaited.
    EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/a.zip"}));
    ASSERT_TRUE(spy.count() > 0 || spy.wait(30000));
    EXPECT_EQ(value(), "Untitled/a.zip");
    EXPECT_EQ(pane.windowTitle(), "a.zip");
    // Adding is allowed on the list itself but not inside an archive opened from it.
    EXPECT_FALSE(pane.isSupportAddFunction());
    EXPECT_EQ(pane.getCurrentArchiveFilePath(), root + "Docs/a.zip");
    open("dir", false);
    EXPECT_EQ(value(), "Untitled/a.zip") << "folders of a list expand, they are not entered";

    goUp(false);
    EXPECT_EQ(value(), "Untitled");
    EXPECT_EQ(pane.windowTitle(), "Untitled");
    // One row, because the list now holds only a.zip.
    EXPECT_EQ(pane.m_model->rowCount(), 1) << "the list itself survived the visit";
    EXPECT_EQ(pane.getLocalPathInPathControl(), root + "Docs") << "back at the list, the pane stands at its folder";

    // The list's folder itself, opened from the workspace, replaces the list.
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    // Opening the folder from the workspace switches the source away from userSelect.
    EXPECT_EQ(pane.m_sViewContentInfo.iContentSources, ContentSources::workspace);
    EXPECT_EQ(value(), "Docs");
    EXPECT_EQ(pane.m_model->rowCount(), 4);
}

// In a chosen list the go-up button and the path control take the list's own road: back to the list,
// titled "Untitled"; at the list itself, or on the item already shown, nothing happens.
TEST_F(Navigation, GoUpAndPathItemsOfAChosenListReturnToTheList)
{
    EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt", root + "Docs/a.zip"}));
    struct Step {
        const char* name;
        std::function<void()> act;
        const char* location;
        const char* title;
        int rows;
    };
    // The steps run in order on one pane, each starting where the previous one stopped. The list
    // shows 2 rows (note.txt and a.zip); the archive's top level shows 4 (dir, evil.txt, run.sh
    // and top.txt).
    const Step steps[] = {
        {"go up at the list itself", [&] { goUp(false); }, "Untitled", "Untitled", 2},
        {"the list's own path item", [&] { clickPathItem(0, false); }, "Untitled", "Untitled", 2},
        {"an archive of the list opens", [&] { open("a.zip", true); }, "Untitled/a.zip", "a.zip", 4},
        {"the item already shown", [&] { clickPathItem(1, false); }, "Untitled/a.zip", "a.zip", 4},
        {"the list's path item", [&] { clickPathItem(0, false); }, "Untitled", "Untitled", 2},
        {"the archive again", [&] { open("a.zip", true); }, "Untitled/a.zip", "a.zip", 4},
        {"go up from it", [&] { goUp(false); }, "Untitled", "Untitled", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // Every step keeps the source userSelect: no step falls back to workspace navigation.
        EXPECT_EQ(pane.m_sViewContentInfo.iContentSources, ContentSources::userSelect);
        EXPECT_EQ(value(), s.location);
        EXPECT_EQ(pane.windowTitle(), s.title);
        EXPECT_EQ(pane.m_model->rowCount(), s.rows);
    }
}

TEST_F(Navigation, DoubleClicksInAChosenListFollowTheRowKind)
{
    // Collects in opened the paths the pane asks to open in their application, as the note.txt
    // step expects.
    RecordingOpener opener;
    EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt", root + "Docs/a", root + "Docs/a.zip"}));
    struct Step {
        const char* name;
        const char* row;  // nullptr: no row selected
        bool waits;
        std::optional<bool> expanded;  // the row's state afterwards, where it is a folder
        QStringList opened;
        const char* location;
    };
    // The order matters: the two "a" steps toggle the same row, and the last two act inside the
    // archive that the fifth step opened.
    const Step steps[] = {
        {"a folder expands in place", "a", false, true, {}, "Untitled"},
        {"a second double click collapses it", "a", false, false, {}, "Untitled"},
        {"a file opens in its application", "note.txt", false, std::nullopt, {root + "Docs/note.txt"}, "Untitled"},
        {"no selected row does nothing", nullptr, false, std::nullopt, {}, "Untitled"},
        {"an archive opens in the pane", "a.zip", true, std::nullopt, {}, "Untitled/a.zip"},
        {"its folders expand, they are not entered", "dir", false, true, {}, "Untitled/a.zip"},
        {"and collapse again", "dir", false, false, {}, "Untitled/a.zip"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Cleared for each step, so every expectation sees only what that step opened.
        opener.opened.clear();
        if (s.row) {
            open(s.row, s.waits);
        } else {
            // With nothing selected, the double click has no row to act on.
            pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
            pane.doubleClickArchiveTable();
        }
        EXPECT_EQ(pane.m_sViewContentInfo.iContentSources, ContentSources::userSelect);
        EXPECT_EQ(value(), s.location);
        EXPECT_EQ(opener.opened, s.opened);
        // Only the steps on folders carry an expected expanded state.
        if (s.expanded) {
            EXPECT_EQ(pane.m_ctrlArchiveTable->isExpanded(rowNamed(s.row)), *s.expanded);
        }
    }
    // Away from a chosen list the double click does not take the list's road.
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    select(rowNamed("a"));
    // ForUserSources is the list's own double-click path; on a workspace listing it leaves the
    // folder collapsed and the location unchanged.
    pane.doubleClickArchiveTableForUserSources();
    EXPECT_EQ(value(), "Docs");
    EXPECT_FALSE(pane.m_ctrlArchiveTable->isExpanded(rowNamed("a")));
}

TEST_F(Navigation, ReplacingAChosenListResetsTheTableBeforeItsRowsGo)
{
    struct Case {
        const char* what;
        std::function<void()> replace;
    };
    // Both replacements follow the same two-row list: one puts another chosen list in its place,
    // the other a workspace folder that starts a listing.
    const Case cases[] = {
        {"another list",
         [&] { EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt"})); }},
        {"a workspace folder",
         [&] { pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt", root + "Docs/a"}));
        ASSERT_EQ(pane.m_model->rowCount(), 2);
        // The view still holds the rows it was shown until the reset is announced.
        QList<int> rowsAtReset;
        // The lambda records rowCount at the moment of modelAboutToBeReset, while the view can
        // still read the old rows; a value of 2 means the old rows were still there then.
        const auto connection = QObject::connect(pane.m_model, &QAbstractItemModel::modelAboutToBeReset,
                                                 [&] { rowsAtReset << pane.m_model->rowCount(); });
        c.replace();
        // Disconnected before the next iteration, because the lambda refers to rowsAtReset, a
        // local of this iteration.
        QObject::disconnect(connection);
        ASSERT_FALSE(rowsAtReset.isEmpty());
        EXPECT_EQ(rowsAtReset.first(), 2);
        // The workspace case starts a listing; it is awaited so the next iteration does not begin
        // in the middle of a load.
        if (pane.isLoading()) {
            ASSERT_TRUE(waitLoaded(pane));
        }
    }
}

TEST_F(Navigation, SelectionIsTheShownRowsInOutlineOrder)
{
    QStringList previewed;
    // The preview counts as open, and each path passed to previewFile is recorded.
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
    recordToolbar();
    QModelIndex dir, sub;
    ASSERT_NO_FATAL_FAILURE(showArchiveWithSubOpen(dir, sub));

    // Picked bottom-up, under three parents none of which is selected: read top-down.
    addToSelection(rowNamed("top.txt"));
    addToSelection(rowNamed("g.txt", dir));
    addToSelection(rowNamed("f.txt", sub));
    // Name order puts dir before run.sh and top.txt, and g.txt before sub inside dir, so the
    // outline reads dir/g.txt, dir/sub/f.txt, top.txt whatever the click order.
    EXPECT_EQ(selectedPaths(), (QStringList{"dir/g.txt", "dir/sub/f.txt", "top.txt"}));
    // run.sh sorts between dir's rows and top.txt, so it lands third.
    addToSelection(rowNamed("run.sh"));
    EXPECT_EQ(selectedPaths(), (QStringList{"dir/g.txt", "dir/sub/f.txt", "run.sh", "top.txt"}));

    // Collapsing a folder deselects its rows, which go off screen: the current row among them is not
    // previewed, and they are not selected when the folder is opened again.
    addToSelection(rowNamed("f.txt", sub));
    // f.txt is both current and selected when sub collapses.
    pane.m_ctrlArchiveTable->collapse(sub);
    EXPECT_FALSE(pane.m_ctrlArchiveTable->selectionModel()->isSelected(rowNamed("f.txt", sub)));
    EXPECT_EQ(selectedPaths(), (QStringList{"dir/g.txt", "run.sh", "top.txt"}));
    toolbar.clear();
    // The click reports the selection left after the collapse, once, and starts no preview because
    // the current row is off screen.
    pane.clickArchiveTable();
    // Lets queued notifications arrive before toolbar is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(toolbar, (QList<QStringList>{{"dir/g.txt", "run.sh", "top.txt"}}));
    EXPECT_TRUE(previewed.isEmpty());
    // Collapsing dir drops dir/g.txt as well.
    pane.m_ctrlArchiveTable->collapse(dir);
    EXPECT_EQ(selectedPaths(), (QStringList{"run.sh", "top.txt"}));
    // Reopening puts the rows back on screen but not their old selection.
    pane.m_ctrlArchiveTable->expand(dir);
    pane.m_ctrlArchiveTable->expand(sub);
    EXPECT_EQ(selectedPaths(), (QStringList{"run.sh", "top.txt"}));
}

// What the program selects: only rows on screen. Items inside a closed folder, however far up it is,
// change neither the selection nor the current row; several rows on screen are all selected, the lowest
// current.
TEST_F(Navigation, ProgramSelectionTakesOnlyRowsOnScreen)
{
    QModelIndex dir, sub;
    ASSERT_NO_FATAL_FAILURE(showArchiveWithSubOpen(dir, sub));
    // The TreeItemPtrs stay usable across collapses, unlike the rows that show them.
    const TreeItemPtr f = pane.m_model->itemFromIndex(rowNamed("f.txt", sub));
    const TreeItemPtr g = pane.m_model->itemFromIndex(rowNamed("g.txt", dir));
    const TreeItemPtr top = pane.m_model->itemFromIndex(rowNamed("top.txt"));
    const TreeItemPtr run = pane.m_model->itemFromIndex(rowNamed("run.sh"));

    // run.sh is selected and current before any case runs.
    select(rowNamed("run.sh"));
    // dir closes while sub inside it stays expanded, so f.txt is hidden behind a closed ancestor
    // two levels up.
    pane.m_ctrlArchiveTable->collapse(dir);
    ASSERT_TRUE(pane.m_ctrlArchiveTable->isExpanded(sub)) << "sub stays open inside the closed dir";
    struct Case {
        const char* what;
        QList<TreeItemPtr> items;
        QStringList selected;
        QString current;
    };
    // The cases run in order on the same pane. In the third, run.sh and top.txt are on screen, and
    // top.txt is lower in name order, so it becomes current while f.txt is ignored.
    const Case cases[] = {
        {"inside the closed folder's open folder", {f}, {"run.sh"}, "run.sh"},
        {"inside the closed folder", {g, f}, {"run.sh"}, "run.sh"},
        {"rows on screen beside hidden ones", {top, f, run}, {"run.sh", "top.txt"}, "top.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.globalSelectTableRow(c.items);
        EXPECT_EQ(selectedPaths(), c.selected);
        const TreeItemPtr current = pane.m_model->itemFromIndex(pane.m_ctrlArchiveTable->currentIndex());
        ASSERT_TRUE(current);
        EXPECT_EQ(current->getItemData()->m_strFilePath, c.current);
    }
}

TEST_F(Navigation, ASelectedFolderStandsForItsSelectedDirectChildren)
{
    QModelIndex dir, sub;
    ASSERT_NO_FATAL_FAILURE(showArchiveWithSubOpen(dir, sub));
    // Indexes of the five rows, taken while dir and sub are both expanded.
    const std::map<QString, QModelIndex> rows = {{"dir", dir},
                                                 {"g.txt", rowNamed("g.txt", dir)},
                                                 {"sub", sub},
                                                 {"f.txt", rowNamed("f.txt", sub)},
                                                 {"top.txt", rowNamed("top.txt")}};
    struct Case {
        const char* name;
        QStringList selected;
        QStringList read;
    };
    // A selected folder covers its selected direct children but not deeper rows. In the fourth
    // case sub is read and covers f.txt, while g.txt stays because dir itself is not selected.
    const Case cases[] = {
        {"a child of a selected folder is left out", {"dir", "g.txt"}, {"dir"}},
        {"a grandchild is read", {"dir", "g.txt", "f.txt"}, {"dir", "dir/sub/f.txt"}},
        {"a child folder is left out, its own child read", {"dir", "sub", "f.txt"}, {"dir", "dir/sub/f.txt"}},
        {"the folder read last is the one whose children go", {"g.txt", "sub", "f.txt"}, {"dir/g.txt", "dir/sub"}},
        {"a file row ends the folder's reach", {"dir", "top.txt"}, {"dir", "top.txt"}},
        {"children without their folder", {"g.txt", "f.txt"}, {"dir/g.txt", "dir/sub/f.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty selection.
        pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
        for (const QString& name : c.selected)
            addToSelection(rows.at(name));
        EXPECT_EQ(selectedPaths(), c.read);
    }
    // The records are added after what the list holds already.
    QList<FileInfoPtr> selection{row("kept.txt", OperateFileType::ArchiveSubFile, 1)};
    pane.globalGetUserSelectFileInfoFromTable(selection);
    ASSERT_EQ(selection.size(), 3);
    EXPECT_EQ(selection[0]->m_strFilePath, "kept.txt");
    EXPECT_EQ(selection[2]->m_strFilePath, "dir/sub/f.txt");
}

TEST_F(Navigation, ClicksPreviewTheRowTheyAddAndTellTheToolbarEveryTime)
{
    QStringList previewed;
    // Counts the calls to clearPreview; every check expects it to stay at 0.
    int cleared = 0;
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
    pane.m_hooks.clearPreview = [&] { ++cleared; };
    recordToolbar();
    // The pane is shown so that visualRect gives real geometry and mouse events reach the
    // viewport.
    pane.show();
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
    // Clicks the centre of a row's rectangle; an invalid rectangle means the row is not laid out.
    auto clickRow = [&](const QString& name, Qt::KeyboardModifiers modifiers) {
        const QRect rect = pane.m_ctrlArchiveTable->visualRect(rowNamed(name));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, rect.center());
        // The preview follows once the selection has rested.
        ASSERT_TRUE(waitPreviewSettled(pane));
    };
    const QString note = root + "Docs/note.txt";
    const QString zip = root + "Docs/a.zip";

    clickRow("note.txt", Qt::NoModifier);
    clickRow("a.zip", Qt::ControlModifier);
    // The plain click previews note.txt, and the Ctrl-click previews the row it added, a.zip.
    EXPECT_EQ(previewed, (QStringList{note, zip}));
    // Ctrl-click on a selected row takes it out: the toolbar follows, the preview shows the row left.
    clickRow("a.zip", Qt::ControlModifier);
    EXPECT_EQ(previewed, (QStringList{note, zip, note}));
    // Three notifications, one per click; the second list has the newly added a.zip first, then
    // note.txt.
    EXPECT_EQ(toolbar, (QList<QStringList>{{note}, {zip, note}, {note}}));

    // A click below the rows empties the selection and the toolbar hears of it; nothing else happens:
    // the preview keeps what it shows, also when the button is held down a while.
    const QRect last = pane.m_ctrlArchiveTable->visualRect(rowNamed("note.txt"));
    // There must be empty space at least 20 pixels below the last row, or the press would land on
    // a row.
    ASSERT_LT(last.bottom() + 20, viewport->height());
    const QPoint below(last.center().x(), last.bottom() + 20);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, below);
    // The button is held for twice the settle delay, long enough for any pending preview to fire.
    QTest::qWait(ArchiveViewController::kPreviewSettleMs * 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, below);
    QCoreApplication::processEvents();
    ASSERT_TRUE(waitPreviewSettled(pane));
    QTest::qWait(ArchiveViewController::kPreviewSettleMs * 2);
    EXPECT_FALSE(pane.m_ctrlArchiveTable->selectionModel()->hasSelection());
    // The empty selection adds a fourth entry, an empty list at index 3; previewed keeps its three
    // paths and nothing is cleared.
    EXPECT_EQ(toolbar.size(), 4);
    EXPECT_EQ(toolbar.value(3), QStringList());
    EXPECT_EQ(previewed.size(), 3);
    EXPECT_EQ(cleared, 0);

    // The row shown is clicked again: the preview shows it still, without reading it anew.
    clickRow("note.txt", Qt::NoModifier);
    // note.txt is the row already previewed, so there is no fourth preview; the toolbar hears of
    // it as its fifth entry.
    EXPECT_EQ(previewed.size(), 3);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(toolbar.value(4), QStringList{note});
}

TEST_F(Navigation, ToolbarFollowsListingsChosenFilesAndClosing)
{
    recordToolbar();
    // A folder listing selects the item asked for when it lies directly in the folder; an item
    // elsewhere leaves nothing for the toolbar to act on; no item leaves the toolbar alone.
    struct Case {
        const char* select;
        QList<QStringList> told;
    };
    // With the item directly in Docs the toolbar gets that item; inner.txt lies in Docs/a, so an
    // empty list is sent; an empty string means no item and no notification at all.
    const Case cases[] = {
        {"Docs/note.txt", {{root + "Docs/note.txt"}}},
        {"Docs/a/inner.txt", {{}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        toolbar.clear();
        // An empty C string maps to a null QString, which is the "no item" request.
        const QString select = *c.select ? root + QString::fromLatin1(c.select) : QString();
        pane.ShowLocalDirectoryContent(root + "Docs", select);
        ASSERT_TRUE(waitLoaded(pane));
        EXPECT_EQ(toolbar, c.told);
    }

    // One chosen archive is the toolbar's selection before it is opened.
    toolbar.clear();
    const int listings = backend.listings;
    int listingsWhenTold = -1;
    // Replaces the recorder with one that also notes how many listings had run when the toolbar
    // was told.
    pane.m_hooks.selectionChanged = [&](const QList<TreeItemPtr>& items) {
        QStringList paths;
        for (const TreeItemPtr& item : items)
            paths << item->getItemData()->m_strFilePath;
        toolbar << paths;
        listingsWhenTold = backend.listings;
    };
    QSignalSpy loaded(&pane, &ArchiveViewController::contentLoaded);
    EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/a.zip"}));
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(30000));
    EXPECT_EQ(toolbar, (QList<QStringList>{{root + "Docs/a.zip"}}));
    // Equal counts mean the toolbar heard of a.zip before its listing began.
    EXPECT_EQ(listingsWhenTold, listings);

    // Closing empties the toolbar's selection only while that selection is this pane's.
    recordToolbar();
    for (const bool owns : {false, true}) {
        SCOPED_TRACE(owns);
        toolbar.clear();
        // This hook decides whether the toolbar's selection belongs to this pane: false in the
        // first pass, true in the second.
        pane.m_hooks.ownsToolbarSelection = [owns] { return owns; };
        EXPECT_TRUE(showChosenFiles(pane, {root + "Docs/note.txt"}));
        // Cleared again so that only what closing sends is compared.
        toolbar.clear();
        pane.closeContentView();
        // When the pane does not own the selection, closing sends nothing; when it does, closing
        // sends one empty list.
        EXPECT_EQ(toolbar, owns ? QList<QStringList>{{}} : QList<QStringList>{});
    }
}

TEST_F(Navigation, ViewOpensWordDocumentsAndShowsEverythingElse)
{
    RecordingOpener opener;
    // The files go in a View subfolder of the fixture root.
    const QString dir = root + "View/";
    struct Case {
        const char* name;
        QByteArray content;
        bool executable;
        bool opened;
    };
    // Only the first two rows open in their application: .doc matches in any case, but an
    // executable .doc and one starting with a #! line are shown in the quick-look window, like
    // every other kind.
    const Case cases[] = {
        {"report.doc", "\xd0\xcf\x11\xe0 word", false, true},
        {"LETTER.DOC", "word", false, true},
        {"notes.txt", "text\n", false, false},
        {"tool.doc", "word", true, false},
        {"launch.doc", "#!/bin/sh\necho hi\n", false, false},
        {"app.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", false, false},
        {"run.sh", "#!/bin/sh\necho hi\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QString::fromLatin1(c.name);
        writeFile(path, c.content);
        // ExeOwner is added to the existing permissions, so read and write stay as they were.
        if (c.executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        opener.opened.clear();
        EXPECT_TRUE(showChosenFiles(pane, {path}));
        ASSERT_EQ(selectedPaths(), QStringList{path});
        // quickLookAtMenu acts on the single selected path checked just above.
        pane.quickLookAtMenu();
        EXPECT_EQ(opener.opened, c.opened ? QStringList{path} : QStringList{});
        const bool shown = pane.quickLookWindow() && pane.quickLookWindow()->isVisible();
        EXPECT_EQ(shown, !c.opened);
        // Hidden so that the next case's visibility check starts with the window closed.
        if (shown)
            pane.quickLookWindow()->hide();
    }
}

TEST_F(Navigation, PreviewCopiesArePrivateConfinedAndResetWithTheArchive)
{
    QStringList previewed;
    bool collapsed = false;
    // collapsed is flipped between clicks to close and reopen the preview.
    pane.m_hooks.isPreviewCollapsed = [&] { return collapsed; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType, const TreeItemPtr&, bool) { previewed << p; };
    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));

    // Selects a row, clicks it and waits for the preview to settle; the two processEvents calls
    // let the queued work run.
    auto clickOn = [&](const QString& name) {
        select(rowNamed(name));
        pane.clickArchiveTable();
        ASSERT_TRUE(waitPreviewSettled(pane));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    clickOn("top.txt");
    ASSERT_EQ(previewed.size(), 1);
    // The first preview extracts top.txt once, into the temp view folder.
    EXPECT_EQ(backend.extractions, 1);
    EXPECT_TRUE(previewed.first().startsWith(g_strTempViewPath() + u'/'));
    EXPECT_TRUE(g_strTempViewPath().startsWith(globalGetTemporaryPath())) << "under the private scratch root";
    // The preview closed and opened again shows the row afresh, from the same copy.
    collapsed = true;
    // Clicked while collapsed, nothing is previewed; reopening previews again from the existing
    // copy, so extractions stay at 1 and previews reach 2.
    clickOn("top.txt");
    collapsed = false;
    clickOn("top.txt");
    EXPECT_EQ(backend.extractions, 1) << "the copy is reused";
    EXPECT_EQ(previewed.size(), 2);

    // A name that climbs out of the copy folder is never extracted or shown.
    ASSERT_TRUE(rowNamed("evil.txt").isValid());
    // evil.txt is the row stored as "../../evil.txt"; neither counter moves.
    clickOn("evil.txt");
    EXPECT_EQ(backend.extractions, 1);
    EXPECT_EQ(previewed.size(), 2);
    struct Case { const char* entry; bool ok; };
    // confinedEntryPath returns an empty string when an entry would leave the base folder. Parent
    // steps that climb out, an absolute path and an empty name are refused; "./x" and a plain sub
    // path stay inside.
    const Case cases[] = {{"a/b.txt", true}, {"../x", false}, {"a/../../x", false}, {"/etc/passwd", false},
                          {"./x", true},    {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(confinedEntryPath("/r/TempView", c.entry).isEmpty(), !c.ok) << c.entry;

    // Opening an extracted script shows it instead of running it.
    select(rowNamed("run.sh"));
    // run.sh counts as runnable, so the double click opens quick look on it instead.
    pane.doubleClickArchiveTable();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane.quickLookWindow());
    EXPECT_TRUE(pane.quickLookWindow()->isVisible());
    EXPECT_EQ(pane.quickLookWindow()->nameText(), "run.sh");

    // Another archive: the copies of the first one are gone and entries are extracted again.
    pane.autoJudgeShowContent(root, "Docs/b.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    // Switching archives empties both the temp root in the content info and the temp view folder
    // itself.
    EXPECT_TRUE(pane.m_sViewContentInfo.strTempViewRootPath.isEmpty());
    EXPECT_TRUE(QDir(g_strTempViewPath()).isEmpty());
    clickOn("top.txt");
    // top.txt of b.zip is extracted anew instead of being taken from a copy made for a.zip.
    EXPECT_EQ(backend.extractions, 3);
}

TEST(PathControl, ItemsAreThePrefixesOfTheValue)
{
    PathControl control;
    // The value is split on "/" into one item per segment; the button text doubles "&" so that Qt
    // draws it literally.
    control.setStringValue("R&D/a.zip/dir");
    ASSERT_EQ(control.itemCount(), 3);
    // "&" in a name is shown as it stands, never as a keyboard mnemonic.
    EXPECT_EQ(control.itemTitle(0), "R&D");
    EXPECT_EQ(control.itemButton(0)->text(), "R&&D");
    control.setStringValue("Docs/a.zip/dir");
    ASSERT_EQ(control.itemCount(), 3);
    EXPECT_EQ(control.itemTitle(1), "a.zip");
    EXPECT_EQ(control.itemLocation(0), "Docs");
    EXPECT_EQ(control.itemLocation(2), "Docs/a.zip/dir");
    QSignalSpy spy(&control, &PathControl::itemClicked);
    // Clicking button 1 emits itemClicked with the location as its second argument, here the
    // two-segment prefix.
    control.itemButton(1)->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(1).toString(), "Docs/a.zip");
    // An empty value removes every item.
    control.setStringValue({});
    EXPECT_EQ(control.itemCount(), 0);
}

// A click whose handler moves the bar elsewhere, as the pane's does: the toolkit still reads the clicked
// button after the handler returns, so the bar's new value must not take it away under the click.
TEST(PathControl, AClickThatRewritesTheBarLeavesTheClickedButtonToTheToolkit)
{
    PathControl control;
    control.resize(400, 30);
    control.show();
    control.setStringValue("Docs/a.zip/dir");
    QPointer<QToolButton> clicked = control.itemButton(1);
    bool aliveAfterHandler = false;
    // The handler rewrites the value from inside the click, as the pane's own handler does.
    QObject::connect(&control, &PathControl::itemClicked, &control, [&](int, const QString& location) {
        control.setStringValue(location);
        aliveAfterHandler = !clicked.isNull();
    });
    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_TRUE(aliveAfterHandler);
    EXPECT_EQ(control.stringValue(), "Docs/a.zip");
    ASSERT_EQ(control.itemCount(), 2);
    // The bar rebuilt its buttons, so item 1 is a new object.
    EXPECT_NE(control.itemButton(1), clicked.data());
    // Out of sight, and gone once the event loop is back.
    EXPECT_TRUE(!clicked || clicked->isHidden());
    // Delivering the pending DeferredDelete events destroys the old button, which the QPointer
    // then reports as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());
    QSignalSpy spy(&control, &PathControl::itemClicked);
    // The rebuilt bar still works: item 0 emits "Docs".
    QTest::mouseClick(control.itemButton(0), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(1).toString(), "Docs");
}

TEST(PromptView, GeometryOfTheDefaultPlaceholder)
{
    // Pins the default size and child geometry of the empty-pane placeholder.
    PromptView view;
    EXPECT_EQ(view.size(), QSize(210, 220));
    EXPECT_EQ(view.m_ctrButton->geometry(), QRect(93, 98, 24, 24));
    EXPECT_EQ(view.m_ctrlPromptInfoLabel->geometry(), QRect(0, 184, 210, 36));
    EXPECT_EQ(view.frameRect(), QRectF(15, 41, 180, 138));
    EXPECT_EQ(view.m_ctrButton->toolTip(), localizedString("msg.mainAddPrompt"));
    EXPECT_TRUE(view.m_ctrButton->text().isEmpty());
    // The add button shows only an icon, with the localized prompt as its tooltip.
    EXPECT_FALSE(view.m_ctrButton->icon().isNull()) << "an add image, from the theme or drawn";
}

TEST(HostileArchive, TraversalNamesDeepChainsAndHugeFoldersLoadWithoutFreezing)
{
    const QString root = scratch("hostile") + u'/';
    writeFile(root + "evil.zip", "zip");
    FakeBackend backend;
    // The fake archive mixes traversal names with a 10000-deep chain of folders named c, c/c,
    // c/c/c and so on, and a folder holding 100000 files.
    backend.builders[root + "evil.zip"] = [](ZipTree& t) {
        EntryTreeBuilder b(t);
        for (const char* name : {"../../etc/passwd", "/abs/path", "a/./b", "..", "dir/../../x"})
            b.add(QString::fromLatin1(name), 1);
        TreeItemPtr at = t.getRootItem();
        QString path;
        for (int i = 0; i < 10000; ++i) {
            // Each level's path is the previous one plus "/c", matching the way entries store
            // whole paths.
            path += path.isEmpty() ? QStringLiteral("c") : QStringLiteral("/c");
            at = addChildItem(at, row(path, OperateFileType::ArchiveSubDir));
        }
        TreeItemPtr big = addChildItem(t.getRootItem(), row("big", OperateFileType::ArchiveSubDir));
        for (int i = 0; i < 100000; ++i)
            addChildItem(big, row(QStringLiteral("big/f%1.txt").arg(99999 - i), OperateFileType::ArchiveSubFile, i));
    };
    ArchiveViewController pane;
    pane.resize(800, 600);
    pane.show();

    // The GUI thread keeps turning while the listing runs.
    int ticks = 0;
    // Ticks are counted only while the event loop runs, which spy.wait keeps doing while the
    // listing is under way.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    QSignalSpy spy(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "evil.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    // spy.wait needs the signal to arrive after the call has returned, so the listing must finish
    // asynchronously; the signal's first argument reports success.
    ASSERT_TRUE(spy.wait(120000));
    EXPECT_TRUE(spy.first().at(0).toBool());
    EXPECT_GT(ticks, 0);

    // The big folder is sorted by name and can be shown and sorted again.
    const TreeItemPtr big = findChildTreeItem(pane.m_sTableTree->getRootItem(), "big");
    ASSERT_TRUE(big);
    // The children were inserted in reverse order, so these checks show they were sorted. f2.txt
    // at position 2 means numbers inside names compare by value, since plain character order would
    // put f10.txt there.
    EXPECT_EQ(big->getChildItem(0)->getItemData()->m_strFilePath, "big/f0.txt");
    EXPECT_EQ(big->getChildItem(2)->getItemData()->m_strFilePath, "big/f2.txt");
    pane.showCurrentArchiveItemContent(big);
    EXPECT_EQ(pane.m_model->rowCount(), 100000);
    // Column 2 is the size column, as the header test's steps show; descending order puts size
    // 99999, which is f0.txt, first.
    pane.m_model->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(pane.m_model->data(pane.m_model->index(0, 0)).toString(), "f0.txt") << "largest first";
    QCoreApplication::processEvents();

    // Walk down the chain a few levels in the outline and jump to its far end and back up.
    pane.showCurrentArchiveItemContent(pane.m_sTableTree->getRootItem());
    TreeItemPtr deepest = findChildTreeItem(pane.m_sTableTree->getRootItem(), "c");
    ASSERT_TRUE(deepest);
    // Follows first children down to the end of the chain.
    while (deepest->getChildItemCount() > 0)
        deepest = deepest->getChildItem(0);
    const QModelIndex deepIndex = pane.m_model->indexForItem(deepest);
    EXPECT_TRUE(deepIndex.isValid());
    // The deepest item has a valid index with a valid parent, so the model maps all 10000 levels.
    EXPECT_TRUE(pane.m_model->parent(deepIndex).isValid());
    // Showing the parent of the deepest item leaves one row, the deepest item itself.
    pane.m_sCurShowTreeItem = deepest->getParentItem();
    pane.m_model->setShowItem(deepest->getParentItem());
    EXPECT_EQ(pane.m_model->rowCount(), 1);

    // Traversal names are rows like any other, and no copy path can be made from them.
    for (const char* name : {"../../etc/passwd", "/abs/path", "dir/../../x"})
        EXPECT_TRUE(confinedEntryPath(g_strTempViewPath(), QString::fromLatin1(name)).isEmpty()) << name;
}

TEST_F(Navigation, ChosenFilesBecomeTheListAndTheRootAloneIsRefused)
{
    pane.show();
    // "/" alone is refused with an alert, and the pane stays empty.
    pane.didChooseFiles({QStringLiteral("/")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane.m_ctrlPromptView->isHidden()) << "the pane stays empty";
    QMessageBox* alert = visibleAlert(pane);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alertText(*alert), localizedString("msg.promptRootDir"));
    alert->close();

    pane.didChooseFiles({root + "Docs/note.txt", root + "Docs/a"});
    // Right after the call the placeholder is still visible; the list appears later, so the test
    // waits up to 30 seconds for two rows with loading finished.
    EXPECT_TRUE(pane.m_ctrlPromptView->isVisible()) << "the list is shown after the panel has gone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.m_model->rowCount() == 2 && !pane.isLoading(); }, 30000));
    EXPECT_EQ(value(), "Untitled");
    EXPECT_EQ(pane.m_model->rowCount(), 2);
}

TEST_F(Navigation, HeaderClicksSortTheWholeArchiveAndNeedALocation)
{
    // No location: the click changes nothing, not even the pane's order.
    pane.m_model->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(pane.m_iSortBy, SortBy::name);
    EXPECT_EQ(pane.m_iSortWay, SortWay::ascend);

    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    open("dir", false);
    // Column 0 descending: inside dir, sub sorts before g.txt.
    pane.m_model->sort(0, Qt::DescendingOrder);
    EXPECT_EQ(pane.m_iSortBy, SortBy::name);
    EXPECT_EQ(pane.m_iSortWay, SortWay::descend);
    EXPECT_EQ(pane.m_model->data(pane.m_model->index(0, 0)).toString(), "sub");
    // Column 4 has no sort key, so the direction stays descending.
    pane.m_model->sort(4, Qt::AscendingOrder);
    EXPECT_EQ(pane.m_iSortWay, SortWay::descend) << "the comment column does not sort";
    // Going up lists the archive's top level in the order set inside dir, because the sort applies
    // to the whole archive.
    goUp(false);
    QStringList top;
    for (int r = 0; r < pane.m_model->rowCount(); ++r)
        top << pane.m_model->data(pane.m_model->index(r, 0)).toString();
    EXPECT_EQ(top, (QStringList{"top.txt", "run.sh", "evil.txt", "dir"})) << "the parent is already in the new order";
}

TEST_F(Navigation, TheSortIndicatorShowsTheOrderInEffect)
{
    {
        // A separate pane, untouched by SetUp's name sort, shows the default indicator on column
        // 3.
        ArchiveViewController fresh;
        EXPECT_EQ(fresh.m_ctrlArchiveTable->header()->sortIndicatorSection(), 3) << "a new pane sorts by kind";
        EXPECT_EQ(fresh.m_ctrlArchiveTable->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    QHeaderView* header = pane.m_ctrlArchiveTable->header();
    // Clicks 10 pixels into the column's header section, at half its height.
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    };
    struct Step { const char* what; int column; SortBy by; SortWay way; };
    // Each step clicks, then compares the pane's order with the header's indicator, mapped back
    // through tableSortKeyForColumn and sortByForKey.
    const auto check = [&](const Step& s) {
        SCOPED_TRACE(s.what);
        clickHeader(s.column);
        EXPECT_EQ(pane.m_iSortBy, s.by);
        EXPECT_EQ(pane.m_iSortWay, s.way);
        const auto key = tableSortKeyForColumn(header->sortIndicatorSection());
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(sortByForKey(*key), s.by);
        EXPECT_EQ(header->sortIndicatorOrder(), s.way == SortWay::ascend ? Qt::AscendingOrder : Qt::DescendingOrder);
    };
    pane.resize(800, 600);
    pane.show();

    // Nothing shown: the click is ignored and the indicator stays on the pane's order.
    check({"nothing shown", 2, SortBy::name, SortWay::ascend});

    pane.autoJudgeShowContent(root, "Docs/a.zip", OperateFileType::LocalArchiveFile, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    ASSERT_TRUE(header->isVisible());
    // A second click on the same column flips the direction, and a new column starts ascending;
    // column 4 changes nothing and keeps what the previous step left.
    const Step steps[] = {
        {"size", 2, SortBy::size, SortWay::ascend},
        {"size again", 2, SortBy::size, SortWay::descend},
        {"comment: no sort key", 4, SortBy::size, SortWay::descend},
        {"name", 0, SortBy::name, SortWay::ascend},
        {"comment again", 4, SortBy::name, SortWay::ascend},
        {"name again", 0, SortBy::name, SortWay::descend},
    };
    for (const Step& s : steps)
        check(s);
}

TEST_F(Navigation, SpaceShowsTheQuickPreviewWindowWithIconKindAndSize)
{
    pane.show();
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    select(rowNamed("note.txt"));
    pane.m_ctrlArchiveTable->setFocus();
    // Space with a row selected opens quick look; its name, kind and size come from the selected
    // file.
    QTest::keyClick(pane.m_ctrlArchiveTable, Qt::Key_Space);
    ASSERT_TRUE(pane.quickLookWindow());
    EXPECT_TRUE(pane.quickLookWindow()->isVisible());
    EXPECT_EQ(pane.quickLookWindow()->nameText(), "note.txt");
    EXPECT_EQ(pane.quickLookWindow()->kindText(), globalGetTypeDescription(root + "Docs/note.txt"));
    EXPECT_EQ(pane.quickLookWindow()->sizeText(), globalConvertSize(1));
    QTest::keyClick(pane.m_ctrlArchiveTable, Qt::Key_Space);
    EXPECT_FALSE(pane.quickLookWindow()->isVisible()) << "space again closes it";
}

TEST(RunnableFiles, ProgramsScriptsAndDesktopEntriesAreShownNotOpened)
{
    const QString dir = scratch("runnable") + u'/';
    struct Case { const char* name; QByteArray content; bool executable; bool runnable; };
    // A #! first line, a desktop entry, the owner exec bit, or a .py file that has neither counts
    // as runnable; plain text and the binary content of photo.png do not.
    const Case cases[] = {
        {"notes.txt", "just text\n", false, false},
        {"photo.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), false, false},
        {"run.sh", "#!/bin/sh\necho hi\n", false, true},
        {"no-extension-script", "#!/bin/sh\necho hi\n", false, true},
        {"app.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", false, true},
        {"tool", "binary", true, true},
        {"prog.py", "print('hi')\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + QString::fromLatin1(c.name);
        writeFile(path, c.content);
        // ExeOwner is added to the existing permissions, leaving the rest as they are.
        if (c.executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        EXPECT_EQ(isRunnableFile(path), c.runnable);
    }
}

TEST_F(Navigation, ADoubleClickThatOpensAFolderSelectsNothingInIt)
{
    pane.show();
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    open("a.zip", true);
    // dir is a folder of a.zip, now that its listing has loaded.
    const QModelIndex dir = rowNamed("dir");
    ASSERT_TRUE(dir.isValid());
    QWidget* viewport = pane.m_ctrlArchiveTable->viewport();
    const QPoint at = pane.m_ctrlArchiveTable->visualRect(dir).center();
    // What the window system sends for a double click: press, release, press, double click, release.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    // The double-click event is built and sent directly, between the second press and the last
    // release, in the order given above.
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &twice);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(value(), "Docs/a.zip/dir");
    EXPECT_TRUE(pane.m_ctrlArchiveTable->selectionModel()->selectedRows().isEmpty())
        << "the second press of the double click is not replayed on the folder opened";
}

namespace {

// The visible line of the pane that says a folder cannot be read; empty when none shows.
QString folderNotice(const ArchiveViewController& pane)
{
    // Looks through every QLabel child of the pane, nested ones included, for one that is visible
    // within the pane and carries the phrase.
    for (const QLabel* label : pane.findChildren<QLabel*>())
        if (label->isVisibleTo(&pane) && label->text().contains(QStringLiteral("cannot be read")))
            return label->text();
    return {};
}

}  // namespace

TEST_F(Navigation, AFolderThatCannotBeReadSaysSoAndRefreshReadsTheShownFolderAgain)
{
    pane.show();
    pane.showArchiveTable(ContentSources::workspace);
    // The folder does not exist, so the listing comes back with no rows and a notice naming the
    // folder and the ENOENT text.
    pane.ShowLocalDirectoryContent(root + "missing");
    ASSERT_TRUE(waitLoaded(pane));
    EXPECT_EQ(pane.m_model->rowCount(), 0);
    const QString notice = folderNotice(pane);
    EXPECT_TRUE(notice.contains("missing")) << notice.toStdString();
    // strerror gives the platform's message for ENOENT, decoded with the local 8-bit codec.
    EXPECT_TRUE(notice.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << notice.toStdString();

    // A folder that reads clears the line.
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    ASSERT_TRUE(waitLoaded(pane));
    EXPECT_TRUE(folderNotice(pane).isEmpty());
    const TreeItemPtr note = pane.m_model->itemFromIndex(rowNamed("note.txt"));
    ASSERT_TRUE(note);

    // The workspace opening the folder shown already changes nothing: it is not read again.
    writeFile(root + "Docs/new.txt");
    QSignalSpy loads(&pane, &ArchiveViewController::contentLoaded);
    pane.autoJudgeShowContent(root, "Docs", OperateFileType::LocalDirectory, ContentSources::workspace);
    // 300 ms gives any listing that did start time to report.
    QTest::qWait(300);
    EXPECT_EQ(loads.count(), 0);
    EXPECT_FALSE(pane.isLoading());
    EXPECT_FALSE(rowNamed("new.txt").isValid());
    // The same item pointer means the model was not rebuilt.
    EXPECT_EQ(pane.m_model->itemFromIndex(rowNamed("note.txt")), note);

    // Refresh with no row chosen reads it again.
    pane.m_ctrlArchiveTable->selectionModel()->clearSelection();
    // With no row chosen, refresh applies to the folder shown and reads it again.
    pane.refreshAtMenu();
    ASSERT_TRUE(waitLoaded(pane));
    EXPECT_TRUE(rowNamed("new.txt").isValid());
}
