// Takes screenshots of how a damaged archive is told: the alert of an extraction of a zip cut in half
// with the items that failed, and the alert of a tar whose link was left out. Not a test: run it under
// a real X server with a window manager and a folder for the PNGs:
//   xvfb-run -a -s "-screen 0 1280x800x24" sh -c 'openbox & sleep 1; build/tests/damaged_tour OUTDIR'

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "browser/result_rows.h"
#include "dialogs/progress_sheet_dialog.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "operations/extract_launchers.h"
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
#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using screens::shoot;

namespace {

void closeAlerts()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->accept();
    QTest::qWait(300);
}

void extractAndWait(const QString& archive)
{
    globalUncompressAsDefault({archive});
    QTest::qWait(500);
    while (ZipManager::share().isWork())
        QTest::qWait(200);
    QTest::qWait(800);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!screens::startWindowTour(argc, argv))
        return 2;
    _G_.sUncompressConfig.bShowInFinder = false;

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Downloads");
    QDir().mkpath(root);
    // A zip of 40 reports cut in half, and a tar with a link that leads out.
    const QString script = QStringLiteral(
        "import zipfile, tarfile, io, random\n"
        "r = random.Random(3)\n"
        "with zipfile.ZipFile('%1/whole.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(40):\n"
        "        text = ''.join('line %d of report %d\\n' % (j, i) for j in range(200))\n"
        "        z.writestr('Field reports/report-%02d.txt' % i, text.encode() + bytes(r.getrandbits(8) for _ in range(3000)))\n"
        "data = open('%1/whole.zip', 'rb').read()\n"
        "open('%1/Field reports.zip', 'wb').write(data[:len(data) // 2])\n"
        "with tarfile.open('%1/site.tar', 'w') as t:\n"
        "    data = b'index\\n'\n"
        "    info = tarfile.TarInfo('site/index.html'); info.size = len(data)\n"
        "    t.addfile(info, io.BytesIO(data))\n"
        "    link = tarfile.TarInfo('site/passwd'); link.type = tarfile.SYMTYPE; link.linkname = '../../../etc/passwd'\n"
        "    t.addfile(link)\n").arg(root);
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script});
    QFile::remove(root + QStringLiteral("/whole.zip"));

    auto* archivePane = new ArchiveViewController;
    MainWindowController window(new MainViewController(MainViewController::Panes{nullptr, archivePane, nullptr}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    // Results reach the list as in the application.
    ArchiveResultRows resultRows(archivePane);
    setResultPane(&resultRows);
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    ZipManagerJobMonitor job;
    window.setJobMonitor(&job);
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    installToolbarLaunchers();
    window.move(60, 40);
    window.show();
    QTest::qWait(300);
    archivePane->showLocalFileContent(root);
    QTest::qWait(800);

    extractAndWait(root + QStringLiteral("/Field reports.zip"));
    shoot("1-damaged-extraction-alert");
    closeAlerts();
    extractAndWait(root + QStringLiteral("/site.tar"));
    shoot("2-link-left-out-alert");
    closeAlerts();

    setResultPane(nullptr);
    platform::setProgressSheetPresenter(nullptr);
    window.setJobMonitor(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
