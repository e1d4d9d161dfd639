// Takes screenshots of what the window says when a job ends in a way the user must learn of: archives
// that a drag could not extract on the way (asked for by the receiver, and made first for its size),
// the compress window confirmed while another job runs, extracted items that could not be moved out of
// staging, and an extraction that moved the user's namesake aside. Each alert is then closed with Return
// or Escape, and the tour says whether it closed. Not a test: run it under a real X server with a window
// manager and a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/outcomes_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "browser/result_rows.h"
#include "dialogs/compress_view_controller.h"
#include "dialogs/folder_panel_picker.h"
#include "dialogs/progress_sheet_dialog.h"
#include "dragdrop/drag_out.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operation_results.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"
#include "screen_shots.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_operation_host.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMessageBox>
#include <QMimeData>
#include <QDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

using screens::alertUp;
using screens::rowNamed;
using screens::select;
using screens::shoot;
using screens::waitFor;
using screens::writeFile;

// Presses the key in the alert that has the focus, as a user does, and says whether the alert went.
void closeAlertWith(Qt::Key key, const char* keyName)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : static_cast<QWidget*>(alertUp()), key);
    QTest::qWait(400);
    std::printf("  %s %s the alert\n", keyName, alertUp() ? "did NOT close" : "closed");
    std::fflush(stdout);
    if (QMessageBox* box = alertUp())
        box->close();
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!screens::startWindowTour(argc, argv))
        return 2;
    _G_.sGeneralConfig.bShowStatusBar = true;
    _G_.sUncompressConfig.bShowInFinder = false;

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Downloads");
    QDir().mkpath(root);
    writeFile(root + QStringLiteral("/invoice.zip"), "This is an invoice, not an archive.\n");
    writeFile(root + QStringLiteral("/report.txt"), "report\n");
    // proj.7z holds the folder proj; the user has a folder proj of their own.
    const QString build = scratch.path() + QStringLiteral("/build");
    writeFile(build + QStringLiteral("/proj/main.c"), "int main(void) { return 0; }\n");
    QProcess::execute(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                      {QStringLiteral("a"), QStringLiteral("-bd"), root + QStringLiteral("/proj.7z"),
                       build + QStringLiteral("/proj")});
    writeFile(root + QStringLiteral("/proj/my notes.txt"), "mine\n");
    // long.zip holds one file whose name takes all 255 bytes; the user has a file of that name, which
    // cannot be moved aside (no room for " 2").
    const QString longName(255, u'n');
    writeFile(build + u'/' + longName, "archive data\n");
    QProcess::execute(QStringLiteral(BRAMBOLE_REFERENCE_7Z), {QStringLiteral("a"), QStringLiteral("-bd"),
                                                              QStringLiteral("-tzip"), root + QStringLiteral("/long.zip"),
                                                              build + u'/' + longName});
    const QString kept = scratch.path() + QStringLiteral("/Kept");
    writeFile(kept + u'/' + longName, "mine\n");

    auto* archivePane = new ArchiveViewController;
    MainWindowController window(new MainViewController(MainViewController::Panes{nullptr, archivePane, nullptr}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    ArchiveResultRows resultRows(archivePane);
    setResultPane(&resultRows);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    ZipManagerJobMonitor job;
    window.setJobMonitor(&job);
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    FolderPanelPicker folders(&window);
    setFolderPicker(&folders);
    installToolbarLaunchers();
    window.resize(1000, 600);
    window.move(60, 40);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "outcomes_tour: the window never became active\n");
        return 1;
    }

    archivePane->showLocalFileContent(root);
    waitFor([&] { return rowNamed(archivePane, QStringLiteral("invoice.zip")).isValid(); });

    // A drag out whose way extracts archives, of a file that is none: the receiver asks for the files.
    _G_.sDragDropConfig.sAppToOutside.iArchiveDragWay = ArchiveFileDragWay::uncompressOnly;
    setDragExecutor([](QDrag& drag, Qt::DropActions, Qt::DropAction) {
        return drag.mimeData()->urls().isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
    });
    select(archivePane, QStringLiteral("invoice.zip"));
    globalOutlineView(archivePane->m_ctrlArchiveTable, globalDragDataForSelection(archivePane));
    waitFor([] { return alertUp() != nullptr; });
    shoot("4-drag-extract-failed");
    closeAlertWith(Qt::Key_Return, "Return");

    // The same drag large enough to be made first, under the sheet.
    setLargeDragLimits({1, 1});
    select(archivePane, QStringLiteral("invoice.zip"));
    globalOutlineView(archivePane->m_ctrlArchiveTable, globalDragDataForSelection(archivePane));
    waitFor([] { return alertUp() != nullptr; });
    shoot("4-large-drag-extract-failed");
    closeAlertWith(Qt::Key_Escape, "Escape");
    setLargeDragLimits({});
    setDragExecutor(nullptr);

    // The compress window confirmed while another job holds the engine.
    auto release = std::make_shared<std::atomic_bool>(false);
    select(archivePane, QStringLiteral("report.txt"));
    _G_.sUserLastSelect.strCompressStorePath = root;
    globalCompressAsCustom(&window, {root + QStringLiteral("/report.txt")}, CompressViewSetModel::compress);
    QTest::qWait(600);
    // A job the user sees, as its sheet would be on screen (behind one of a moment the confirm waits
    // instead); the sheet itself is not put up over the dialog.
    platform::setProgressSheetPresenter(nullptr);
    ZipManager::share().runJob({}, [release] {
        while (!release->load())
            QThread::msleep(20);
    }, {});
    if (const auto sheet = platform::currentProgressSheet())
        sheet->setOnScreen(true);
    platform::setProgressSheetPresenter(&sheets);
    CompressViewController* dialog = window.findChild<CompressViewController*>();
    if (dialog)
        dialog->m_ctrlCompressButton->click();
    waitFor([] { return alertUp() != nullptr; });
    shoot("7-compress-refused-while-busy");
    closeAlertWith(Qt::Key_Return, "Return");
    *release = true;
    waitFor([] { return !ZipManager::share().isWork(); });
    if (dialog)
        dialog->close();

    // Items that could not be moved out of staging: one alert, with where they are kept and why.
    _G_.sUncompressConfig.iSaveWay = SaveWay::custom;
    _G_.sUncompressConfig.strSavePath = kept;
    globalUncompressAsDefault({root + QStringLiteral("/long.zip")});
    waitFor([] { return alertUp() != nullptr; });
    QTest::qWait(600);
    shoot("7-items-kept-in-sight");
    closeAlertWith(Qt::Key_Return, "Return");
    std::printf("  alerts still up: %s\n", alertUp() ? "yes" : "none");

    // The user's folder proj moved aside for the archive's: the alert says where it went.
    const auto dialogUp = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); };
    globalUncompressHere({root + QStringLiteral("/proj.7z")});
    waitFor([&] { return !ZipManager::share().isWork() && dialogUp(); });
    QTest::qWait(600);
    shoot("8-namesake-kept-alert");
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialogUp(), Qt::Key_Escape);
    QTest::qWait(400);
    std::printf("  Escape %s the alert\n", dialogUp() ? "did NOT close" : "closed");

    platform::setProgressSheetPresenter(nullptr);
    window.setJobMonitor(nullptr);
    setFolderPicker(nullptr);
    setResultPane(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
