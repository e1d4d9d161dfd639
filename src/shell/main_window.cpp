#include "shell/main_window.h"

#include "browser/view_content_info.h"
#include "dialogs/alert_runner.h"
#include "dialogs/alerts.h"
#include "dialogs/password_window.h"
#include "model/settings_records.h"
#include "model/strings.h"
#include "operations/zip_manager.h"
#include "platform/desktop_launch.h"
#include "settings/general_config_controller.h"
#include "services/dispatch.h"
#include "services/file_removal.h"
#include "services/standard_folders.h"
#include "shell/desktop_failure_alert.h"
#include "shell/job_monitor.h"
#include "shell/main_menu_bar.h"
#include "shell/main_view.h"
#include "shell/segmented_control.h"
#include "shell/selection_state.h"
#include "shell/split_view.h"
#include "shell/update_checker.h"
#include "shell/window_status_bar.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

QPointer<MainWindowController> g_sMainWindowController;

namespace {

constexpr int kWaitPollMs = 50;

QIcon icon(const QString& name)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

}  // namespace

MainWindowController::MainWindowController(MainViewController* mainView, QWidget* parent)
    : QMainWindow(parent),
      m_mainView(mainView ? mainView : new MainViewController),
      m_ctrlToolbar(new QToolBar(this)),
      m_ctrlSegmentedControl(new SegmentedControl(2)),
      m_updateChecker(new UpdateChecker(this, this)),
      m_statusLine(new WindowStatusBar(this)),
      m_sFileMenu(new QMenu(this)),
      m_ctrlCompressMenu(new QMenu(this)),
      m_ctrlUncompressMenu(new QMenu(this))
{
    g_sMainWindowController = this;
    setWindowTitle(QStringLiteral("Brambole"));
    setWindowIcon(icon(QStringLiteral("brambole")));
    setMinimumSize(MainViewController::kMinimumContentWidth, 360);

    m_ctrlToolbar->setObjectName(QStringLiteral("mainToolbar"));
    m_ctrlToolbar->setMovable(false);
    m_ctrlToolbar->setFloatable(false);
    m_ctrlToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_ctrlToolbar->setIconSize(QSize(28, 28));
    m_ctrlToolbar->toggleViewAction()->setVisible(false);
    addToolBar(Qt::TopToolBarArea, m_ctrlToolbar);

    m_ctrlSegmentedControl->setToolTip(localizedString(QStringLiteral("msg.toggleSidebars")));
    m_ctrlToolbar->addWidget(m_ctrlSegmentedControl);
    m_ctrlToolbar->addSeparator();
    m_ctrlFileButton = addToolButton(QStringLiteral("file"), QStringLiteral("msg.file"));
    m_ctrlCompressButton = addToolButton(QStringLiteral("compress"), QStringLiteral("msg.toolbarCompress"));
    m_ctrlUncompressButton = addToolButton(QStringLiteral("extract"), QStringLiteral("msg.toolbarExtract"));
    m_ctrlTestButton = addToolButton(QStringLiteral("test"), QStringLiteral("msg.toolbarTest"));
    // The identifiers by which the selection finds the items it enables.
    m_ctrlFileButton->setObjectName(QStringLiteral("file"));
    m_ctrlCompressButton->setObjectName(QStringLiteral("compress"));
    m_ctrlUncompressButton->setObjectName(QStringLiteral("uncompress"));
    m_ctrlTestButton->setObjectName(QStringLiteral("test"));
    auto* spacer = new QWidget(m_ctrlToolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ctrlToolbar->addWidget(spacer);
    m_settingsButton = addToolButton(QStringLiteral("settings"), QStringLiteral("msg.toolbarSettings"));
    m_ctrlFeedbackButton = addToolButton(QStringLiteral("update"), QStringLiteral("msg.checkForUpdates"));

    // Compress, Extract and Test follow the selection; with none they rest.
    disableAllOptionButtons();
    connect(m_ctrlFileButton, &QToolButton::clicked, this, &MainWindowController::clickViewButton);
    connect(m_ctrlCompressButton, &QToolButton::clicked, this, &MainWindowController::clickCompressButton);
    connect(m_ctrlUncompressButton, &QToolButton::clicked, this, &MainWindowController::clickUncompressButton);
    connect(m_ctrlTestButton, &QToolButton::clicked, this, &MainWindowController::clickTestButton);

    connect(m_settingsButton, &QToolButton::clicked, this, &MainWindowController::clickConfigButton);
    connect(m_ctrlFeedbackButton, &QToolButton::clicked, this, &MainWindowController::clickFeedbackButton);
    connect(m_ctrlSegmentedControl, &SegmentedControl::segmentClicked, this, &MainWindowController::clickSidebar);

    m_mainView->setParent(this);
    setCentralWidget(m_mainView);
    PasswordWindow::setAnchorView(m_mainView);
    connect(m_mainView, &MainViewController::sidebarStateChanged, this, [this](int segment, bool selected) {
        if (segment == 0)
            setLeftSidebarState(selected);
        else
            setRightSidebarState(selected);
    });

    // The menu bar, with the keys of the desktop; its items call what the toolbar and the panes call.
    m_menuBar = new MainMenuBar(this);

    setStatusBar(m_statusLine);
    m_statusLine->setShownByUser(_G_.sGeneralConfig.bShowStatusBar);
    connect(&GeneralConfigSignals::share(), &GeneralConfigSignals::statusBarChanged, m_statusLine,
            &WindowStatusBar::setShownByUser);
    // What the desktop could not do for the window (a reveal, an open) is told over it: the program that
    // tried writes nowhere.
    platform::setDesktopFailureTeller(
        [window = QPointer<MainWindowController>(this)](const QString& sentence, platform::DesktopAct act) {
            if (window)
                tellDesktopFailureOverWindow(window, sentence, act);
        });

    // The window opens around its view at the view's own first size: the bars above and below it
    // (menu bar, toolbar, status line) are laid out first, and the window adds what they take.
    const QSize view = m_mainView->size();
    layout()->activate();
    resize(view + size() - m_mainView->size());
    initCtrl();
    initData();
}

void MainWindowController::initCtrl()
{
    applyThemeChanged();
    m_ctrlSegmentedControl->setSegmentIcon(0, icon(QStringLiteral("leftSidebar_u")));
    // The main view takes a change of appearance itself, as a palette change; the toggle's images follow.
    connect(m_mainView, &MainViewController::themeChanged, this, &MainWindowController::applyThemeChanged);
}

QStringList MainWindowController::temporaryFolders()
{
    if (globalGetTemporaryPath().isEmpty())
        return {};  // no private scratch folder: nothing may be written
    return {g_strTempTarPath(), g_strTempViewPath(), g_strTempUncompressPath()};
}

void MainWindowController::initData()
{
    // Whatever an earlier run left in them is gone before this run uses them.
    const QStringList folders = temporaryFolders();
    for (const QString& folder : folders)
        globalCreateDirectory(folder);
    for (const QString& folder : folders)
        globalDeleteAllInDirectory(folder);
}

MainWindowController::~MainWindowController() = default;

QToolButton* MainWindowController::addToolButton(const QString& iconName, const QString& textKey)
{
    auto* button = new QToolButton(m_ctrlToolbar);
    button->setIcon(icon(iconName));
    button->setText(localizedString(textKey));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    m_ctrlToolbar->addWidget(button);
    return button;
}

QToolButton* MainWindowController::toolbarButton(MainToolbarPos pos) const
{
    switch (pos) {
    case MainToolbarPos::file: return m_ctrlFileButton;
    case MainToolbarPos::compress: return m_ctrlCompressButton;
    case MainToolbarPos::uncompress: return m_ctrlUncompressButton;
    case MainToolbarPos::test: return m_ctrlTestButton;
    case MainToolbarPos::feedback: return m_ctrlFeedbackButton;
    }
    return nullptr;
}

void MainWindowController::setJobMonitor(JobMonitor* monitor)
{
    m_monitor = monitor;
    m_mainView->startProgressTimer(monitor);
}

QRect MainWindowController::getWindowsShowRect() const
{
    return m_mainView->geometry();
}

void MainWindowController::setLeftSidebarState(bool selected)
{
    if (selected == m_leftSidebarSelected)
        return;
    m_ctrlSegmentedControl->setSegmentIcon(0, icon(selected ? QStringLiteral("leftSidebar_u") : QStringLiteral("leftSidebar")));
    m_leftSidebarSelected = selected;
}

void MainWindowController::setRightSidebarState(bool selected)
{
    if (selected == m_rightSidebarSelected)
        return;
    m_ctrlSegmentedControl->setSegmentIcon(1,
                              icon(selected ? QStringLiteral("rightSidebar_u") : QStringLiteral("rightSidebar")));
    m_rightSidebarSelected = selected;
}

void MainWindowController::applyThemeChanged()
{
    if (!m_leftSidebarSelected)
        m_ctrlSegmentedControl->setSegmentIcon(0, icon(QStringLiteral("leftSidebar")));
    if (!m_rightSidebarSelected)
        m_ctrlSegmentedControl->setSegmentIcon(1, icon(QStringLiteral("rightSidebar")));
}

QToolButton* MainWindowController::getToolbarItem(const QString& strIdentifier) const
{
    // The toolbar's items are fixed members: map the identifier to them instead of searching children.
    const std::pair<const char*, QToolButton*> items[] = {
        {"file", m_ctrlFileButton},
        {"compress", m_ctrlCompressButton},
        {"uncompress", m_ctrlUncompressButton},
        {"test", m_ctrlTestButton},
    };
    for (const auto& [identifier, button] : items)
        if (strIdentifier == QLatin1String(identifier))
            return button;
    return nullptr;
}

void MainWindowController::enableCompressButton(bool enable)
{
    if (QToolButton* item = getToolbarItem(QStringLiteral("compress")))
        item->setEnabled(enable);
}

void MainWindowController::enableUncompressButton(bool enable)
{
    if (QToolButton* item = getToolbarItem(QStringLiteral("uncompress")))
        item->setEnabled(enable);
}

void MainWindowController::enableTestButton(bool enable)
{
    if (QToolButton* item = getToolbarItem(QStringLiteral("test")))
        item->setEnabled(enable);
}

void MainWindowController::disableAllOptionButtons()
{
    g_sCurSelectTableInfo.clearUp();
    enableCompressButton(false);
    enableUncompressButton(false);
    enableTestButton(false);
}

void MainWindowController::clickConfigButton()
{
    m_mainView->popupConfigViewController();
}

void MainWindowController::clickFeedbackButton()
{
    m_updateChecker->check(updateFeedAddress());
}

void MainWindowController::clickSidebar(int segment)
{
    if (segment == 0)
        m_mainView->clickLeftButton();
    else if (segment == 1)
        m_mainView->clickRightButton();
}

void MainWindowController::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    m_mainView->windowDidMove();
}

