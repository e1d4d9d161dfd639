// Takes screenshots of how a damaged archive is told: the alert of an extraction of a zip cut in half
// with the items that failed, the alert of a tar whose link was left out, and the Test of a 7z whose one
// encrypted item is damaged (names not encrypted) with the right password typed twice: the second
// question, then what the test says. Not a test: run it under a real X server with a window manager and
// a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/damaged_tour OUTDIR

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "browser/result_rows.h"
#include "dialogs/password_window.h"
#include "dialogs/progress_sheet_dialog.h"
#include "model/memory_settings_store.h"
#include "model/settings_records.h"
#include "model/settings_store.h"
#include "operations/extract_launchers.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/password_prompt.h"
#include "platform/progress_sheet.h"
#include "screen_shots.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/test_archive_action.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_operation_host.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    // One file encrypted with the password "key" (names not encrypted), one byte of its data changed.
    const QString encrypted = QStringLiteral(
        "import random, subprocess\n"
        "open('%1/plan.txt', 'wb').write(random.Random(9).randbytes(20000))\n"
        "subprocess.run(['%2', 'a', '-pkey', '%1/dmg-enc.7z', '%1/plan.txt'], check=True, stdout=subprocess.DEVNULL)\n"
        "data = bytearray(open('%1/dmg-enc.7z', 'rb').read()); data[32 + 10000] ^= 1\n"
        "open('%1/dmg-enc.7z', 'wb').write(data)\n").arg(root, QStringLiteral(BRAMBOLE_REFERENCE_7Z));
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), encrypted});
    QFile::remove(root + QStringLiteral("/plan.txt"));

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

    // Test with the right password, typed into each question as it comes. The window runs its own
    // event loop, so the answers come from a timer.
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    QPointer<PasswordWindow> answered;
    int questions = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        PasswordWindow* asking = PasswordWindow::current();
        if (!asking || !asking->isVisible() || asking == answered)
            return;
        answered = asking;
        asking->passwordField()->setText(QStringLiteral("key"));
        if (++questions == 2)
            shoot("3-damaged-encrypted-second-question");
        asking->okButton()->click();
    });
    user.start(300);
    globalTestArchiveFile(&window, root + QStringLiteral("/dmg-enc.7z"));
    QTest::qWait(500);
    screens::waitFor([] { return !ZipManager::share().isWork(); });
    QTest::qWait(800);
    shoot("4-damaged-encrypted-test-told");
    user.stop();
    closeAlerts();
    platform::setPasswordPrompt(nullptr);

    setResultPane(nullptr);
    platform::setProgressSheetPresenter(nullptr);
    window.setJobMonitor(nullptr);
    ZipManager::share().setHost(nullptr);
    setBrowserArchiveBackend(nullptr);
    return 0;
}
