#include "shell/main_view.h"

#include "browser/archive_view_controller.h"
#include "dialogs/password_window.h"
#include "dialogs/sheet_placement.h"
#include "preview/preview_controller.h"
#include "settings/config_view_controller.h"
#include "shell/pane_placeholder.h"
#include "shell/progress_timer.h"
#include "shell/selection_hooks.h"
#include "shell/split_view.h"
#include "shell/theme.h"
#include "workspace/workspace_view_controller.h"

#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

QPointer<MainViewController> g_sMainViewController;

namespace {
constexpr double kLeftSnapLimit = MainViewController::kLeftDivideMinPosition / 2;  // below: collapse
constexpr double kPreviewCollapseWidth = 100.0;  // a narrower preview is never kept
}  // namespace

MainViewController::MainViewController(QWidget* parent) : MainViewController(Panes{}, parent) {}

MainViewController::MainViewController(const Panes& panes, QWidget* parent)
    : QWidget(parent), m_splitView(new SplitView(this)), m_sTimer(new ProgressTimer(nullptr, this))
{
    setObjectName(QStringLiteral("mainView"));
    // The three split items, workspace, archive browser and preview, in this order.
    m_splitView->addWidget(panes.workspace ? panes.workspace : new PanePlaceholder(PanePlaceholder::Side));
    m_splitView->addWidget(panes.archive ? panes.archive : new PanePlaceholder(PanePlaceholder::Centre));
    m_splitView->addWidget(panes.preview ? panes.preview : new PanePlaceholder(PanePlaceholder::Side));
    initCtrlAndData();
}

void MainViewController::initCtrlAndData()
{
    g_sMainViewController = this;
    initCtrl();
    initData();
}

void MainViewController::initCtrl()
{
    resize(798, 550);
    applyThemeChange();
    // The archive browser takes up every change of the window's width; the side panes keep theirs.
    m_splitView->setStretchFactor(0, 0);
    m_splitView->setStretchFactor(1, 1);
    m_splitView->setStretchFactor(2, 0);
    pane(1)->setMinimumWidth(int(kMiddleViewMinWidth));
    // The divider rules keep a preview from 100 wide, counted from the divider's position, so with the
    // divider's own pixel; the splitter must not stop the pane sooner on its own.
    pane(2)->setMinimumWidth(int(kPreviewCollapseWidth) - m_splitView->handleWidth());
    m_splitView->setConstraint([this](int p, int divider) { return int(constrainSplitPosition(p, divider)); });
    // The window system does not tell when the user starts resizing the window: the widths a resize
    // keeps are taken whenever the user has dragged a divider, so that they are the user's own.
    connect(m_splitView, &SplitView::dividerDragged, this, [this] { windowWillResize(); });
    // The dividers are placed (workspace 220 wide, preview collapsed) once the split view has a width:
    // at the first resize (initLayout).
}

void MainViewController::initData()
{
    auto* workspace = qobject_cast<WorkspaceViewController*>(pane(0));
    auto* archive = qobject_cast<ArchiveViewController*>(pane(1));
    auto* preview = qobject_cast<PreviewController*>(pane(2));
    if (workspace && archive) {
        workspace->m_sArchiveViewController = archive;
        archive->m_sWorkspaceViewController = workspace;
        // The browser reaches the preview through its preview hooks: whether the pane is open, what it
        // shows and when it is cleared.
        connectArchivePaneToPreview(archive, this, preview);
    }
    // A split item that is a placeholder (a window made without that pane) leaves its global alone.
    if (archive)
        g_sArchiveViewController = archive;
    if (workspace)
        g_sWorkspaceViewController = workspace;
    if (preview)
        g_sPreviewController = preview;
    m_sTimer->start();
}

MainViewController::~MainViewController()
{
    mouseExited(nullptr);
}

QWidget* MainViewController::pane(int index) const
{
    return m_splitView->widget(index);
}

void MainViewController::startProgressTimer(JobMonitor* monitor)
{
    m_sTimer->setMonitor(monitor);
    m_sTimer->timerHandle();
}

double MainViewController::splitWidth() const
{
    return m_splitView->width();
}

double MainViewController::paneWidth(int index) const
{
    return pane(index)->width();
}

void MainViewController::initLayout()
{
    m_splitView->setPaneCollapsed(0, false);
    m_splitView->setPaneCollapsed(1, false);
    m_splitView->setPaneCollapsed(2, true);
    m_splitView->setDividerPosition(0, int(kLeftDivideMinPosition));
    m_curLeftViewWidth = kLeftDivideMinPosition;
    m_curRightViewWidth = 0;
    m_laidOut = true;
}

void MainViewController::setLeftSidebarState(bool selected)
{
    emit sidebarStateChanged(0, selected);
}

void MainViewController::setRightSidebarState(bool selected)
{
    emit sidebarStateChanged(1, selected);
}

bool MainViewController::isPreviewCollapsed() const
{
    return m_splitView->isPaneCollapsed(2);
}

void MainViewController::clickLeftButton()
{
    const bool open = m_splitView->isPaneCollapsed(0);
    m_splitView->setPaneCollapsed(0, !open);
    if (open) {
        // The workspace always reopens at its minimum, whatever width it had.
        m_splitView->setDividerPosition(0, int(kLeftDivideMinPosition));
        m_curLeftViewWidth = kLeftDivideMinPosition;
    }
    setLeftSidebarState(open);
    if (!isPreviewCollapsed())
        m_splitView->setDividerPosition(1, int(splitWidth() - m_curRightViewWidth));
}

