// Takes screenshots of what the window says when it refuses or cannot do something: a rename into a
// taken name (the alert, then the row back at its old name), a new folder opened for typing, an archive that
// cannot be opened, a file extracted that is no archive, and the folder panel opened for a destination
// that cannot be written. Not a test: run it under a real X server with a window manager and a folder
// for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/refusals_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "dialogs/folder_panel_picker.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "screen_shots.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_operation_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

using screens::alertUp;
using screens::rowNamed;
using screens::select;
using screens::shoot;
using screens::waitFor;
using screens::writeFile;

void dismissAlert()
{
    if (QMessageBox* box = alertUp())
        QTest::keyClick(box, Qt::Key_Return);
    QTest::qWait(300);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!screens::startWindowTour(argc, argv))
        return 2;
    _G_.sGeneralConfig.bShowStatusBar = true;

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Documents");
    QDir().mkpath(root);
    writeFile(root + QStringLiteral("/report.txt"), "report\n");
    writeFile(root + QStringLiteral("/summary.txt"), "summary\n");
    writeFile(root + QStringLiteral("/notes.zip"), "These are notes, not an archive.\n");
    const QString locked = scratch.path() + QStringLiteral("/Locked");
    QDir().mkpath(locked);

    auto* archivePane = new ArchiveViewController;
    MainWindowController window(new MainViewController(MainViewController::Panes{nullptr, archivePane, nullptr}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    FolderPanelPicker folders(&window);
    setFolderPicker(&folders);
    installToolbarLaunchers();
    window.resize(1000, 600);
    window.move(60, 40);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "refusals_tour: the window never became active\n");
        return 1;
    }

    archivePane->showLocalFileContent(root);
    waitFor([&] { return rowNamed(archivePane, QStringLiteral("report.txt")).isValid(); });

    // A rename into a taken name: one alert; once it is dismissed the row shows its old name again.
    select(archivePane, QStringLiteral("report.txt"));
    archivePane->renameAtMenu();
    if (QLineEdit* editor = archivePane->m_ctrlArchiveTable->nameEditor()) {
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("summary.txt"));
        QTest::keyClick(editor, Qt::Key_Return);
    }
    waitFor([] { return alertUp() != nullptr; });
    shoot("1-rename-taken-alert");
    dismissAlert();
    shoot("1-rename-taken-after");

    // A new folder: its whole name selected for typing, the toolbar on for the new row.
    archivePane->m_ctrlArchiveTable->selectionModel()->clearSelection();
    archivePane->createNewFloderAtMenu();
    QTest::qWait(1000);
    shoot("2-new-folder");
    if (QLineEdit* editor = archivePane->m_ctrlArchiveTable->nameEditor())
        QTest::keyClick(editor, Qt::Key_Escape);

    // An archive that cannot be opened: the reason, and the pane back on the folder.
    select(archivePane, QStringLiteral("notes.zip"));
    archivePane->doubleClickArchiveTable();
    waitFor([] { return alertUp() != nullptr; });
    QTest::qWait(800);
    shoot("5-open-not-an-archive");
    dismissAlert();
    shoot("5-after-the-alert");

    // A file that is no archive extracted.
    globalUncompressHere({root + QStringLiteral("/notes.zip")});
    waitFor([] { return alertUp() != nullptr; });
    shoot("8-extract-not-an-archive");
    dismissAlert();

    // A destination that cannot be written: the panel says why it opened. Run as an ordinary user:
    // permissions never deny root.
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    _G_.sUncompressConfig.iSaveWay = SaveWay::custom;
    _G_.sUncompressConfig.strSavePath = locked;
    globalUncompressAsDefault({root + QStringLiteral("/notes.zip")});
    QTest::qWait(1200);
    shoot("8-folder-panel-unwritable");
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    setFolderPicker(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
