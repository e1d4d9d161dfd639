// What the window acts on follows the rows on screen: rows the pane selects by itself, renames from
// every road, the workspace from the keyboard, a folder collapsed over selected rows, and a collapsed
// side pane dragged open again.

#include "window_fixture.h"

#include "browser/result_rows.h"
#include "itemviews/name_editing.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "preview/archive_preview_job.h"
#include "preview/archive_preview_table.h"
#include "preview/viewer_area.h"
#include "services/standard_folders.h"
#include "shell/split_view.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_status_bar.h"
#include "support/hold_until_cancelled.h"
#include "workspace/workspace_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolButton>

namespace {

using window_test::WindowTest;
using WindowSelectionTest = WindowTest;

// The workspace's rows below its folder, by name (the folder is expanded first).
QModelIndex workspaceRow(WindowTest& t, const QString& name)
{
    QTreeView* places = t.workspace->m_ctrlWorkspaceTable;
    const QModelIndex top = places->model()->index(0, 0);
    places->expand(top);
    for (int r = 0; r < places->model()->rowCount(top); ++r)
        if (places->model()->index(r, 0, top).data().toString() == name)
            return places->model()->index(r, 0, top);
    return {};
}

void clickWorkspaceRow(WindowTest& t, const QModelIndex& index)
{
    QTreeView* places = t.workspace->m_ctrlWorkspaceTable;
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualRect(index).center());
}

// A tar archive under the given name, written with Python's tarfile.
bool writeTar(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import io, sys, tarfile\n"
                                 "with tarfile.open(sys.argv[1], 'w', format=tarfile.USTAR_FORMAT) as t:\n"
                                 "    data = b'inside'\n"
                                 "    info = tarfile.TarInfo('inside.txt'); info.size = len(data)\n"
                                 "    t.addfile(info, io.BytesIO(data))\n"),
                  path});
    return python.waitForFinished(60000) && python.exitCode() == 0;
}

// The Test report's offer to give the file its format's extension, taken up once the test is over.
void acceptTestOffer(WindowTest& t, const QString& name)
{
    QAbstractButton* offer = nullptr;
    ASSERT_TRUE(WindowTest::waitUntil(
        [&] {
            for (QMessageBox* box : t.window.findChildren<QMessageBox*>())
                if (box->isVisible() && box->text() == name && box->buttons().size() == 2)
                    offer = box->buttons().last();
            return offer != nullptr && !ZipManager::share().isWork();
        },
        60000));
    offer->click();
}

