// Takes screenshots of the menu bar's menus and of the window after the selection cases (arrow keys, a
// rename, a right click on empty space, the workspace's empty click, the toolbar's Extract with an entry
// chosen, a collapsed side pane dragged open), for a person to look at. Not a test: run it under a real
// X server with a window manager and a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/keys_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "itemviews/name_editing.h"
#include "model/memory_settings_store.h"
#include "model/settings_keys.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/preview_controller.h"
#include "screen_shots.h"
#include "shell/main_menu_bar.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/split_view.h"
#include "workspace/workspace_roots.h"
#include "workspace/workspace_view_controller.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using screens::rowNamed;
using screens::select;
using screens::shoot;
using screens::waitFor;
using screens::writeFile;

void closePopups()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QTest::qWait(100);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    if (!screens::setOutputFolder(argc, argv))
        return 2;
    initOperations();
    auto settings = std::make_unique<MemorySettingsStore>();
    MemorySettingsStore* store = settings.get();
    setSettingsStore(std::move(settings));

    QTemporaryDir scratch;
    const QString folder = scratch.path() + QStringLiteral("/Sample");
    writeFile(folder + QStringLiteral("/a.txt"));
    writeFile(folder + QStringLiteral("/b.txt"));
    writeFile(folder + QStringLiteral("/c.txt"));
    writeFile(folder + QStringLiteral("/sub/inner.txt"));
    writeFile(folder + QStringLiteral("/docs/one.txt"));
    writeFile(folder + QStringLiteral("/top.txt"));
    QProcess::execute(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                      {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-tzip"), folder + QStringLiteral("/entries.zip"),
                       folder + QStringLiteral("/docs"), folder + QStringLiteral("/top.txt")});
    QFile::remove(folder + QStringLiteral("/top.txt"));
    QDir(folder + QStringLiteral("/docs")).removeRecursively();

    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    auto* archive = new ArchiveViewController;
    auto* preview = new PreviewController;
    auto* workspace = new WorkspaceViewController;
    MainWindowController window(new MainViewController(MainViewController::Panes{workspace, archive, preview}, nullptr));
    workspace->m_sArchiveViewController = archive;
    store->setStringList(UserWorkspaceDirKey::groupkey, {folder});
    workspace->initData(true);
    connectArchivePaneToToolbar(archive);
    connectWorkspacePaneToToolbar(workspace);
    window.resize(1100, 640);
    window.move(40, 40);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "keys_tour: the window never became active\n");
        return 1;
    }

    // The workspace folder clicked: the archive pane shows it.
    QTreeView* places = workspace->m_ctrlWorkspaceTable;
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualRect(places->model()->index(0, 0)).center());
    waitFor([&] { return rowNamed(archive, QStringLiteral("a.txt")).isValid(); });
    select(archive, QStringLiteral("a.txt"));
    archive->clickArchiveTable();

    // Each menu of the menu bar, opened as a click on its title does.
    QMenuBar* bar = window.menuBar();
    const char* names[] = {"1-menu-file", "2-menu-edit", "3-menu-view", "4-menu-help"};
    for (int i = 0; i < 4; ++i) {
        QMenu* menu = window.menuItems()->menus().at(i);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        QTest::qWait(200);
        if (i == 2)
            if (QMenu* sort = menu->findChild<QMenu*>(QStringLiteral("sortMenu")))
                menu->setActiveAction(sort->menuAction());
        shoot(names[i]);
        closePopups();
    }

    // The preview open; the arrow keys move from a.txt down two rows and rest there.
    window.mainViewController()->clickRightButton();
    select(archive, QStringLiteral("a.txt"));
    QTest::qWait(600);
    QTest::keyClick(archive->m_ctrlArchiveTable, Qt::Key_Down);
    QTest::keyClick(archive->m_ctrlArchiveTable, Qt::Key_Down);
    QTest::qWait(800);
    shoot("5-preview-after-arrow-keys");

    // A rename of the previewed file: the preview names it anew.
    select(archive, QStringLiteral("c.txt"));
    QTest::qWait(600);
    globalEditTableItemText(archive->m_ctrlArchiveTable, archive->m_model->itemFromIndex(rowNamed(archive, QStringLiteral("c.txt"))),
                            QStringLiteral("renamed.txt"));
    QTest::qWait(800);
    shoot("6-preview-after-rename");

    // Another folder through the path bar: nothing there is selected, the preview is empty.
    QString root, shown;
    getSplitFilePath(folder + QStringLiteral("/sub"), folder, root, shown);
    archive->showCurrentPathContent(shown, folder);
    QTest::qWait(800);
    shoot("7-preview-after-folder-change");
    archive->clickGoUpButton();
    waitFor([&] { return rowNamed(archive, QStringLiteral("sub")).isValid(); });

    // A right click on empty space with a row selected: the menu of that row.
    select(archive, QStringLiteral("sub"));
    ZipOutlineView* table = archive->m_ctrlArchiveTable;
    QTest::qWait(300);
    const QPoint below(40, table->viewport()->height() - 20);
    if (QMenu* menu = table->menuForPoint(below))
        menu->popup(table->viewport()->mapToGlobal(below));
    QTest::qWait(200);
    shoot("8-right-click-empty-space");
    closePopups();

    // The workspace's empty click: its row and the toolbar's selection are both let go.
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, places->visualRect(places->model()->index(0, 0)).center());
    QTest::qWait(400);
    QTest::mouseClick(places->viewport(), Qt::LeftButton, {}, QPoint(20, places->viewport()->height() - 20));
    QTest::qWait(400);
    shoot("9-workspace-empty-click");

    // The toolbar's Extract with an entry chosen inside the archive.
    waitFor([&] { return rowNamed(archive, QStringLiteral("entries.zip")).isValid(); });
    archive->showLocalFileContent(folder + QStringLiteral("/entries.zip"));
    waitFor([&] { return rowNamed(archive, QStringLiteral("top.txt")).isValid(); });
    select(archive, QStringLiteral("top.txt"));
    archive->clickArchiveTable();
    window.clickUncompressButton();
    QTest::qWait(200);
    shoot("10-toolbar-extract-with-an-entry-chosen");
    closePopups();

    // The workspace collapsed by its divider, then dragged open from the left edge.
    MainViewController* view = window.mainViewController();
    view->constrainSplitPosition(5, 0);
    QTest::qWait(300);
    shoot("11-side-pane-collapsed");
    if (QWidget* grip = view->findChild<QWidget*>(QStringLiteral("leftEdgeGrip"))) {
        SplitView* split = view->splitView();
        const QPoint from = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, from);
        const QPoint to = grip->mapFromGlobal(split->mapToGlobal(QPoint(240, 50)));
        QMouseEvent move(QEvent::MouseMove, to, grip->mapToGlobal(to), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, to);
    }
    QTest::qWait(300);
    shoot("12-side-pane-dragged-open");

    ZipManager::share().waitForWorker();
    setBrowserArchiveBackend(nullptr);
    return 0;
}
