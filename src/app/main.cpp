#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "browser/result_rows.h"
#include "dialogs/alerts.h"
#include "dialogs/folder_panel_picker.h"
#include "dialogs/password_window.h"
#include "dialogs/progress_sheet_dialog.h"
#include "dragdrop/drag_folders.h"
#include "model/settings_loading.h"
#include "model/settings_records.h"
#include "operations/compress_launchers.h"
#include "operations/extract_launchers.h"
#include "operations/launcher_services.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "platform/display_check.h"
#include "platform/notifier.h"
#include "platform/password_prompt.h"
#include "platform/progress_sheet.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "platform/start_environment.h"
#include "preview/preview_controller.h"
#include "preview/quick_look_viewers.h"
#include "services/app_sound.h"
#include "services/bookmark_manager.h"
#include "services/dispatch.h"
#include "services/run_leftovers.h"
#include "services/standard_folders.h"
#include "settings/window_access_prompter.h"
#include "shell/app_delegate.h"
#include "shell/close_while_blocked.h"
#include "shell/launcher_files.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/selection_hooks.h"
#include "shell/start_paths.h"
#include "shell/toolbar_launchers.h"
#include "shell/window_operation_host.h"
#include "workspace/workspace_view_controller.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// --help and --version are answered on standard output, anything else wrong with the command line with
// the usage on standard error; nothing when the command line asks for a run.
std::optional<int> answerCommandLine(const CommandLineParse& parsed)
{
    if (parsed.help) {
        std::fputs(commandLineUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.version) {
        std::fputs("brambole " BRAMBOLE_VERSION "\n", stdout);
        return 0;
    }
    if (!parsed.request) {
        // Only the argument at fault is named, never the rest of the command line.
        std::fprintf(stderr, "brambole: %s\n\n%s", parsed.error.toLocal8Bit().constData(),
                     commandLineUsage().toLocal8Bit().constData());
        return 2;
    }
    return std::nullopt;
}

// What a start settles before it needs a window of its own: the command line is answered, a running
// instance is handed the request (its window tells what cannot be used), and what cannot be used is told
// on standard error when no window will tell it: without a display, or when nothing is left to open a
// window for. A status when the start ends there.
std::optional<int> settleStart(const CommandLineParse& parsed, const QString& socketPath, bool windowFollows,
                               bool* nothingUsable)
{
    if (const std::optional<int> answered = answerCommandLine(parsed))
        return answered;
    if (platform::forwardToRunningInstance(socketPath, *parsed.request))
        return 0;
    const StartPaths checked = checkStartPaths(*parsed.request);
    *nothingUsable = checked.usable.isEmpty() && !checked.problems.isEmpty();
    if (!windowFollows || *nothingUsable)
        for (const QString& problem : checked.problems)
            std::fprintf(stderr, "brambole: %s\n", problem.toLocal8Bit().constData());
    return std::nullopt;
}

// Without a display there is no window: what can be done without one is done (a running instance on
// another display still takes the files), then the start ends saying why, instead of Qt's abort.
int startWithoutDisplay(int argc, char* argv[], const QString& reason)
{
    QCoreApplication app(argc, argv);
    // Judged as the window's road judges them: QCoreApplication leaves Qt's GUI options in place.
    const CommandLineParse parsed = parseCommandLine(platform::withoutQtGuiOptions(QCoreApplication::arguments().mid(1)),
                                                     QDir::currentPath());
    bool nothingUsable = false;
    if (const std::optional<int> status = settleStart(parsed, platform::singleInstanceSocketPath(), false, &nothingUsable))
        return *status;
    std::fprintf(stderr, "brambole: %s\n", reason.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
    // With TZ unset, every local-time conversion the archive handlers make (one per listed item
    // time in zip) reads /etc/localtime again. Set before any thread starts.
    if (!std::getenv("TZ"))
        ::setenv("TZ", ":/etc/localtime", 0);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The usage and the version need no display: asked for alone, they are answered before Qt starts.
    {
        const CommandLineParse early = parseCommandLine(arguments, QDir::currentPath());
        if (early.help || early.version)
            return *answerCommandLine(early);
    }
    // Before Qt reads the environment, and before any thread starts.
    platform::settleStartEnvironment();
    // The check's X connection stays open until Qt has made its own (see DisplayHold).
    platform::DisplayHold display;
    const QString noDisplay = platform::missingDisplayReason(arguments, &display);
    if (!noDisplay.isEmpty())
        return startWithoutDisplay(argc, argv, noDisplay);

    platform::makeSettledRuntimeFolder();
    std::optional<platform::PlatformStartGuard> platformStarts(std::in_place);
    QApplication app(argc, argv);
    platformStarts.reset();
    display.release();
    QApplication::setApplicationName(QStringLiteral("Brambole"));
    QApplication::setApplicationVersion(QStringLiteral(BRAMBOLE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("brambole"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/brambole.svg")));

    const CommandLineParse parsed =
        parseCommandLine(platform::withoutQtGuiOptions(QApplication::arguments().mid(1)), QDir::currentPath());
    const QString socketPath = platform::singleInstanceSocketPath();
    bool nothingUsable = false;
    if (const std::optional<int> status = settleStart(parsed, socketPath, true, &nothingUsable))
        return *status;
    // Nothing to hand over and no window up: no window is opened just to say so.
    if (nothingUsable)
        return 1;
    // A termination signal ends the run as Quit does, so that it still cleans up; one that comes
    // during the start waits until the window can act on it.
    platform::QuitSignals quitSignals;
    platform::SingleInstanceServer server;
    server.listen(socketPath);
    // What earlier runs that ended abruptly could not tidy away: drag folders, scratch folders and
    // extraction staging folders.
    drag_folders::removeStale();
    run_leftovers::sweepEndedRuns();

    const QStringList sounds = APPSound::share().sSoundNames;
    initConfig(SettingsLoadContext{globalGetUserDownloadsPath(), qint64(sounds.size()), sounds});
    // The grants of earlier runs, before anything can store a new one: the store is written whole,
    // so a grant stored before loading would replace them all.
    const bool bookmarksLoaded = BookmarkManager::share().loadBookmarks();
    initOperations();
    OperationsArchiveBackend archives;
    setBrowserArchiveBackend(&archives);
    auto* archivePane = new ArchiveViewController;
    auto* previewPane = new PreviewController;
    installQuickLookViewers();
    auto* workspacePane = new WorkspaceViewController;
    workspacePane->initData(bookmarksLoaded);
    // The main view records the three panes in their globals and links them to each other.
    MainWindowController window(
        new MainViewController(MainViewController::Panes{workspacePane, archivePane, previewPane}, nullptr));
    connectArchivePaneToToolbar(archivePane);
    connectWorkspacePaneToToolbar(workspacePane);
    WindowOperationHost host(&window);
    ZipManager::share().setHost(&host);
    ZipManagerJobMonitor job;
    window.setJobMonitor(&job);
    ProgressSheetDialogPresenter sheets(&window);
    platform::setProgressSheetPresenter(&sheets);
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    platform::DBusNotifier notifications;
    notifications.setSoundPlayer([](const QString& name) { APPSound::share().playSound(name); });
    platform::setNotifier(&notifications);

    CloseWhileBlockedFilter closeButton(&window);
    app.installNativeEventFilter(&closeButton);
    FolderPanelPicker folders(&window);
    setFolderPicker(&folders);
    WindowAccessPrompter accessQuestions(window.mainViewController());
    platform::setAccessPrompter(&accessQuestions);
    ArchiveResultRows resultRows(archivePane);
    setResultPane(&resultRows);
    installToolbarLaunchers();

    AppDelegate delegate(&window);
    delegate.setUncompressAsDefault(&globalUncompressAsDefault);
    delegate.setCompressAsDefault(&globalCompressAsDefault);
    delegate.setUncompressHere(&globalUncompressHere);
    delegate.setProblemTeller([&window](const QStringList& sentences) {
        globalPopupAlertMessageInSheetModal(&window, sentences.join(u'\n'));
    });
    // A launcher icon's action names no files: the window asks for them.
    delegate.setFileAsker([&window](platform::InstanceVerb verb, std::function<void(const QStringList&)> chosen) {
        askForLauncherFiles(&window, verb, std::move(chosen));
    });
    // A start or a file-manager action that comes while a job runs (or the user is being asked about
    // one) waits for it instead of being turned away; an alert that only tells holds nothing back.
    delegate.setBusyCheck([] { return ZipManager::share().isWork() || answerAwaited(); });
    QObject::connect(&server, &platform::SingleInstanceServer::requestReceived, &delegate, &AppDelegate::handleRequest);

    QObject::connect(&quitSignals, &platform::QuitSignals::received, &window, &MainWindowController::quitWithoutAsking);

    // Started to open files (or to ask for them), the window comes up as it is; otherwise as the user
    // set it.
    const bool plainStart = parsed.request->paths.isEmpty() && parsed.request->verb == platform::InstanceVerb::Open;
    if (_G_.sGeneralConfig.bMiniAtRun && plainStart)
        window.showMinimized();
    else
        window.show();
    if (!plainStart)
        QTimer::singleShot(0, &delegate, [&] { delegate.handleRequest(*parsed.request); });

    const int status = QApplication::exec();
    setApplicationQuitting(true);
    drag_folders::removeAll();
    // A job still running is cancelled and waited for; remembered passwords are wiped.
    ZipManager::share().shutdown();
    ZipManager::share().setHost(nullptr);
    window.setJobMonitor(nullptr);
    setFolderPicker(nullptr);
    platform::setAccessPrompter(nullptr);
    setResultPane(nullptr);
    platform::setNotifier(nullptr);
    platform::setPasswordPrompt(nullptr);
    platform::setProgressSheetPresenter(nullptr);
    setBrowserArchiveBackend(nullptr);
    run_leftovers::forgetOwnNotes();
    return status;
}