// Rows the pane selects by itself reach the toolbar as a click does, while the workspace's row was what
// the toolbar acted on and the focus stayed there: a new folder, and the archive a compress of that
// workspace row makes beside it. So does a row that a rename turned into an archive.
TEST_F(WindowSelectionTest, ToolbarFollowsRowsThePaneSelects)
{
    ArchiveResultRows resultRows(archive);
    setResultPane(&resultRows);
    const GlobalConfig saved = _G_;
    _G_.sCompressConfig.iSaveWay = SaveWay::sameToSource;
    _G_.sCompressConfig.iFormat = CompressFormat::zip;
    _G_.sCompressConfig.bShowInFinder = false;
    const auto button = [&](MainToolbarPos pos) { return window.toolbarButton(pos)->isEnabled(); };
    struct Case {
        const char* name;
        std::function<void()> act;
        QString selected;  // the row the pane selects, which the toolbar then acts on
        bool archive;      // an archive: Extract and Test on, Compress off; else the other way round
    };
    const Case cases[] = {
        {"a new folder",
         [&] {
             archive->m_ctrlArchiveTable->selectionModel()->clearSelection();
             archive->createNewFloderAtMenu();
             ASSERT_TRUE(archive->m_ctrlArchiveTable->nameEditor());
         },
         path("new folder"), false},
        {"the archive of a compress",
         [&] {
             globalCompressAsDefault({path("sub")});
             ASSERT_TRUE(waitUntil([&] { return !ZipManager::share().isWork() && row("sub.zip").isValid(); }, 60000));
         },
         path("sub.zip"), true},
    };
    QTreeView* places = workspace->m_ctrlWorkspaceTable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive pane shows the workspace folder; the workspace's "sub" is what the toolbar acts on.
        ASSERT_TRUE(showFolder());
        ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "sub").isValid(); }));
        places->setFocus();
        places->selectionModel()->clearSelection();
        places->selectionModel()->setCurrentIndex(workspaceRow(*this, "sub"),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ASSERT_TRUE(waitUntil([&] { return g_sCurSelectTableInfo.sViewController == workspace && button(MainToolbarPos::compress); }));
        c.act();
        ASSERT_TRUE(waitUntil([&] { return g_sCurSelectTableInfo.sViewController == archive; }));
        ASSERT_EQ(g_sCurSelectTableInfo.sSelectItems.value_or(QList<TreeItemPtr>{}).size(), 1);
        EXPECT_EQ(g_sCurSelectTableInfo.sSelectItems->first()->getItemData()->m_strFilePath, c.selected);
        EXPECT_EQ(archive->selectedFilePaths(), QStringList{c.selected});
        EXPECT_EQ(button(MainToolbarPos::compress), !c.archive);
        EXPECT_EQ(button(MainToolbarPos::uncompress), c.archive);
        EXPECT_EQ(button(MainToolbarPos::test), c.archive);
        if (QLineEdit* editor = archive->m_ctrlArchiveTable->nameEditor())
            QTest::keyClick(editor, Qt::Key_Escape);
    }
    _G_ = saved;
    setResultPane(nullptr);

    // A zip under another name, as the Test action renames it.
    ASSERT_TRUE(QFile::copy(path("entries.zip"), path("x.dat")));
    ASSERT_TRUE(showFolder());
    select({"x.dat"});
    archive->clickArchiveTable();
    ASSERT_TRUE(waitUntil([&] { return window.toolbarButton(MainToolbarPos::compress)->isEnabled(); }));
    EXPECT_FALSE(window.toolbarButton(MainToolbarPos::uncompress)->isEnabled());
    ASSERT_TRUE(globalEditTableItemText(archive->m_ctrlArchiveTable, archive->m_model->itemFromIndex(row("x.dat")),
                                        QStringLiteral("x.zip")));
    ASSERT_TRUE(waitUntil([&] { return window.toolbarButton(MainToolbarPos::uncompress)->isEnabled(); }));
    EXPECT_FALSE(window.toolbarButton(MainToolbarPos::compress)->isEnabled());
}

