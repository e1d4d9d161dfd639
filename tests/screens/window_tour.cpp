// Takes screenshots of the main window with the toolbar's menus, the compress dialog and an alert, for
// a person to look at. Not a test: run it under a real X server with a window manager and a folder for
// the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/window_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "dialogs/alerts.h"
#include "dialogs/compress_view_controller.h"
#include "dialogs/folder_panel_picker.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/compress_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operations_startup.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/window_operation_host.h"
#include "operations/zip_manager.h"
#include "preview/archive_preview_table.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "shell/selection_hooks.h"
#include "shell/toolbar_launchers.h"
#include "screen_shots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <cstdio>

namespace {

using screens::shoot;

// Returns the first visible top-level widget whose class inherits the named class, or null. The
// dialogs and alerts opened by the global launchers are reached this way because the tour holds no
// pointer to them.
QWidget* visibleTopLevel(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    // Exit code 2 means no output folder was given; code 1 later means the chosen files never
    // finished loading.
    if (!screens::setOutputFolder(argc, argv))
        return 2;
    initOperations();

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Projects");
    // "R&D notes" is created as a folder first, so the loop's isDir test skips writing it:
    // files[2] is that folder and the other three entries are 4096-byte files.
    QDir().mkpath(root + QStringLiteral("/R&D notes"));
    QStringList files;
    for (const char* name : {"Quarterly-report-final-version-2.pdf", "budget.ods", "R&D notes", "photo.jpg"}) {
        const QString path = root + u'/' + QLatin1String(name);
        if (!QFileInfo(path).isDir()) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(4096, 'x'));
        }
        files << path;
    }
    // Sets the remembered compress location in the global settings to the scratch folder before
    // any dialog opens.
    _G_.sUserLastSelect.strCompressStorePath = scratch.path();

    auto* archivePane = new ArchiveViewController;
    auto* previewPane = new PreviewController;
    MainWindowController window(
        new MainViewController(MainViewController::Panes{nullptr, archivePane, previewPane}, nullptr));
    // The window is captured by reference, so these hooks must not run after main's window is
    // gone.
    archivePane->m_hooks.isPreviewCollapsed = [&window] { return window.mainViewController()->isPreviewCollapsed(); };
    archivePane->m_hooks.previewFile = [previewPane](const QString& path, OperateFileType type, const TreeItemPtr& item,
                                                     bool askPassword) {
        previewPane->previewFile(path, type, item, askPassword);
    };
    archivePane->m_hooks.clearPreview = [previewPane] { previewPane->clearup(); };
    connectArchivePaneToToolbar(archivePane);
    OperationsArchiveBackend archives;
    // The backend, host and picker live on the stack and are registered by address; they are
    // unregistered at the end, before they go out of scope.
    setBrowserArchiveBackend(&archives);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    FolderPanelPicker folders(&window);
    setFolderPicker(&folders);
    installToolbarLaunchers();
    window.move(60, 40);
    window.show();
    QTest::qWait(300);
    archivePane->ShowUserSelectFilesInTable(files, ContentSources::userSelect);
    // Waits up to 30 seconds for loading to stop; until then the table may show none of the chosen
    // files.
    if (!QTest::qWaitFor([&] { return !archivePane->isLoading(); }, 30000)) {
        std::fprintf(stderr, "window_tour: the chosen files never showed\n");
        return 1;
    }
    QTest::qWait(500);
    archivePane->m_ctrlArchiveTable->selectAll();
    // After selecting every row, clickArchiveTable handles the new selection as a click would.
    archivePane->clickArchiveTable();
    shoot("1-main-window");

    // The Compress menu with its first submenu open.
    window.clickCompressButton();
    QTest::qWait(200);
    QMenu* menu = window.compressMenu();
    // Down highlights the menu's first entry and Right opens its submenu.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Right);
    shoot("2-compress-menu");
    menu->hide();
    QTest::qWait(100);
    // The menu this button opens is hidden through window.fileMenu() right after the shot.
    window.clickViewButton();
    shoot("3-file-menu");
    window.fileMenu()->hide();

    // The compress options dialog over the main window, then with the password row on.
    globalCompressAsCustom(window.mainViewController(), files, CompressViewSetModel::compress);
    shoot("4-compress-dialog");
    if (auto* dialog = visibleTopLevel("CompressViewController")) {
        QTest::qWait(100);
        dialog->close();
    }
    // Confirmed with a folder that does not exist: refused; opened again, the refused folder is back.
    globalCompressAsCustom(window.mainViewController(), files, CompressViewSetModel::compress);
    // The cast gives access to the dialog's path field and button; if no dialog is found, the
    // whole refused step is skipped. The alert is closed before the dialog under it.
    if (auto* dialog = qobject_cast<CompressViewController*>(visibleTopLevel("CompressViewController"))) {
        dialog->m_ctrlFilePosition->setText(QStringLiteral("/nonexistent"));
        dialog->m_ctrlCompressButton->click();
        QTest::qWait(300);
        shoot("4-compress-refused");
        if (auto* alert = visibleTopLevel("QMessageBox"))
            alert->close();
        QTest::qWait(100);
        dialog->close();
    }
    globalCompressAsCustom(window.mainViewController(), files, CompressViewSetModel::compress);
    shoot("4-compress-dialog-reopened");
    if (auto* dialog = visibleTopLevel("CompressViewController"))
        dialog->close();
    // Only files[2], the "R&D notes" folder, is passed, so the package dialog opens for a single
    // folder.
    globalCompressAsCustom(window.mainViewController(), {files[2]}, CompressViewSetModel::package);
    shoot("5-package-dialog");
    if (auto* dialog = visibleTopLevel("CompressViewController"))
        dialog->close();

    // An alert over the main window.
    globalPopupAlertMessageInSheetModal(&window, localizedString(QStringLiteral("msg.volumeSizeAlert")));
    shoot("6-alert");
    if (auto* alert = visibleTopLevel("QMessageBox"))
        alert->close();

    // The path bar with a name holding "&".
    archivePane->showLocalFileContent(root + QStringLiteral("/R&D notes"));
    QTest::qWait(600);
    shoot("7-path-bar");
    // The context menus: a file in a folder, with its Share submenu open, and an entry inside an archive.
    auto popUpOnRow = [&](int row, bool openShare) {
        QTreeView* table = archivePane->m_ctrlArchiveTable;
        const QModelIndex index = table->model()->index(row, 0);
        table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QMenu* context = archivePane->menuForItem(archivePane->m_ctrlArchiveTable, index, row);
        if (!context)
            return;
        context->popup(table->viewport()->mapToGlobal(table->visualRect(index).center()));
        QTest::qWait(200);
        if (openShare)
            for (QAction* action : context->actions())
                if (action->objectName() == QLatin1String("shareMenu"))
                    context->setActiveAction(action);
    };
    archivePane->showLocalFileContent(root);
    QTest::qWait(600);
    popUpOnRow(1, true);
    shoot("8-context-menu-folder");
    // Closes popups one at a time until none is active, so open submenus are closed too.
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Builds photos.zip in the root with the reference 7z tool: "a" adds files, "-bd" turns off
    // its progress indicator, and the archive holds files[0] to files[2], the folder included.
    QProcess::execute(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                      {QStringLiteral("a"), QStringLiteral("-bd"), root + QStringLiteral("/photos.zip"), files[0], files[1], files[2]});
    archivePane->autoJudgeShowContent(scratch.path() + u'/', QStringLiteral("Projects/photos.zip"), OperateFileType::LocalArchiveFile,
                                      ContentSources::workspace);
    // Polls for up to ten seconds until the archive's entries appear.
    for (int i = 0; i < 100 && archivePane->m_model->rowCount() == 0; ++i)
        QTest::qWait(100);
    popUpOnRow(1, false);
    shoot("9-context-menu-archive-entry");
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    // The archive selected in its folder: the preview pane, opened, lists it.
    window.mainViewController()->clickRightButton();
    archivePane->showLocalFileContent(root);
    QTest::qWait(600);
    QTreeView* table = archivePane->m_ctrlArchiveTable;
    // Selects the row named photos.zip; if two rows matched, the later one would stay selected.
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        const QModelIndex index = table->model()->index(row, 0);
        if (index.data().toString() == QLatin1String("photos.zip"))
            table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    archivePane->clickArchiveTable();
    // Polls for up to ten seconds until the preview listing exists and reports a true status.
    for (int i = 0; i < 100; ++i) {
        ArchivePreviewTable* listing = previewPane->viewerArea()->archiveTable();
        if (listing && listing->status())
            break;
        QTest::qWait(100);
    }
    // Expands every folder in the listing so the entries inside it appear in the shot.
    if (ArchivePreviewTable* listing = previewPane->viewerArea()->archiveTable())
        listing->table()->expandAll();
    shoot("10-preview-archive");
    // Unregisters in reverse order of registration, so no global pointer outlives the stack
    // objects it names.
    setFolderPicker(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
