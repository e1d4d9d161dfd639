// Takes screenshots of the application-modal windows that stand over the main view: the question asked
// when the window closes while a job runs (an alert run modally over the view), the folder-access question,
// and the password window before and after the alert that an empty password brings, with what is typed
// next. Not a test: run it under a real X server with a window manager and a folder for the PNGs:
//   tests/support/with_x_server.py sh tests/desktop/run_with_openbox.sh build/tests/modal_tour OUTDIR

#include "dialogs/alert_runner.h"
#include "dialogs/password_window.h"
#include "model/strings.h"
#include "preview/preview_controller.h"
#include "screen_shots.h"
#include "settings/window_access_prompter.h"
#include "shell/job_monitor.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "workspace/workspace_view_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

using screens::shoot;
using screens::waitFor;

struct RunningJob : JobMonitor {
    bool isWork() const override { return true; }
    std::uint32_t completedPercent() const override { return 40; }
    void userCancelWork() override {}
};

AlertEx* modalAlert()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* alert = qobject_cast<AlertEx*>(w); alert && alert->isVisible())
            return alert;
    return nullptr;
}

QMessageBox* alertOver(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>())
        if (box->isVisible())
            return box;
    return nullptr;
}

// Keys as a user's: from the X server, to the window that has the focus.
void xdotool(const QStringList& arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (!screens::startWindowTour(argc, argv))
        return 2;

    QTemporaryDir scratch;
    const QString root = scratch.path() + QStringLiteral("/Documents");
    screens::writeFile(root + QStringLiteral("/report.txt"));
    screens::writeFile(root + QStringLiteral("/summary.txt"));

    auto* workspacePane = new WorkspaceViewController;
    auto* archivePane = new ArchiveViewController;
    auto* previewPane = new PreviewController;
    workspacePane->initData(true);
    MainWindowController window(
        new MainViewController(MainViewController::Panes{workspacePane, archivePane, previewPane}, nullptr));
    window.resize(1000, 600);
    window.move(60, 40);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "modal_tour: the window never became active\n");
        return 1;
    }
    archivePane->showLocalFileContent(root);
    waitFor([&] { return screens::rowNamed(archivePane, QStringLiteral("report.txt")).isValid(); });

    // Closing the window while a job runs: the question stands over the main view.
    RunningJob job;
    window.setJobMonitor(&job);
    QTimer::singleShot(0, &window, [] {
        waitFor([] { return modalAlert() != nullptr; });
        shoot("1-quit-question-over-the-main-view");
        if (AlertEx* alert = modalAlert())
            alert->buttons().last()->click();
    });
    window.close();
    window.setJobMonitor(nullptr);

    // The folder-access question, as a reading of a folder that may not be read asks it.
    WindowAccessPrompter access(window.mainViewController());
    QTimer::singleShot(0, &window, [] {
        waitFor([] { return modalAlert() != nullptr; });
        shoot("2-folder-access-question");
        if (AlertEx* alert = modalAlert())
            alert->buttons().last()->click();
    });
    const auto msg = [](const char* key) { return localizedString(QLatin1String(key)); };
    access.askHowToGrant(msg("msg.userChooseFolderBegin") + QStringLiteral("Private") + msg("msg.userChooseFolderEnd"),
                         msg("msg.promptGrantAccessInfo"), msg("msg.grantAccess"), msg("msg.fileAccess"),
                         msg("msg.cancel"));

    // The password window: as it opens, with the alert of an empty password, and after the alert, with
    // what is typed next.
    QTimer::singleShot(0, &window, [] {
        waitFor([] { return PasswordWindow::current() && PasswordWindow::current()->isActiveWindow(); });
        PasswordWindow* prompt = PasswordWindow::current();
        if (!prompt)
            return;
        shoot("3-password-window");
        QPushButton* ok = prompt->okButton();
        const QPoint centre = ok->mapToGlobal(ok->rect().center());
        xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        waitFor([&] { return alertOver(prompt) != nullptr; });
        shoot("4-password-empty-alert");
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        waitFor([&] { return alertOver(prompt) == nullptr; });
        shoot("5-password-after-the-alert");
        xdotool({QStringLiteral("type"), QStringLiteral("secret")});
        shoot("6-password-typed-after-the-alert");
        prompt->reject();
    });
    QString password;
    PasswordWindow::PopupInputPasswordWindow(password);
    return 0;
}
