/*
 * Checks the layout rules of the main view by driving it the way the user does: toggling panes,
 * dragging splitter handles with the mouse and resizing the window. The rules checked are that the
 * workspace divider snaps to 220 or collapses, the browser keeps at least 250, a preview under 100
 * wide collapses, and a resize changes only the browser's width. View builds a bare main view of a
 * chosen width and records every sidebarStateChanged signal, so a test can read the last state
 * sent for each segment. WindowOfRealPanes builds the full window with the application's three
 * panes over a fresh in-memory settings store. Widths exist only after layout, so every setup
 * shows the widget and processes events before measuring.
 */
#include "browser/archive_view_controller.h"
#include "model/memory_settings_store.h"
#include "model/settings_store.h"
#include "preview/preview_controller.h"
#include "shell/main_view.h"
#include "shell/main_window.h"
#include "shell/segmented_control.h"
#include "shell/split_view.h"
#include "shell/theme.h"
#include "support/test_env.h"
#include "workspace/workspace_view_controller.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A main view of a known width, laid out as at start.
struct View {
    // show() and processEvents() let the splitter lay out first, so widths and divider positions
    // are real numbers before any test reads them.
    explicit View(int width)
    {
        view.resize(width, 500);
        view.show();
        QCoreApplication::processEvents();
    }
    SplitView* split() const { return view.splitView(); }
    // The split view's width is the view's width less 2 (see the start-up test), and the divider
    // rules count positions against it: at a view width of 1000, S is 998.
    int S() const { return split()->width(); }
    int divider(int i) const { return split()->dividerPosition(i); }
    // The last state each sidebar segment was given, -1 when none.
    int segmentState(int segment) const
    {
        // Walks from the newest emission back, so a segment toggled several times reports only its
        // latest state; the bool comes back as 0 or 1.
        for (qsizetype i = spy.size() - 1; i >= 0; --i)
            if (spy.at(i).at(0).toInt() == segment)
                return spy.at(i).at(1).toBool();
        return -1;
    }
    MainViewController view;
    // Declared after view, so it is built after the view but before the constructor body runs, and
    // it also records signals from the first show and layout.
    QSignalSpy spy{&view, &MainViewController::sidebarStateChanged};
};

// Drags the handle of a divider with the mouse, as the user does.
void drag(SplitView* split, int divider, int toX)
{
    // In a QSplitter, handle 0 sits before the first pane and is never shown, so divider i is
    // moved by handle i + 1.
    QSplitterHandle* handle = split->handle(divider + 1);
    const QPoint grab(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    // The target is worked out in the splitter's coordinates so that the grabbed middle point
    // lands at toX + width/2, which leaves the handle's left edge at toX. It is then mapped into
    // the handle's own coordinates, which the QTest mouse events take.
    const QPoint target = handle->mapFromParent(QPoint(toX + handle->width() / 2, handle->y() + grab.y()));
    QTest::mouseMove(handle, target);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, target);
}

// The main window as the program makes it, with the application's own three panes, shown 1100 wide
// with the preview open.
struct WindowOfRealPanes {
    // The comma expression installs a fresh in-memory settings store before the controller is
    // constructed, so no width saved by an earlier test reaches the new panes.
    WindowOfRealPanes()
        : window((setSettingsStore(std::make_unique<MemorySettingsStore>()),
                  new MainViewController(MainViewController::Panes{new WorkspaceViewController, new ArchiveViewController,
                                                                   new PreviewController},
                                         nullptr)))
    {
        // Keeps the application running when a test destroys this window.
        QApplication::setQuitOnLastWindowClosed(false);
        window.resize(1100, 680);
        window.show();
        QCoreApplication::processEvents();
        // The preview starts collapsed, so this click opens it and every user of this helper
        // starts with all three panes showing.
        view()->clickRightButton();
    }
    MainViewController* view() { return window.mainViewController(); }
    SplitView* split() { return view()->splitView(); }
    // The preview's width as the divider rules count it: from the divider's position to the right edge.
    int previewWidth() { return split()->width() - split()->dividerPosition(1); }
    void resize(int width)
    {
        window.resize(width, 680);
        QCoreApplication::processEvents();
    }
    MainWindowController window;
};