void MainWindowController::closeEvent(QCloseEvent* event)
{
    if (m_readyToClose || !m_monitor || !m_monitor->isWork()) {
        event->accept();
        return;
    }
    event->ignore();
    if (m_waitTimer || m_askingToQuit)
        return;  // already stopping the job, or already asking
    // The user started nothing that would be lost: the window's own read stops, and the window closes.
    if (!m_monitor->isWorkToAskAbout()) {
        stopJobAndClose();
        return;
    }
    m_askingToQuit = true;
    AlertEx alert(this);
    setAlertKind(&alert, AlertKind::question);
    alert.setWindowTitle(applicationDisplayName());
    alert.setText(localizedString(QStringLiteral("msg.quitWhileWorking")));
    alert.addResponseButton(localizedString(QStringLiteral("msg.stopAndQuit")));
    alert.addResponseButton(localizedString(QStringLiteral("msg.cancel")));
    const int answer = alert.runModal(m_mainView);
    m_askingToQuit = false;
    // The job may have ended while the user was asked: then the window simply closes.
    if (answer != AlertEx::kAlertFirstButtonReturn)
        return;
    stopJobAndClose();
}

void MainWindowController::quitWithoutAsking()
{
    m_quitWhenClosed = true;
    if (m_monitor && m_monitor->isWork()) {
        stopJobAndClose();
        return;
    }
    setApplicationQuitting(true);
    m_readyToClose = true;
    close();
    // A dialog or an alert may still be open: the event loop ends all the same, its own included.
    QCoreApplication::quit();
}

void MainWindowController::stopJobAndClose()
{
    if (m_waitTimer)
        return;  // already stopping the job
    // A worker that waits for a password gets "cancelled"; later questions are not asked at all.
    setApplicationQuitting(true);
    if (PasswordWindow* prompt = PasswordWindow::current())
        prompt->reject();
    m_monitor->userCancelWork();
    // The event loop keeps running while the worker winds down: it may still hand work to this
    // thread (its last progress, hiding its sheet) and must not find the thread blocked.
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(kWaitPollMs);
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        if (m_monitor->isWork()) {
            m_monitor->userCancelWork();
            return;
        }
        m_waitTimer->stop();
        m_readyToClose = true;
        close();
        if (m_quitWhenClosed)
            QCoreApplication::quit();
    });
    m_waitTimer->start();
}
