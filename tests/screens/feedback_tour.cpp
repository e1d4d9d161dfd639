// Takes screenshots of what tells the user how a job goes: the progress sheet of a long extraction,
// the status bar with a selection, before the job and after it (no notice there), and an error alert. Not a
// test: run it under a real X server with a window manager and a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/feedback_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "dialogs/alerts.h"
#include "dialogs/folder_panel_picker.h"
#include "dialogs/progress_sheet_dialog.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "model/strings.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/progress_sheet.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/toolbar_launchers.h"
#include "screen_shots.h"
#include "shell/window_operation_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <cstdio>

namespace {

using screens::shoot;

// Text that packs well but takes the decoder a while: words drawn at random.
void writeWords(const QString& path, qint64 bytes)
{
    static const char* words[] = {"archive", "folder", "progress", "sheet", "minute", "extract", "bramble", "tar"};
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk;
    auto* random = QRandomGenerator::global();
    while (f.size() < bytes) {
        chunk.clear();
        for (int i = 0; i < 100000; ++i) {
            chunk += words[random->bounded(8)];
            chunk += random->bounded(10) == 0 ? '\n' : ' ';
        }
        f.write(chunk);
    }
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
    const QString source = scratch.path() + QStringLiteral("/Survey photos 2024");
    QDir().mkpath(root);
    QDir().mkpath(source);
    std::printf("making the archive...\n");
    std::fflush(stdout);
    for (int i = 1; i <= 12; ++i)
        writeWords(source + QStringLiteral("/field-notes-%1.txt").arg(i, 2, 10, QLatin1Char('0')), 24 * 1000 * 1000);
    const QString archive = root + QStringLiteral("/Survey photos 2024.7z");
    QProcess::execute(QStringLiteral(BRAMBOLE_REFERENCE_7Z),
                      {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-m0=BZip2"), QStringLiteral("-mx=9"),
                       QStringLiteral("-mmt=8"), archive, source});
    for (const char* name : {"budget.ods", "notes.txt"}) {
        QFile f(root + u'/' + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(1234567, 'x'));
    }

    auto* archivePane = new ArchiveViewController;
    MainWindowController window(new MainViewController(MainViewController::Panes{nullptr, archivePane, nullptr}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    ZipManagerJobMonitor job;
    window.setJobMonitor(&job);
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    FolderPanelPicker folders(&window);
    setFolderPicker(&folders);
    installToolbarLaunchers();
    window.move(60, 40);
    window.show();
    QTest::qWait(300);

    // The status bar with the user's selection.
    archivePane->showLocalFileContent(root);
    QTest::qWait(800);
    archivePane->m_ctrlArchiveTable->selectAll();
    archivePane->clickArchiveTable();
    shoot("1-status-bar-selection");

    // A long extraction: the sheet once the time left can be told.
    globalUncompressAsDefault({archive});
    QTest::qWait(1500);
    shoot("2-progress-sheet-early");
    QTest::qWait(3000);
    shoot("3-progress-sheet");
    while (ZipManager::share().isWork())
        QTest::qWait(200);
    QTest::qWait(300);
    // The job's outcome goes to the notification daemon (none here): the bar keeps the selection alone.
    shoot("4-status-bar-after-the-job");

    // An error alert.
    globalPopupAlertMessageInSheetModal(&window, QStringLiteral("Survey photos 2024.7z"),
                                        localizedString(QStringLiteral("msg.extractFail")));
    shoot("5-error-alert");
    platform::setProgressSheetPresenter(nullptr);
    window.setJobMonitor(nullptr);
    setFolderPicker(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