// A default window, given no panes, starts with the workspace at 220, the browser held to a
// minimum of 250 and the preview collapsed, so only the left segment is selected.
TEST(MainViewTest, StartsWithWorkspaceAt220AndThePreviewCollapsed)
{
    EXPECT_EQ(MainViewController::kLeftDivideMinPosition, 220.0);
    EXPECT_EQ(MainViewController::kMiddleViewMinWidth, 250.0);
    EXPECT_EQ(MainViewController::kRightViewMinWidth, 220.0);

    MainWindowController window;
    window.show();
    QCoreApplication::processEvents();
    MainViewController* view = window.mainViewController();
    EXPECT_EQ(view->pane(0)->width(), 220);
    EXPECT_FALSE(view->splitView()->isPaneCollapsed(0));
    EXPECT_FALSE(view->splitView()->isPaneCollapsed(1));
    EXPECT_TRUE(view->isPreviewCollapsed());
    EXPECT_EQ(view->pane(1)->minimumWidth(), 250);
    EXPECT_EQ(view->curLeftViewWidth(), 220.0);
    EXPECT_EQ(view->curRightViewWidth(), 0.0);
    EXPECT_EQ(view->splitView()->dividerPosition(0), 220);
    EXPECT_TRUE(window.isLeftSidebarSelected());
    EXPECT_FALSE(window.isRightSidebarSelected());
    // The panes take the window's width but a margin of one pixel on each side.
    EXPECT_EQ(view->splitView()->width(), view->width() - 2);
}

// The start-up records the view and its three panes in the globals of the run and links them: the
// workspace and the browser to each other, the browser to the preview pane of this view.
TEST(MainViewTest, StartUpRecordsThePanesAndLinksThem)
{
    // The settings store and g_sPreviewController are reset first, so the checks below see only
    // what this constructor records and not values left by an earlier test.
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    auto* workspace = new WorkspaceViewController;
    auto* archive = new ArchiveViewController;
    auto* preview = new PreviewController;
    g_sPreviewController = nullptr;
    MainViewController view(MainViewController::Panes{workspace, archive, preview}, nullptr);
    EXPECT_EQ(g_sMainViewController, &view);
    EXPECT_EQ(g_sWorkspaceViewController, workspace);
    EXPECT_EQ(g_sArchiveViewController, archive);
    EXPECT_EQ(g_sPreviewController, preview);
    EXPECT_EQ(workspace->m_sArchiveViewController, archive);
    EXPECT_EQ(archive->m_sWorkspaceViewController, workspace);
    // These hooks let the browser ask about and drive the preview. The ASSERT stops the test if
    // either is empty, since calling an empty one below would throw.
    ASSERT_TRUE(archive->m_hooks.isPreviewCollapsed && archive->m_hooks.previewFile);
    view.show();
    QCoreApplication::processEvents();
    // The hook reads live state: it follows the preview from collapsed to open when the right
    // button is clicked.
    EXPECT_TRUE(archive->m_hooks.isPreviewCollapsed());
    view.clickRightButton();
    EXPECT_FALSE(archive->m_hooks.isPreviewCollapsed());
    const QString shown = QString::fromStdString(brambole::test::makeScratchDir("linked"));
    // Previewing a real scratch directory through the browser's hook must land in this view's own
    // preview pane.
    archive->m_hooks.previewFile(shown, OperateFileType::LocalDirectory, nullptr, true);
    EXPECT_EQ(preview->currentFilePath(), shown);
    EXPECT_EQ(view.pane(0), workspace);
    EXPECT_EQ(view.pane(1), archive);
    EXPECT_EQ(view.pane(2), preview);
}