void MainViewController::clickRightButton()
{
    const bool open = isPreviewCollapsed();
    m_splitView->setPaneCollapsed(2, !open);
    if (open) {
        if (m_curRightViewWidth <= 0)
            m_curRightViewWidth = kRightViewMinWidth;
        m_splitView->setDividerPosition(1, int(splitWidth() - m_curRightViewWidth));
    } else if (m_curRightViewWidth <= 0) {
        m_curRightViewWidth = kRightViewMinWidth;
    }
    setRightSidebarState(open);
    if (!m_splitView->isPaneCollapsed(0)) {
        m_splitView->setDividerPosition(0, int(kLeftDivideMinPosition));
        m_curLeftViewWidth = kLeftDivideMinPosition;
    }
}

void MainViewController::hidePreviewView()
{
    if (!isPreviewCollapsed())
        clickRightButton();
}

double MainViewController::constrainSplitPosition(double p, int dividerIndex)
{
    const double V = width();
    const double S = splitWidth();
    if (dividerIndex == 0) {
        // Dragged out of the edge far enough, a collapsed workspace opens again.
        if (p >= kLeftSnapLimit && m_splitView->isPaneCollapsed(0)) {
            m_splitView->setPaneCollapsed(0, false);
            setLeftSidebarState(true);
        }
        if (p >= kLeftDivideMinPosition) {
            if (isPreviewCollapsed())
                return V - p < kMiddleViewMinWidth ? V - kMiddleViewMinWidth : p;
            const double W2 = paneWidth(2);
            if (kMiddleViewMinWidth + W2 >= S - 10)
                return kLeftDivideMinPosition;
            return V - p < kMiddleViewMinWidth + W2 ? V - (kMiddleViewMinWidth + W2) : p;
        }
        if (p >= kLeftSnapLimit) {
            setLeftSidebarState(true);
            return kLeftDivideMinPosition;
        }
        m_splitView->setPaneCollapsed(0, true);
        setLeftSidebarState(false);
        return 1.0;
    }
    if (dividerIndex == 1) {
        const bool workspaceOpen = !m_splitView->isPaneCollapsed(0);
        const double need = kMiddleViewMinWidth + (workspaceOpen ? paneWidth(0) : 0);
        if (need >= S)
            return S - kRightViewMinWidth;
        if (p <= need) {
            m_curRightViewWidth = S - need;
            return need;
        }
        if (S - p < kPreviewCollapseWidth) {
            if (isPreviewCollapsed())
                return S - 1;  // not dragged out far enough to open
            m_curRightViewWidth = 0;
            setRightSidebarState(false);
            const double W0 = workspaceOpen ? paneWidth(0) : 0;
            m_splitView->setPaneCollapsed(2, true);
            if (workspaceOpen)
                m_splitView->setDividerPosition(0, int(W0));
            return S - 1;
        }
        if (isPreviewCollapsed()) {
            // Dragged out of the edge far enough, a collapsed preview opens again.
            m_splitView->setPaneCollapsed(2, false);
            if (workspaceOpen)
                m_splitView->setDividerPosition(0, int(paneWidth(0)));
        }
        setRightSidebarState(true);
        m_curRightViewWidth = S - p;
        return p;
    }
    return p;
}

void MainViewController::windowWillResize()
{
    // A collapsed pane has no width to keep; its remembered width is the one it opens with again.
    if (!m_splitView->isPaneCollapsed(0))
        m_curLeftViewWidth = paneWidth(0);
    if (!isPreviewCollapsed())
        m_curRightViewWidth = splitWidth() - m_splitView->dividerPosition(1);
}

void MainViewController::windowDidResize()
{
    const bool workspaceOpen = !m_splitView->isPaneCollapsed(0);
    if (workspaceOpen)
        m_splitView->setDividerPosition(0, int(m_curLeftViewWidth));
    if (!isPreviewCollapsed()) {
        // The preview keeps its remembered width. Only a window too narrow for it takes width from a
        // preview wider than the one it opens with, down to that width, so that the browser keeps its
        // own minimum and the workspace its width; the remembered width comes back when the window
        // grows again. A narrower preview is as the user left it.
        const double room = splitWidth() - (workspaceOpen ? m_curLeftViewWidth + 1 : 0) - kMiddleViewMinWidth - 1;
        const double right = std::min(m_curRightViewWidth, std::max(kRightViewMinWidth, room));
        m_splitView->setDividerPosition(1, int(splitWidth() - right));
    }
}

void MainViewController::windowDidMove()
{
    // The password window stands over this view like a sheet of it; it goes along with the window.
    if (PasswordWindow* prompt = PasswordWindow::current())
        placeOverView(prompt, this);
}

void MainViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // One pixel of margin left and right, and a free strip below the panes.
    m_splitView->setGeometry(1, 0, std::max(0, width() - 2), std::max(0, height() - kBottomStrip));
    if (!m_laidOut) {
        if (m_splitView->width() > 0)
            initLayout();
        return;
    }
    windowDidResize();
}

void MainViewController::applyThemeChange()
{
    m_borderColor = splitBorderColor(globalIsDarkMode(palette()));
    update();
    if (g_sArchiveViewController)
        g_sArchiveViewController->applyThemeChange();
}

void MainViewController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyThemeChange();
        emit themeChanged();
    }
}

void MainViewController::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_borderColor);
    pen.setWidthF(0.8);
    painter.setPen(pen);
    const QRectF frame = QRectF(m_splitView->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5);
    painter.drawRoundedRect(frame, 2, 2);
}

QDialog* MainViewController::popupConfigViewController()
{
    QDialog* dialog = m_settingsFactory ? m_settingsFactory(window()) : new ConfigViewController(window());
    if (!dialog)
        return nullptr;
    // Every opening makes a new settings window; the sheet alone keeps it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    makeSheetOf(dialog, window());
    dialog->open();
    return dialog;
}
