// Takes screenshots of failures told once each: an archive that cannot be opened, chosen by typing in the
// archive pane and opened with Return (the alert, then the window after Return alone closed it), the
// preview of an archive that is gone and of a file that is none, the folder-access question with its
// Cancel, and a Move to Trash that the Trash refuses. Not a test: run it under a real X server with a
// window manager and a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/failures_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "dialogs/progress_sheet_dialog.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/access_query.h"
#include "platform/trash.h"
#include "preview/preview_controller.h"
#include "screen_shots.h"
#include "settings/window_access_prompter.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/window_operation_host.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using screens::rowNamed;
using screens::select;
using screens::shoot;
using screens::waitFor;
using screens::writeFile;

QWidget* dialogUp(QWidget& window)
{
    for (QDialog* dialog : window.findChildren<QDialog*>())
        if (dialog->isVisible())
            return dialog;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w) && w->isVisible())
            return w;
    return nullptr;
}

// Presses the key where the keyboard is: the focused widget of the active window.
void pressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target)
        QTest::keyClick(target, key);
    QTest::qWait(300);
}

// Read access to one folder is missing, as for a folder another user keeps (root is never refused).
struct DeniedFolder : platform::AccessQuery {
    QString folder;
    bool allows(const QString& path, int) override { return QDir::cleanPath(path) != folder && QFileInfo::exists(path); }
};

// The Trash of a file system that has none to offer.
struct RefusingTrash : platform::Trash {
    bool moveToTrash(const QString&, QString* errorText) override
    {
        if (errorText)
            *errorText = QStringLiteral("no Trash can be made on its file system, mounted at /media/camera: "
                                        "Read-only file system");
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!screens::startWindowTour(argc, argv))
        return 2;
    _G_.sGeneralConfig.bShowStatusBar = true;

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Documents");
    writeFile(root + QStringLiteral("/report.txt"), "report\n");
    writeFile(root + QStringLiteral("/notzip.zip"), "These are notes, not an archive.\n");
    writeFile(root + QStringLiteral("/gone.zip"), "soon gone\n");
    const QString shared = scratch.path() + QStringLiteral("/Shared");
    writeFile(shared + QStringLiteral("/plan.txt"), "plan\n");

    auto* archivePane = new ArchiveViewController;
    auto* previewPane = new PreviewController;
    MainWindowController window(
        new MainViewController(MainViewController::Panes{nullptr, archivePane, previewPane}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    connectArchivePaneToPreview(archivePane, window.mainViewController(), previewPane);
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    WindowAccessPrompter questions(window.mainViewController());
    platform::setAccessPrompter(&questions);
    window.resize(1100, 620);
    window.move(60, 40);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 3;
    window.mainViewController()->clickRightButton();

    archivePane->showLocalFileContent(root);
    waitFor([&] { return rowNamed(archivePane, QStringLiteral("report.txt")).isValid(); });

    // An archive that cannot be opened, chosen by typing its name and opened with Return.
    archivePane->m_ctrlArchiveTable->setFocus();
    QTest::keyClicks(archivePane->m_ctrlArchiveTable, QStringLiteral("notzip"));
    pressKey(Qt::Key_Return);
    waitFor([&] { return dialogUp(window) != nullptr && !ZipManager::share().isWork() && !archivePane->isLoading(); });
    QTest::qWait(1000);
    shoot("1-open-failed-alert");
    pressKey(Qt::Key_Return);
    QTest::qWait(500);
    shoot("1-after-return");

    // The preview of an archive whose file went away after its row was read, and of a file that is none.
    QFile::remove(root + QStringLiteral("/gone.zip"));
    select(archivePane, QStringLiteral("gone.zip"));
    waitFor([&] { return !ZipManager::share().isWork(); });
    QTest::qWait(1000);
    shoot("2-preview-gone");
    select(archivePane, QStringLiteral("notzip.zip"));
    waitFor([&] { return !ZipManager::share().isWork(); });
    QTest::qWait(1000);
    shoot("2-preview-not-an-archive");

    // Files dropped from a folder the application may not read: the question, with Cancel for Escape.
    DeniedFolder denied;
    denied.folder = shared;
    platform::setAccessQuery(&denied);
    archivePane->closeContentView();
    QTimer::singleShot(1500, [] { shoot("3-access-question"); });
    QTimer::singleShot(2000, [] { pressKey(Qt::Key_Escape); });
    archivePane->didFinishDrag({shared + QStringLiteral("/plan.txt")});
    QTest::qWait(3000);
    shoot("3-after-escape");
    platform::setAccessQuery(nullptr);

    // A Move to Trash that the Trash refuses, for one item and for two.
    RefusingTrash refusing;
    platform::setTrash(&refusing);
    archivePane->showLocalFileContent(root);
    waitFor([&] { return rowNamed(archivePane, QStringLiteral("report.txt")).isValid(); });
    select(archivePane, QStringLiteral("report.txt"));
    archivePane->moveToTrashAtMenu();
    shoot("4-trash-refused");
    pressKey(Qt::Key_Return);
    archivePane->m_ctrlArchiveTable->selectAll();
    archivePane->moveToTrashAtMenu();
    shoot("4-trash-refused-several");
    pressKey(Qt::Key_Escape);
    platform::setTrash(nullptr);

    platform::setAccessPrompter(nullptr);
    platform::setProgressSheetPresenter(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
