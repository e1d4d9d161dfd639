// Rows dragged out of the workspace: the data of the archive pane's shared writer, the workspace's own
// folders never moved away, and the archive pane refusing what comes from the workspace.

#include "browser/archive_view_controller.h"
#include "dragdrop/drag_folders.h"
#include "dragdrop/drag_out.h"
#include "dragdrop/drag_view_controller.h"
#include "dragdrop/outline_drag_source.h"
#include "model/settings_records.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "services/standard_folders.h"
#include "workspace/workspace_roots.h"
#include "workspace_pane_fixture.h"

#include <QDrag>
#include <QDropEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QUrl>

using namespace workspace_test;

namespace {

bool waitLoaded(ArchiveViewController& browser)
{
    QSignalSpy loaded(&browser, &ArchiveViewController::contentLoaded);
    return loaded.wait(60000);
}

// What a receiver is handed, comparable between two drags: the local files themselves by path, files
// made for the drag in its own private folder by their names there.
QStringList handedOver(QMimeData* data)
{
    QStringList out;
    // Files made for a drag lie in a folder of their own under the drag root.
    const QString scratch = drag_folders::root();
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        out << (!scratch.isEmpty() && path.startsWith(scratch) ? QStringLiteral("drag:") + QFileInfo(path).fileName() : path);
    }
    // Each pane lists in its own order.
    out.sort();
    return out;
}

struct WorkspaceDrag : WorkspacePaneTest {
    ArchiveViewController browser;
    GlobalConfig saved = _G_;

