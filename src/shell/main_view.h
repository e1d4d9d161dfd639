#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class JobMonitor;
class ProgressTimer;
class QDialog;
class SplitView;

// The content of the main window: the three panes side by side (workspace, archive browser, preview)
// in one split view with its divider rules, the one-second progress timer and the settings opener.
class MainViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLeftDivideMinPosition = 220.0;  // workspace: opening and minimum width
    static constexpr double kMiddleViewMinWidth = 250.0;     // archive browser: minimum width
    static constexpr double kRightViewMinWidth = 220.0;      // preview: width when none is remembered
    static constexpr int kBottomStrip = 24;                  // free strip below the panes
    // The narrowest the window's content may get: the three panes at their minimum widths, the two
    // dividers, the margins beside the panes, and one pixel more because the preview's divider stands
    // at its remembered width from the right edge, inside that width. Narrower, a pane would have to
    // give up its minimum.
    static constexpr int kMinimumContentWidth =
        int(kLeftDivideMinPosition + kMiddleViewMinWidth + kRightViewMinWidth) + 2 + 2 + 1;

    struct Panes {
        QWidget* workspace = nullptr;
        QWidget* archive = nullptr;
        QWidget* preview = nullptr;
    };

    // Panes left empty are placeholders until their own widgets exist.
    explicit MainViewController(QWidget* parent = nullptr);
    MainViewController(const Panes& panes, QWidget* parent);
    ~MainViewController() override;

    SplitView* splitView() const { return m_splitView; }
    QWidget* pane(int index) const;
    ProgressTimer* progressTimer() const { return m_timer; }

    // Binds the progress timer to the job that the operations manager runs, and starts it.
    void startProgressTimer(JobMonitor* monitor);

    // Toggles of the two side panes (the toolbar's sidebar control calls them).
    void clickLeftButton();
    void clickRightButton();
    void hidePreviewView();
    bool isPreviewCollapsed() const;

    // The answer to every proposed divider position (minimum widths, snapping, collapsing).
    double constrainSplitPosition(double proposed, int dividerIndex);

    double curLeftViewWidth() const { return m_curLeftViewWidth; }
    double curRightViewWidth() const { return m_curRightViewWidth; }

    // Restyles the border around the panes for the current appearance.
    void applyThemeChange();
    QColor borderColor() const { return m_borderColor; }

    // Opens a new settings window as a sheet of the main window.
    using SettingsFactory = std::function<QDialog*(QWidget* parent)>;
    void setSettingsFactory(SettingsFactory factory) { m_settingsFactory = std::move(factory); }
    QDialog* popupConfigViewController();

    // Lays the panes out as at start: workspace 220 wide, preview collapsed.
    void initLayout();

    // The main window's geometry changed: the side panes keep their remembered widths.
    void windowDidResize();

signals:
    // The side panes' toggles and dividers report whether the workspace (segment 0) or the preview
    // (segment 1) is shown, for the toolbar's sidebar control.
    void sidebarStateChanged(int segment, bool selected);
    // The appearance switched between light and dark.
    void themeChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setLeftSidebarState(bool selected);
    void setRightSidebarState(bool selected);
    double splitWidth() const;
    double paneWidth(int index) const;

    SplitView* m_splitView;
    ProgressTimer* m_timer;
    double m_curLeftViewWidth = 0;
    double m_curRightViewWidth = 0;
    QColor m_borderColor;
    bool m_laidOut = false;
    SettingsFactory m_settingsFactory;
};

// The main view of the run, once it exists.
extern QPointer<MainViewController> g_sMainViewController;