TEST(MainViewTest, WorkspaceDividerSnapsOpenOrCollapses)
{
    // V is the view width; proposed is the position offered for divider 0; result is what
    // constrainSplitPosition returns; collapsed is whether pane 0 ends up collapsed; segment is
    // the last state sent for segment 0, or -1 when none was sent.
    struct Case { const char* name; int V; int proposed; double result; bool collapsed; int segment; };
    // From 110 (half of 220) up to 219 the divider snaps to 220 and turns the segment on; below
    // 110 the workspace collapses, the result is 1 and the segment turns off. The browser's 250
    // caps the position at V - 250: 1000 - 250 = 750, and 400 - 250 = 150, even though 150 is
    // below the workspace minimum.
    const Case cases[] = {
        {"into the lower half snaps to 220", 1000, 150, 220, false, 1},
        {"exactly half snaps to 220", 1000, 110, 220, false, 1},
        {"below half collapses", 1000, 109, 1, true, 0},
        {"far below collapses", 1000, 100, 1, true, 0},
        {"wide enough stays", 1000, 300, 300, false, -1},
        {"the browser keeps 250", 1000, 800, 750, false, -1},
        {"even at the workspace's cost", 400, 220, 150, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View v(c.V);
        // The call returns a position and also collapses the pane and emits the segment signal,
        // which the next two checks read.
        EXPECT_EQ(v.view.constrainSplitPosition(c.proposed, 0), c.result);
        EXPECT_EQ(v.split()->isPaneCollapsed(0), c.collapsed);
        EXPECT_EQ(v.segmentState(0), c.segment);
    }
}

TEST(MainViewTest, WorkspaceDividerWithThePreviewOpen)
{
    // With the preview open, the workspace's limit moves left by the preview's width: at 1000, a
    // proposal of 600 becomes 1000 - (250 + W2), for example 530 when W2 is 220.
    View v(1000);
    v.view.clickRightButton();
    const int W2 = v.view.pane(2)->width();
    EXPECT_EQ(v.view.constrainSplitPosition(300, 0), 300);
    EXPECT_EQ(v.view.constrainSplitPosition(600, 0), 1000 - (250 + W2));

    // So narrow that the browser and the preview fill it: the workspace stays at 220.
    View narrow(480);
    // The workspace is collapsed first, so the browser and a 220-wide preview take up the whole
    // view.
    narrow.view.clickLeftButton();   // workspace away
    narrow.view.clickRightButton();  // preview 220 wide
    // This confirms that the setup leaves no more than 10 pixels beyond the browser and preview;
    // otherwise the checks below would prove nothing.
    ASSERT_GE(250 + narrow.view.pane(2)->width(), narrow.S() - 10);
    // Even when there is no room, proposals at or above 220 return 220; the workspace is neither
    // squeezed below its minimum nor collapsed.
    for (int p : {220, 230, 400})
        EXPECT_EQ(narrow.view.constrainSplitPosition(p, 0), 220) << p;
}

TEST(MainViewTest, PreviewDividerKeepsTheBrowserAndCollapsesANarrowPreview)
{
    {
        // S - 99 leaves a preview 99 wide, under the 100 floor. The divider goes to S - 1, the
        // remembered right width drops to 0, the right segment turns off and the workspace is left
        // alone.
        SCOPED_TRACE("99 wide collapses and forgets; the workspace keeps its width");
        View v(1000);
        v.view.clickRightButton();
        const int w0 = v.view.pane(0)->width();
        EXPECT_EQ(v.view.constrainSplitPosition(v.S() - 99, 1), v.S() - 1);
        EXPECT_TRUE(v.view.isPreviewCollapsed());
        EXPECT_EQ(v.view.curRightViewWidth(), 0.0);
        EXPECT_EQ(v.segmentState(1), 0);
        EXPECT_EQ(v.view.pane(0)->width(), w0);
    }
    {
        // Uses the real preview pane and checks 100 both through the rule and through a mouse
        // drag; that width must also survive a resize to 1200.
        SCOPED_TRACE("100 wide stays, on the application's own panes");
        WindowOfRealPanes w;
        ASSERT_NE(qobject_cast<PreviewController*>(w.view()->pane(2)), nullptr);
        // Created after the preview was opened, so it records only signals caused by the drag.
        QSignalSpy segments(w.view(), &MainViewController::sidebarStateChanged);
        EXPECT_EQ(w.view()->constrainSplitPosition(w.split()->width() - 100, 1), w.split()->width() - 100);
        drag(w.split(), 1, w.split()->width() - 100);
        EXPECT_FALSE(w.view()->isPreviewCollapsed());
        EXPECT_EQ(w.previewWidth(), 100);
        EXPECT_EQ(w.view()->curRightViewWidth(), 100.0);
        ASSERT_FALSE(segments.isEmpty());
        EXPECT_EQ(segments.last().at(0).toInt(), 1);
        EXPECT_TRUE(segments.last().at(1).toBool());
        EXPECT_TRUE(w.window.isRightSidebarSelected());
        w.resize(1200);
        EXPECT_EQ(w.previewWidth(), 100);
    }
    {
        SCOPED_TRACE("the browser keeps 250 beside a workspace of 300");
        View v(1000);
        v.view.clickRightButton();
        v.split()->setDividerPosition(0, 300);
        ASSERT_EQ(v.view.pane(0)->width(), 300);
        // With the workspace at 300, the browser needs the divider at 300 + 250 = 550 or beyond,
        // so a proposal of 400 is pushed right to 550 and the remembered right width becomes S -
        // 550.
        EXPECT_EQ(v.view.constrainSplitPosition(400, 1), 550);
        EXPECT_EQ(v.view.curRightViewWidth(), v.S() - 550.0);
    }
    {
        SCOPED_TRACE("no room at all puts the divider at S - 220");
        View v(500);
        // Lowering the browser's minimum lets the splitter take a workspace of 300 in a 500 view.
        // With S at 498, no position keeps both the browser's 250 and the preview's 220, and the
        // preview keeps its 220.
        v.view.pane(1)->setMinimumWidth(0);
        v.view.clickRightButton();
        v.split()->setDividerPosition(0, 300);
        EXPECT_EQ(v.view.constrainSplitPosition(400, 1), v.S() - 220);
    }
}

TEST(MainViewTest, TogglesRestoreTheRememberedWidths)
{
    // The first opening puts the divider at S - 220; a width dragged later is remembered through a
    // close and a reopen.
    View v(1000);
    v.view.clickRightButton();
    EXPECT_FALSE(v.view.isPreviewCollapsed());
    EXPECT_EQ(v.divider(1), v.S() - 220);
    EXPECT_EQ(v.segmentState(1), 1);

    // Dragged to 300, closed, opened: 300 again.
    const int p = int(v.view.constrainSplitPosition(v.S() - 300, 1));
    // The proposal goes through the rules first, as a drag would, and the returned position is
    // then applied to the splitter.
    v.split()->setDividerPosition(1, p);
    v.view.clickRightButton();
    EXPECT_TRUE(v.view.isPreviewCollapsed());
    EXPECT_EQ(v.segmentState(1), 0);
    v.view.clickRightButton();
    EXPECT_EQ(v.divider(1), v.S() - 300);

    // The workspace always comes back at 220 and leaves the preview as it was.
    v.split()->setDividerPosition(0, 350);
    v.view.clickLeftButton();
    EXPECT_TRUE(v.split()->isPaneCollapsed(0));
    EXPECT_EQ(v.segmentState(0), 0);
    v.view.clickLeftButton();
    EXPECT_FALSE(v.split()->isPaneCollapsed(0));
    EXPECT_EQ(v.divider(0), 220);
    EXPECT_EQ(v.segmentState(0), 1);
    EXPECT_EQ(v.divider(1), v.S() - 300);

    // Hiding an already hidden preview leaves it collapsed; unlike the toggle button, a second
    // call does not reopen it.
    v.view.hidePreviewView();
    EXPECT_TRUE(v.view.isPreviewCollapsed());
    v.view.hidePreviewView();
    EXPECT_TRUE(v.view.isPreviewCollapsed());
}

// Real mouse drags reach the same rules: 400 stays, 150 snaps to 220, 60 collapses the workspace,
// and a preview dragged to 50 wide collapses.
TEST(MainViewTest, DraggingADividerGoesThroughTheRules)
{
    {
        View v(1000);
        drag(v.split(), 0, 400);
        EXPECT_EQ(v.divider(0), 400);
        EXPECT_EQ(v.view.curLeftViewWidth(), 400.0);
    }
    {
        View v(1000);
        drag(v.split(), 0, 150);
        EXPECT_EQ(v.divider(0), 220);
    }
    {
        View v(1000);
        drag(v.split(), 0, 60);
        EXPECT_TRUE(v.split()->isPaneCollapsed(0));
    }
    {
        View v(1000);
        v.view.clickRightButton();
        drag(v.split(), 1, v.S() - 50);
        EXPECT_TRUE(v.view.isPreviewCollapsed());
    }
}

// The width the user gave the preview lasts for the run: the next start opens it 220 wide.
TEST(MainViewTest, TheFirstPreviewToggleOfARunOpensItAt220)
{
    // A fresh store on entry and on exit keeps the width dragged here out of every other test.
    setSettingsStore(std::make_unique<MemorySettingsStore>());
    {
        View v(1200);
        v.view.clickRightButton();
        // The first view is destroyed at the closing brace, which ends the first run; its preview
        // was dragged to 420 wide.
        drag(v.split(), 1, v.S() - 420);
        EXPECT_EQ(v.view.curRightViewWidth(), 420.0);
    }
    View next(1200);
    EXPECT_TRUE(next.view.isPreviewCollapsed());
    next.view.clickRightButton();
    // The new view opens at kRightViewMinWidth, not at the 420 the first view ended with.
    EXPECT_EQ(next.view.curRightViewWidth(), MainViewController::kRightViewMinWidth);
    EXPECT_EQ(next.S() - next.divider(1), 220);
    EXPECT_EQ(next.segmentState(1), 1);
    setSettingsStore(std::make_unique<MemorySettingsStore>());
}

TEST(MainViewTest, ResizingTheWindowChangesOnlyTheBrowser)
{
    // Each row may drag a divider and then widens the window by 100; both side panes must keep
    // their widths while the browser takes all 100.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowController window;
    window.resize(1100, 680);
    window.show();
    QCoreApplication::processEvents();
    MainViewController* view = window.mainViewController();
    view->clickRightButton();
    // The side panes keep the widths the user dragged them to, not those they had at start.
    const struct {
        const char* why;
        int divider, to;  // a drag before the resize; divider -1: none
    } rows[] = {
        {"as laid out", -1, 0},
        {"the workspace dragged wider", 0, 300},
        {"the preview dragged wider", 1, 700},
    };
    // width carries over between rows, so the window grows 1100, 1200, 1300, 1400, and each drag
    // acts on the layout the previous row left behind.
    int width = 1100;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        if (r.divider >= 0)
            drag(view->splitView(), r.divider, r.to);
        const int w0 = view->pane(0)->width(), w1 = view->pane(1)->width(), w2 = view->pane(2)->width();
        width += 100;
        window.resize(width, 680);
        QCoreApplication::processEvents();
        EXPECT_EQ(view->pane(0)->width(), w0);
        EXPECT_EQ(view->pane(2)->width(), w2);
        EXPECT_EQ(view->pane(1)->width(), w1 + 100);
    }
}