// A workspace row that changes name is what the toolbar acts on as it is now, whichever road renamed it,
// and the row keeps naming its file: typed in the row, or given by the Test action's offer. A rename in
// one pane is followed by the other: its row of the file, the archive it shows, and the toolbar.
TEST_F(WindowSelectionTest, WorkspaceRowsAndTheToolbarFollowRenames)
{
    ASSERT_TRUE(writeTar(path("disguised.zip")));
    const auto button = [&](MainToolbarPos pos) { return window.toolbarButton(pos)->isEnabled(); };
    ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "entries.zip").isValid(); }));
    ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "disguised.zip").isValid(); }));

    // Chosen with a click: Extract and Test act on the archive; renamed to a text name, Compress does.
    clickWorkspaceRow(*this, workspaceRow(*this, "entries.zip"));
    ASSERT_TRUE(waitUntil([&] { return g_sCurSelectTableInfo.sViewController == workspace && button(MainToolbarPos::uncompress); }));
    EXPECT_FALSE(button(MainToolbarPos::compress));
    // Typed in the row's name cell, as F2 opens it.
    workspace->renameWorkspace();
    QLineEdit* editor = workspace->m_ctrlWorkspaceTable->nameEditor();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("entries.txt"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("entries.txt")); }));
    ASSERT_TRUE(waitUntil([&] { return button(MainToolbarPos::compress); }));
    EXPECT_FALSE(button(MainToolbarPos::uncompress));

    // The disguised archive chosen and tested; the report's offer gives it its format's extension.
    clickWorkspaceRow(*this, workspaceRow(*this, "disguised.zip"));
    ASSERT_TRUE(waitUntil([&] { return !archive->isLoading() && !ZipManager::share().isWork(); }, 60000));
    installToolbarLaunchers();
    toolbarLaunchers().testArchive(&window, path("disguised.zip"));
    acceptTestOffer(*this, "disguised.zip");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("disguised.tar")); }));
    const QModelIndex renamed = workspaceRow(*this, "disguised.tar");
    ASSERT_TRUE(renamed.isValid());
    EXPECT_EQ(workspace->m_model->itemFromIndex(renamed)->getItemData()->m_strFilePath, path("disguised.tar"));
    // A click shows it, with no question about a missing item.
    clickWorkspaceRow(*this, renamed);
    QCoreApplication::processEvents();
    EXPECT_EQ(workspace->missingItemPrompt(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return button(MainToolbarPos::uncompress); }));

    // Renamed in the workspace while the archive pane shows it: the pane's content closes, without
    // opening the archive under its new name.
    ASSERT_TRUE(waitUntil([&] { return !archive->isLoading() && archive->getCurrentArchiveFilePath() == path("disguised.tar"); }, 60000));
    const QModelIndex shownRow = workspaceRow(*this, "disguised.tar");
    workspace->textBeginEditing(workspace->m_ctrlWorkspaceTable, shownRow);
    workspace->textEndEditing(workspace->m_ctrlWorkspaceTable, shownRow, QStringLiteral("shown.tar"));
    ASSERT_TRUE(QFile::exists(path("shown.tar")));
    EXPECT_FALSE(archive->isLoading());
    EXPECT_FALSE(archive->getLocalPathInPathControl().has_value());
    EXPECT_TRUE(archive->m_ctrlArchiveTable->isHidden());
    EXPECT_TRUE(workspaceRow(*this, "shown.tar").isValid());

    // The name cell's road in either pane while the toolbar acts on the file's row in the other: that row
    // follows the new name, and so does what the toolbar offers for it. The Test action's rename of a
    // file the workspace did not list (a zip named "x.txt") reaches the workspace too: it lists "x.zip".
    enum class Renamer { archiveCell, workspaceCell, test };
    struct Road {
        const char* name;
        Renamer by;
        QString from;
        QString to;
        bool archiveAfter;
    };
    const Road roads[] = {
        {"renamed in the archive pane", Renamer::archiveCell, "entries.txt", "entries.zip", true},
        {"renamed in the workspace", Renamer::workspaceCell, "entries.zip", "entries.txt", false},
        {"given its format's extension by Test in the archive pane", Renamer::test, "x.txt", "x.zip", true},
    };
    ASSERT_TRUE(window_test::writeZip(path("x.txt"), {QStringLiteral("inside.txt")}));
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_TRUE(showFolder());
        const bool listed = road.by != Renamer::test;
        ASSERT_TRUE(waitUntil([&] { return row(road.from).isValid() && workspaceRow(*this, road.from).isValid() == listed; }));
        // Test acts on what the toolbar acts on: the archive pane's row.
        ZipOutlineView* other = road.by == Renamer::archiveCell ? workspace->m_ctrlWorkspaceTable : archive->m_ctrlArchiveTable;
        if (road.by == Renamer::archiveCell) {
            other->setFocus();
            other->selectionModel()->setCurrentIndex(workspaceRow(*this, road.from),
                                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            select({road.from});
            archive->clickArchiveTable();
        }
        ASSERT_TRUE(waitUntil([&] {
            return g_sCurSelectTableInfo.sOutlineView == other && button(MainToolbarPos::uncompress) != road.archiveAfter;
        }));
        if (road.by == Renamer::test) {
            toolbarLaunchers().testArchive(&window, path(road.from));
            acceptTestOffer(*this, road.from);
        } else {
            // The cell as F2 opens it, ended with the new name.
            const bool inArchivePane = road.by == Renamer::archiveCell;
            ZipOutlineView* renaming = inArchivePane ? archive->m_ctrlArchiveTable : workspace->m_ctrlWorkspaceTable;
            ZipOutlineViewDelegate* pane = inArchivePane ? static_cast<ZipOutlineViewDelegate*>(archive)
                                                         : static_cast<ZipOutlineViewDelegate*>(workspace);
            const QModelIndex cell = inArchivePane ? row(road.from) : workspaceRow(*this, road.from);
            pane->textBeginEditing(renaming, cell);
            pane->textEndEditing(renaming, cell, road.to);
        }
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(path(road.to)); }));

        // Without a refresh (a folder the workspace did not list it in is read again off the GUI thread).
        ASSERT_TRUE(waitUntil([&] { return row(road.to).isValid() && workspaceRow(*this, road.to).isValid(); }));
        EXPECT_FALSE(row(road.from).isValid());
        EXPECT_FALSE(workspaceRow(*this, road.from).isValid());
        EXPECT_EQ(archive->m_model->itemFromIndex(row(road.to))->getItemData()->m_strFilePath, path(road.to));
        const TreeItemPtr place = workspace->m_model->itemFromIndex(workspaceRow(*this, road.to));
        EXPECT_EQ(place->getItemData()->m_strFilePath, path(road.to));
        // What a click on the workspace's row asks first: the file is there, with no question.
        EXPECT_TRUE(workspace->checkFileExist(place));
        EXPECT_EQ(workspace->missingItemPrompt(), nullptr);
        ASSERT_TRUE(waitUntil([&] {
            return button(MainToolbarPos::uncompress) == road.archiveAfter && button(MainToolbarPos::compress) != road.archiveAfter;
        }));
        EXPECT_EQ(g_sCurSelectTableInfo.sOutlineView, other);
    }
}