    void SetUp() override
    {
        WorkspacePaneTest::SetUp();
        initOperations();
        browser.resize(600, 400);
        browser.show();
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 120000)) << "a job never ended";
        _G_ = saved;
    }
    void showInBrowser(const QString& path)
    {
        browser.showLocalFileContent(path);
        ASSERT_TRUE(waitLoaded(browser));
    }
    // Selects the browser's top-level rows of these names.
    void selectInBrowser(const QStringList& names)
    {
        auto* selection = browser.m_ctrlArchiveTable->selectionModel();
        selection->clearSelection();
        for (int r = 0; r < browser.m_model->rowCount(); ++r) {
            const QModelIndex index = browser.m_model->index(r, 0);
            if (names.contains(browser.m_model->data(index).toString()))
                selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The workspace folder row of this path (the top level is sorted).
    QModelIndex rootRowOf(const QString& path)
    {
        for (int r = 0; r < model().rowCount(); ++r)
            if (rootRow(r).data(Qt::ToolTipRole).toString() == path)
                return rootRow(r);
        ADD_FAILURE() << "no workspace folder " << path.toStdString();
        return {};
    }
    QList<TreeItemPtr> items(const QList<QModelIndex>& rows)
    {
        select(rows);
        return pane.selectedItems();
    }
    // Sends the drag over the browser's outline and releases it there; the drag-over answer and whether
    // the drop was taken.
    std::pair<Qt::DropAction, bool> dropOnBrowser(QMimeData* data, Qt::DropActions actions)
    {
        QWidget* viewport = browser.m_ctrlArchiveTable->viewport();
        const QPoint at(10, viewport->height() - 5);
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        const Qt::DropAction over = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent drop(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        return {over, drop.isAccepted()};
    }
};

TEST_F(WorkspaceDrag, TheWorkspaceWritesWhatTheArchivePaneWritesForTheSameRows)
{
    startWith({folder.root});
    showInBrowser(folder.root);
    const QModelIndex root = rootRow(0);
    const QModelIndex aDir = childRow(root, "a_dir");
    struct Case {
        const char* what;
        QList<QModelIndex> workspaceRows;
        QStringList browserRows;
    };
    const Case cases[] = {
        {"a folder", {aDir}, {"a_dir"}},
        {"two archives", {childRow(root, "b.zip"), childRow(root, "e.7z")}, {"b.zip", "e.7z"}},
        {"a mixture", {aDir, childRow(root, "e.7z"), childRow(root, "d.zip")}, {"a_dir", "e.7z", "d.zip"}},
        // A folder and a row inside it: the folder alone.
        {"a folder and its subfolder", {aDir, childRow(aDir, "sub")}, {"a_dir"}},
    };
    const DragWayConfig ways[] = {
        {ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy, NorArchiveFileDragWay::copy},
        {ArchiveFileDragWay::move, NorArchiveFileDragWay::move, NorArchiveFileDragWay::move},
        {ArchiveFileDragWay::uncompressOnly, NorArchiveFileDragWay::package, NorArchiveFileDragWay::compress},
    };
    for (const DragWayConfig& way : ways) {
        _G_.sDragDropConfig.sAppToOutside = way;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::unique_ptr<ArchiveDragMimeData> ours(pane.dragDataForItems(items(c.workspaceRows)));
            selectInBrowser(c.browserRows);
            std::unique_ptr<ArchiveDragMimeData> theirs(globalDragDataForSelection(&browser));
            ASSERT_TRUE(ours && theirs);
            EXPECT_EQ(ours->formats(), theirs->formats());
            EXPECT_EQ(handedOver(ours.get()), handedOver(theirs.get()));
            // The same actions, and a link that only the archive pane looks at.
            EXPECT_EQ(ours->supportedActions(), theirs->supportedActions() | Qt::LinkAction);
        }
    }
    // The same folder reached under two workspace folders is carried once.
    _G_.sDragDropConfig.sAppToOutside = ways[0];
    startWith({folder.root, folder.root + "/a_dir"});
    std::unique_ptr<ArchiveDragMimeData> twice(pane.dragDataForItems(items({childRow(rootRowOf(folder.root), "a_dir"), rootRowOf(folder.root + "/a_dir")})));
    ASSERT_TRUE(twice);
    EXPECT_EQ(handedOver(twice.get()), QStringList{folder.root + "/a_dir"});
    // Nothing to drag: no drag.
    EXPECT_EQ(pane.dragDataForItems({}), nullptr);
}

TEST_F(WorkspaceDrag, AWorkspaceFolderIsNeverMovedAway)
{
    const QString inner = folder.root + "/a_dir";
    startWith({folder.root, inner});
    _G_.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::move, NorArchiveFileDragWay::move,
                                         NorArchiveFileDragWay::move};
    const QModelIndex outer = rootRowOf(folder.root);
    const QModelIndex innerRoot = rootRowOf(inner);
    struct Case {
        const char* what;
        QList<QModelIndex> rows;
        QString carried;
    };
    const Case cases[] = {
        {"a workspace folder's own row", {innerRoot}, inner},
        {"a workspace folder shown as a row of another", {childRow(outer, "a_dir")}, inner},
        {"a folder that holds a workspace folder", {outer}, folder.root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ArchiveDragMimeData> data(pane.dragDataForItems(items(c.rows)));
        ASSERT_TRUE(data);
        EXPECT_FALSE(data->supportedActions() & Qt::MoveAction);
        EXPECT_TRUE(data->supportedActions() & Qt::CopyAction);
        EXPECT_EQ(handedOver(data.get()), QStringList{c.carried});
        // Handing the files over left them where they are.
        EXPECT_TRUE(QFileInfo(inner).isDir());
        EXPECT_EQ(g_sWorkspaceDirs, (QStringList{folder.root, inner}));
    }
}

TEST_F(WorkspaceDrag, RowsOfFilesAReceiverMovedAwayLeaveAndWorkspaceFoldersStay)
{
    const QString inner = folder.root + "/a_dir";
    startWith({folder.root, inner});
    const QModelIndex outer = rootRowOf(folder.root);
    childRow(outer, "a_dir");
    childRow(rootRowOf(inner), "sub");
    const QPersistentModelIndex zip = childRow(outer, "b.zip");
    const QPersistentModelIndex sevenZip = childRow(outer, "e.7z");
    const QPersistentModelIndex subUnderOuter = childRow(childRow(outer, "a_dir"), "sub");
    const QPersistentModelIndex subUnderInner = childRow(rootRowOf(inner), "sub");
    QList<TreeItemPtr> removed;
    pane.m_hooks.itemsRemoved = [&](const QList<TreeItemPtr>& rows) { removed << rows; };

    const QString away = folder.temp.path() + "/away";
    makeDir(away);
    ASSERT_TRUE(QFile::rename(folder.root + "/b.zip", away + "/b.zip"));
    ASSERT_TRUE(QDir().rename(inner + "/sub", away + "/sub"));
    // e.7z is still there (the receiver copied it); a workspace folder is never taken out this way.
    pane.removeRowsOfMovedPaths({folder.root + "/b.zip", folder.root + "/e.7z", inner + "/sub", inner});
    EXPECT_FALSE(zip.isValid());
    EXPECT_TRUE(sevenZip.isValid());
    // The moved folder's rows go under both workspace folders that showed it.
    EXPECT_FALSE(subUnderOuter.isValid());
    EXPECT_FALSE(subUnderInner.isValid());
    EXPECT_EQ(removed.size(), 3);
    EXPECT_EQ(model().rowCount(), 2);
    EXPECT_EQ(g_sWorkspaceDirs, (QStringList{folder.root, inner}));
}

TEST_F(WorkspaceDrag, AMoveWayDragMovesRowsOutButOnlyCopiesAWorkspaceFolder)
{
    const QString inner = folder.root + "/a_dir";
    startWith({folder.root, inner});
    _G_.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::move, NorArchiveFileDragWay::move,
                                         NorArchiveFileDragWay::move};
    const QString target = folder.temp.path() + "/target";
    makeDir(target);
    // A receiver that does what the drag offers: a move when it may, else a copy.
    setDragExecutor([&](QDrag& drag, Qt::DropActions actions, Qt::DropAction) {
        const bool move = actions & Qt::MoveAction;
        for (const QUrl& url : drag.mimeData()->urls()) {
            const QString from = url.toLocalFile();
            const QString to = target + "/" + QFileInfo(from).fileName();
            if (move)
                EXPECT_TRUE(QDir().rename(from, to));
            else
                EXPECT_TRUE(QFileInfo(from).isDir() ? QDir().mkpath(to) : QFile::copy(from, to));
        }
        return move ? Qt::MoveAction : Qt::CopyAction;
    });
    const QModelIndex outer = rootRowOf(folder.root);
    const QPersistentModelIndex zip = childRow(outer, "b.zip");
    const QPersistentModelIndex rootOfInner = rootRowOf(inner);

    EXPECT_EQ(globalOutlineView(pane.m_ctrlWorkspaceTable, pane.dragDataForItems(items({zip}))), Qt::MoveAction);
    EXPECT_TRUE(QFileInfo::exists(target + "/b.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !zip.isValid(); }, 10000)) << "the moved file's row leaves";

    EXPECT_EQ(globalOutlineView(pane.m_ctrlWorkspaceTable, pane.dragDataForItems(items({rootOfInner}))),
              Qt::CopyAction);
    EXPECT_TRUE(QFileInfo(inner).isDir());
    EXPECT_TRUE(QFileInfo(target + "/a_dir").isDir());
    EXPECT_TRUE(rootOfInner.isValid());
    EXPECT_EQ(g_sWorkspaceDirs, (QStringList{folder.root, inner}));

    // Asked, the drop choice panel offers no move of a workspace folder, and does for other rows.
    _G_.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::askMe, NorArchiveFileDragWay::askMe,
                                         NorArchiveFileDragWay::askMe};
    for (const auto& [row, movable] : {std::pair{QPersistentModelIndex(rootOfInner), false},
                                       std::pair{QPersistentModelIndex(childRow(outer, "e.7z")), true}}) {
        select({row});
        EXPECT_EQ(globalOutlineView(pane.m_ctrlWorkspaceTable, pane.dragDataForItems(pane.selectedItems())),
                  Qt::IgnoreAction);
        const QList<DragViewController*> panels = pane.findChildren<DragViewController*>();
        ASSERT_EQ(panels.size(), 1);
        EXPECT_EQ(!panels.first()->m_ctrlMove->isHidden(), movable);
        delete panels.first();
    }
    setDragExecutor(nullptr);
}

TEST_F(WorkspaceDrag, TheArchivePaneShowsALinkForWorkspaceRowsAndNeverTakesThem)
{
    const QString shown = folder.temp.path() + "/shown";
    makeDir(shown);
    makeFile(shown + "/here.txt");
    startWith({folder.root});
    showInBrowser(shown);
    // Every way would copy what comes from outside.
    _G_.sDragDropConfig.sOutsideToApp = {ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy,
                                         NorArchiveFileDragWay::copy};
    std::unique_ptr<ArchiveDragMimeData> data(
        pane.dragDataForItems(items({childRow(rootRow(0), "a_dir"), childRow(rootRow(0), "b.zip")})));
    ASSERT_TRUE(data);
    const auto [over, taken] = dropOnBrowser(data.get(), data->supportedActions());
    EXPECT_EQ(over, Qt::LinkAction);
    EXPECT_FALSE(taken);
    EXPECT_FALSE(QFileInfo::exists(shown + "/a_dir"));
    EXPECT_FALSE(QFileInfo::exists(shown + "/b.zip"));

    // The same files from another application are taken.
    QMimeData outside;
    outside.setUrls(data->urls());
    const auto [outsideOver, outsideTaken] = dropOnBrowser(&outside, Qt::CopyAction);
    EXPECT_EQ(outsideOver, Qt::CopyAction);
    EXPECT_TRUE(outsideTaken);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(shown + "/b.zip"); }, 60000));

    // Nothing is dropped on the workspace itself.
    EXPECT_FALSE(pane.m_ctrlWorkspaceTable->viewport()->acceptDrops());
}