// The width the user drags the preview to is the one every later resize of the window keeps, narrower
// than the width it opens with or wider; only the browser takes up the change.
TEST(MainViewTest, ThePreviewKeepsTheWidthItIsGivenThroughResizes)
{
    // Widths below, at and above 220 are tried, down to 100, the narrowest width at which a
    // preview stays open.
    for (int given : {100, 119, 152, 220, 300}) {
        SCOPED_TRACE(given);
        WindowOfRealPanes w;
        drag(w.split(), 1, w.split()->width() - given);
        ASSERT_EQ(w.previewWidth(), given);
        const int workspace = w.view()->pane(0)->width();
        // The window grows, shrinks and grows again. Each step is compared with the width just
        // before it, so going from 1300 to 1000 must take exactly 300 from the browser.
        for (int width : {1300, 1000, 1100}) {
            const int browser = w.view()->pane(1)->width();
            const int before = w.window.width();
            w.resize(width);
            EXPECT_EQ(w.previewWidth(), given) << width;
            EXPECT_EQ(w.view()->pane(0)->width(), workspace) << width;
            EXPECT_EQ(w.view()->pane(1)->width(), browser + width - before) << width;
        }
    }
}

TEST(MainViewTest, TheNarrowestWindowKeepsEveryPaneAtItsMinimum)
{
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowController window;
    window.resize(1100, 680);
    window.show();
    QCoreApplication::processEvents();
    MainViewController* view = window.mainViewController();
    // The window cannot be made narrower than the three pane minimums added together.
    EXPECT_GE(window.minimumWidth(), 220 + 250 + 220);
    // A preview dragged to 300 gives way first when the window narrows; the workspace keeps its 220.
    view->clickRightButton();
    // The rule's result is applied directly, so the preview starts about 300 wide; the ASSERT
    // below allows one pixel of rounding.
    view->splitView()->setDividerPosition(1, int(view->constrainSplitPosition(view->splitView()->width() - 300, 1)));
    const int w2 = view->pane(2)->width();
    ASSERT_GE(w2, 299);
    window.resize(window.minimumWidth(), 680);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), window.minimumWidth());
    EXPECT_EQ(view->pane(0)->width(), 220);
    EXPECT_GE(view->pane(1)->width(), 250);
    EXPECT_GE(view->pane(2)->width(), 220);
    // Wider again: the preview's own width comes back.
    window.resize(1100, 680);
    QCoreApplication::processEvents();
    // w2 was measured before the shrink, so the preview must get back exactly the width it had.
    EXPECT_EQ(view->pane(2)->width(), w2);
    EXPECT_EQ(view->pane(0)->width(), 220);
}