// The Test action's rename of a file in a folder that the workspace shows expanded below its folder
// reaches that folder's rows as the panes' own renames do: "x.zip" is listed there in place, the folder
// still expanded and its other rows the same, without a refresh.
TEST_F(WindowSelectionTest, TestsRenameReachesAFolderTheWorkspaceShowsExpanded)
{
    ASSERT_TRUE(window_test::writeZip(path("sub/keep.zip"), {QStringLiteral("k.txt")}));
    ASSERT_TRUE(window_test::writeZip(path("sub/x.txt"), {QStringLiteral("inside.txt")}));
    QTreeView* places = workspace->m_ctrlWorkspaceTable;
    ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "sub").isValid(); }));
    const QPersistentModelIndex sub = workspaceRow(*this, "sub");
    places->expand(sub);
    const auto namesBelowSub = [&] {
        QStringList names;
        for (int r = 0; r < places->model()->rowCount(sub); ++r)
            names << places->model()->index(r, 0, sub).data().toString();
        return names;
    };
    ASSERT_TRUE(waitUntil([&] { return namesBelowSub() == QStringList{"keep.zip"}; }));
    const TreeItemPtr kept = workspace->m_model->itemFromIndex(places->model()->index(0, 0, sub));

    ASSERT_TRUE(showFolder(QStringLiteral("sub")));
    select({QStringLiteral("x.txt")});
    archive->clickArchiveTable();
    installToolbarLaunchers();
    toolbarLaunchers().testArchive(&window, path("sub/x.txt"));
    acceptTestOffer(*this, "x.txt");
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path("sub/x.zip")); }));

    ASSERT_TRUE(waitUntil([&] { return namesBelowSub() == (QStringList{"keep.zip", "x.zip"}); }))
        << namesBelowSub().join(u',').toStdString();
    EXPECT_TRUE(places->isExpanded(sub));
    EXPECT_EQ(workspace->m_model->itemFromIndex(places->model()->index(0, 0, sub)), kept);
    EXPECT_EQ(workspace->m_model->itemFromIndex(places->model()->index(1, 0, sub))->getItemData()->m_strFilePath,
              path("sub/x.zip"));
    EXPECT_TRUE(row("x.zip").isValid());
    EXPECT_FALSE(row("x.txt").isValid());

    // A file the folder's rows list already (a tar named "disguised.zip") keeps its row, renamed in place.
    ASSERT_TRUE(writeTar(path("sub/disguised.zip")));
    ASSERT_TRUE(showFolder(QStringLiteral("sub")));
    workspace->m_model->readAgain(sub);
    ASSERT_TRUE(waitUntil([&] { return namesBelowSub() == (QStringList{"disguised.zip", "keep.zip", "x.zip"}); }));
    const TreeItemPtr disguised = workspace->m_model->itemFromIndex(places->model()->index(0, 0, sub));
    select({QStringLiteral("disguised.zip")});
    archive->clickArchiveTable();
    toolbarLaunchers().testArchive(&window, path("sub/disguised.zip"));
    acceptTestOffer(*this, "disguised.zip");
    ASSERT_TRUE(waitUntil([&] { return namesBelowSub() == (QStringList{"disguised.tar", "keep.zip", "x.zip"}); }))
        << namesBelowSub().join(u',').toStdString();
    EXPECT_EQ(workspace->m_model->itemFromIndex(places->model()->index(0, 0, sub)), disguised);
    EXPECT_EQ(disguised->getItemData()->m_strFilePath, path("sub/disguised.tar"));
}