TEST_F(WorkspaceDrag, PressingASelectedRowKeepsTheSelectionForTheDragAndAClickStillSelectsOneRow)
{
    // Files leave as themselves (other ways make files for the receiver).
    _G_.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::copy, NorArchiveFileDragWay::copy,
                                         NorArchiveFileDragWay::copy};
    startWith({folder.root});
    const QModelIndex root = rootRow(0);
    pane.m_ctrlWorkspaceTable->expand(root);
    const QModelIndex zip = childRow(root, "b.zip");
    const QModelIndex archive = childRow(root, "e.7z");
    QWidget* viewport = pane.m_ctrlWorkspaceTable->viewport();
    const QPoint at = pane.m_ctrlWorkspaceTable->visualRect(zip).center();
    QList<TreeItemPtr> reported;
    pane.m_hooks.rowSelectionChanged = [&](const QList<TreeItemPtr>& rows) { reported = rows; };

    // A press and a release without moving: a click on that row alone.
    select({zip, archive});
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(pane.selectedItems().size(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(pane.selectedItems().size(), 1);
    EXPECT_EQ(pane.selectedItems().first()->getItemData()->m_strFilePath, folder.root + "/b.zip");
    ASSERT_EQ(reported.size(), 1);

    // A press and a move: both rows are dragged.
    select({zip, archive});
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(viewport, at + QPoint(0, 40));
    const QList<QDrag*> drags = pane.m_ctrlWorkspaceTable->findChildren<QDrag*>();
    ASSERT_EQ(drags.size(), 1);
    EXPECT_EQ(handedOver(drags.first()->mimeData()),
              (QStringList{folder.root + "/b.zip", folder.root + "/e.7z"}));
    EXPECT_TRUE(drags.first()->supportedActions() & Qt::CopyAction);
    EXPECT_EQ(pane.selectedItems().size(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 40));

    // A press on a row outside the selection and a move: that row alone is selected and dragged, and
    // the move does not stretch a selection over the rows it passes.
    for (QDrag* drag : pane.m_ctrlWorkspaceTable->findChildren<QDrag*>())
        delete drag;
    select({archive});
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(viewport, at + QPoint(0, 40));
    const QList<QDrag*> pressed = pane.m_ctrlWorkspaceTable->findChildren<QDrag*>();
    ASSERT_EQ(pressed.size(), 1);
    EXPECT_EQ(handedOver(pressed.first()->mimeData()), QStringList{folder.root + "/b.zip"});
    ASSERT_EQ(pane.selectedItems().size(), 1);
    EXPECT_EQ(pane.selectedItems().first()->getItemData()->m_strFilePath, folder.root + "/b.zip");
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(0, 40));
}

}  // namespace