TEST(MainViewTest, SidebarControlTogglesThePanesAndItsImages)
{
    // Real clicks on the segments open the preview and collapse the workspace; clickSidebar(-1)
    // must leave both selections as they were.
    MainWindowController window;
    window.show();
    QCoreApplication::processEvents();
    SegmentedControl* control = window.sidebarControl();
    QTest::mouseClick(control->segment(1), Qt::LeftButton);
    EXPECT_FALSE(window.mainViewController()->isPreviewCollapsed());
    EXPECT_TRUE(window.isRightSidebarSelected());
    QTest::mouseClick(control->segment(0), Qt::LeftButton);
    EXPECT_TRUE(window.mainViewController()->splitView()->isPaneCollapsed(0));
    EXPECT_FALSE(window.isLeftSidebarSelected());
    // A click with no segment does nothing.
    window.clickSidebar(-1);
    EXPECT_FALSE(window.isLeftSidebarSelected());
    EXPECT_TRUE(window.isRightSidebarSelected());

    // The control takes exactly the height it is given.
    control->setControlHeight(40);
    EXPECT_EQ(control->height(), 40);
}

TEST(MainViewTest, BorderFollowsTheAppearance)
{
    // Switches the palette across the dark threshold and back. The border colour must change, at
    // least one themeChanged must arrive, and the first colour must return once the palette is
    // restored.
    View v(800);
    const QPalette light = QApplication::palette();
    const bool wasDark = globalIsDarkMode(light);
    QPalette other = light;
    // Greys of 240 and 30 lie far on either side of half lightness, so the switch always crosses
    // the threshold whichever way it starts.
    other.setColor(QPalette::Window, wasDark ? QColor(240, 240, 240) : QColor(30, 30, 30));
    QSignalSpy themed(&v.view, &MainViewController::themeChanged);
    const QColor before = v.view.borderColor();
    QApplication::setPalette(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(globalIsDarkMode(), !wasDark);
    EXPECT_NE(v.view.borderColor(), before);
    EXPECT_GE(themed.size(), 1);
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
    // The colour is derived again from the current palette, not kept from the earlier switch.
    EXPECT_EQ(v.view.borderColor(), before);
}

TEST(MainViewTest, DarkIsAWindowColourBelowHalfLightness)
{
    // 128 grey counts as light and 126 as dark, which puts the cut between them.
    struct Case { QColor window; bool dark; };
    const Case cases[] = {{QColor(255, 255, 255), false}, {QColor(128, 128, 128), false},
                          {QColor(126, 126, 126), true}, {QColor(20, 20, 30), true}};
    for (const auto& c : cases) {
        QPalette p;
        p.setColor(QPalette::Window, c.window);
        EXPECT_EQ(globalIsDarkMode(p), c.dark) << c.window.name().toStdString();
    }
}

}  // namespace