// The workspace from the keyboard: keys that move its selection show the row it rests on in the archive
// pane, as a click does, and so does Return; a selection made without keys shows nothing by itself.
TEST_F(WindowSelectionTest, TheWorkspaceFromTheKeyboard)
{
    QTreeView* places = workspace->m_ctrlWorkspaceTable;
    const QModelIndex top = places->model()->index(0, 0);
    ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "sub").isValid() && workspaceRow(*this, "entries.zip").isValid(); }));
    const auto shown = [&] { return archive->getLocalPathInPathControl().value_or(QString()); };
    const auto shows = [&](const QString& shownPath) {
        return waitUntil([&] { return !archive->isLoading() && shown() == shownPath; }, 60000);
    };
    // A selection made without keys: once the keys' settling time has passed, the archive pane still
    // shows what it showed.
    const auto selectWithoutKeys = [&] {
        EXPECT_TRUE(waitUntil([&] { return !archive->isLoading(); }, 60000));
        const QString before = shown();
        places->selectionModel()->setCurrentIndex(top, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::qWait(3 * WorkspaceViewController::kKeyMoveSettleMs);
        EXPECT_FALSE(archive->isLoading());
        EXPECT_EQ(shown(), before);
    };
    places->setFocus();
    selectWithoutKeys();
    struct Step {
        const char* name;
        std::function<void()> keys;
        QString shown;
    };
    const Step steps[] = {
        {"down to the folder's first row", [&] { QTest::keyClick(places, Qt::Key_Down); }, path("sub")},
        {"a name's first letter", [&] { QTest::keyClick(places, Qt::Key_E); }, path("entries.zip")},
        {"up again", [&] { QTest::keyClick(places, Qt::Key_Up); }, path("sub")},
        {"return on a row chosen without keys",
         [&] {
             selectWithoutKeys();
             QTest::keyClick(places, Qt::Key_Return);
         },
         folder},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.keys();
        EXPECT_TRUE(shows(step.shown)) << archive->getLocalPathInPathControl().value_or(QString()).toStdString();
        EXPECT_EQ(places->currentIndex().data().toString(), QFileInfo(step.shown).fileName());
    }
}

// Collapsing a folder with its arrow deselects the rows it hides, in either pane: what the toolbar acts
// on, what the preview shows and what the status bar counts follow the selection that is left.
TEST_F(WindowSelectionTest, CollapsingAFolderDeselectsTheRowsItHides)
{
    const auto button = [&](MainToolbarPos pos) { return window.toolbarButton(pos)->isEnabled(); };
    const auto statusText = [&] { return window.statusLine()->selectionLabel()->text(); };
    // A click on the folder's arrow, as the user collapses it.
    const auto clickArrow = [](QTreeView* outline, const QModelIndex& folder) {
        ASSERT_TRUE(outline->isExpanded(folder));
        const QRect cell = outline->visualRect(folder);
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() - outline->indentation() / 2, cell.center().y()));
        ASSERT_FALSE(outline->isExpanded(folder));
    };
    window_test::writeFile(path("sub/deep/x.txt"));
    ASSERT_TRUE(showFolder());
    openPreview();
    ZipOutlineView* outline = archive->m_ctrlArchiveTable;
    struct Case {
        const char* name;
        QStringList besides;  // rows of the shown folder selected with the hidden one
        QString left;         // what the toolbar, the preview and the status bar follow then
        QString status;
    };
    const Case cases[] = {
        {"the hidden row alone", {}, QString(), QString()},
        {"beside a row left on screen", {"a.txt"}, path("a.txt"),
         QString::fromUtf8("\u201ca.txt\u201d selected (4 bytes)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outline->expand(row("sub"));
        ASSERT_TRUE(waitUntil([&] { return row("inner.txt", row("sub")).isValid(); }));
        select(c.besides);
        outline->selectionModel()->setCurrentIndex(row("inner.txt", row("sub")),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        archive->clickArchiveTable();
        ASSERT_TRUE(waitUntil([&] { return preview->currentFilePath() == path("sub/inner.txt"); }));
        const QString before = c.besides.isEmpty() ? QString::fromUtf8("\u201cinner.txt\u201d selected")
                                                   : QStringLiteral("2 items selected");
        ASSERT_TRUE(waitUntil([&] { return statusText().startsWith(before); }));
        ASSERT_TRUE(button(MainToolbarPos::compress));

        clickArrow(outline, row("sub"));
        EXPECT_EQ(archive->selectedFilePaths(), c.left.isEmpty() ? QStringList() : QStringList{c.left});
        ASSERT_TRUE(waitUntil([&] { return !archive->isPreviewPending(); }));
        if (c.left.isEmpty())
            EXPECT_TRUE(preview->nameText().isEmpty()) << preview->nameText().toStdString();
        else
            EXPECT_EQ(preview->currentFilePath(), c.left);
        EXPECT_EQ(statusText(), c.status);
        EXPECT_EQ(button(MainToolbarPos::compress), !c.left.isEmpty());
        const QList<TreeItemPtr> acted = g_sCurSelectTableInfo.sSelectItems.value_or(QList<TreeItemPtr>{});
        QStringList actedPaths;
        for (const TreeItemPtr& item : acted)
            actedPaths << item->getItemData()->m_strFilePath;
        EXPECT_EQ(actedPaths, c.left.isEmpty() ? QStringList() : QStringList{c.left});
    }

    // The workspace (which lists folders and archives): a folder's row inside "sub", then "sub" collapsed.
    QTreeView* places = workspace->m_ctrlWorkspaceTable;
    ASSERT_TRUE(waitUntil([&] { return workspaceRow(*this, "sub").isValid(); }));
    // The folder's rows come from a reading of it that its expanding starts.
    const auto deep = [&] {
        const QModelIndex sub = workspaceRow(*this, "sub");
        places->expand(sub);
        for (int r = 0; r < places->model()->rowCount(sub); ++r)
            if (places->model()->index(r, 0, sub).data().toString() == QLatin1String("deep"))
                return places->model()->index(r, 0, sub);
        return QModelIndex();
    };
    ASSERT_TRUE(waitUntil([&] { return deep().isValid(); }));
    const QModelIndex sub = deep().parent();
    places->setFocus();
    places->selectionModel()->setCurrentIndex(deep(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_TRUE(waitUntil(
        [&] { return g_sCurSelectTableInfo.sViewController == workspace && button(MainToolbarPos::compress); }));
    EXPECT_EQ(statusText(), QString::fromUtf8("\u201cdeep\u201d selected"));
    clickArrow(places, sub);
    EXPECT_FALSE(places->selectionModel()->hasSelection());
    ASSERT_TRUE(waitUntil([&] { return !button(MainToolbarPos::compress); }));
    EXPECT_TRUE(g_sCurSelectTableInfo.sSelectItems.value_or(QList<TreeItemPtr>{}).isEmpty());
    EXPECT_EQ(statusText(), QString());
}

TEST_F(WindowSelectionTest, CollapsedSidePaneIsDraggedOpenAgain)
{
    // Wide enough for the workspace dragged open, the browser's minimum and a preview 300 wide beside
    // them (the first window's view, 798 wide, is not).
    window.resize(1100, 680);
    QCoreApplication::processEvents();
    MainViewController* view = window.mainViewController();
    SplitView* split = view->splitView();
    // The workspace collapsed by dragging its divider to the edge.
    view->constrainSplitPosition(5, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(split->isPaneCollapsed(0));
    QWidget* grip = view->findChild<QWidget*>("leftEdgeGrip");
    ASSERT_TRUE(grip && grip->isVisible());
    // The grips are siblings of the view, not its children: points are carried over through the screen.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const QPoint global = split->mapToGlobal(at);
        QMouseEvent event(type, grip->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(1, 50), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(150, 50), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(260, 50), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(260, 50), Qt::NoButton);
    EXPECT_FALSE(split->isPaneCollapsed(0));
    EXPECT_GE(workspace->width(), int(MainViewController::kLeftDivideMinPosition));
    EXPECT_TRUE(window.isLeftSidebarSelected());
    EXPECT_FALSE(grip->isVisible());

    // The preview, collapsed at start, from the right edge.
    ASSERT_TRUE(split->isPaneCollapsed(2));
    QWidget* right = view->findChild<QWidget*>("rightEdgeGrip");
    ASSERT_TRUE(right && right->isVisible());
    const int edge = split->width() - 2;
    for (const auto& [type, x, buttons] : {std::tuple{QEvent::MouseButtonPress, edge, Qt::MouseButtons(Qt::LeftButton)},
                                           std::tuple{QEvent::MouseMove, edge - 300, Qt::MouseButtons(Qt::LeftButton)},
                                           std::tuple{QEvent::MouseButtonRelease, edge - 300, Qt::MouseButtons()}}) {
        const QPoint global = split->mapToGlobal(QPoint(x, 50));
        QMouseEvent event(type, right->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(right, &event);
    }
    EXPECT_FALSE(split->isPaneCollapsed(2));
    EXPECT_TRUE(window.isRightSidebarSelected());
}

}  // namespace
