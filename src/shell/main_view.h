#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class JobMonitor;
class ProgressTimer;
class QDialog;
class QPushButton;
class QToolButton;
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

    // The start-up, run once when the view is made: registers it as the main view of the run, lays out
    // the split view (initCtrl), then records the three panes in their globals, links the workspace and
    // the browser to each other and the browser to the preview, and starts the progress timer
    // (initData). The settings are loaded before, when the application starts: the panes, made before
    // the view that holds them, read them as they are made.
    void initCtrlAndData();
    void initCtrl();
    void initData();

    SplitView* splitView() const { return m_splitView; }
    QWidget* pane(int index) const;
    ProgressTimer* progressTimer() const { return m_sTimer; }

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

    // Restyles the border around the panes for the current appearance, then has the archive browser
    // restyle itself.
    void applyThemeChange();
    QColor borderColor() const { return m_borderColor; }

    // Opens a new settings window as a sheet of the main window.
    using SettingsFactory = std::function<QDialog*(QWidget* parent)>;
    void setSettingsFactory(SettingsFactory factory) { m_settingsFactory = std::move(factory); }
    QDialog* popupConfigViewController();

    // Lays the panes out as at start: workspace 220 wide, preview collapsed.
    void initLayout();

    // Takes the side panes' widths that the window's next resizes keep (the open panes only).
    void windowWillResize();
    // The main window's geometry changed: the side panes keep their remembered widths.
    void windowDidResize();
    // The main window moved: an open password window moves along, keeping its place over this view.
    void windowDidMove();

    // ---- spare operations (main_view_extras.cpp) -------------------------------------------------------
    // The pointer entered or left a button of this view (the factories' buttons pass it on): the
    // pointing-hand cursor while it is over one.
    void mouseEntered(QEvent* event);
    void mouseExited(QEvent* event);
    // Writes the line "windowWillClose" to standard output.
    void windowWillClose();
    // The "Documents" folder in the home folder that the user database records for the running user
    // (not $HOME).
    static QUrl getDocumentsDirectoryURL();
    // Whether the item at the path is hidden, as file managers hide it: its name begins with "." or the
    // ".hidden" file of its folder lists it. False for an empty path; false, with the reason printed,
    // for a path that names nothing.
    static bool isHiddenPath(const QString& strPath);
    void clickRestoreButton(QObject* sender);
    void createMainButtonTextField();
    // Seconds as minutes and seconds: "MM:SS" below 100 minutes, then "M:SS" with every digit of the
    // minutes; "00:00" for 0 and below.
    static QString timeTickConvertToString(qint32 dwTick);
    // The observer of "CompressPathNotification": the common alert sheet on the main view's window.
    void compressPathNotification();

    // The look of a button made by the factories below, from the system's rounded push button to flat
    // bars; carried by the button's "bezelStyle" property for the style sheet.
    enum class BezelStyle { rounded = 1, regularSquare = 2, smallSquare = 10, texturedRounded = 11, recessed = 13 };
    // A tool button in this view showing only its image (the named icon at its own size; none for a name
    // without an icon), with the title as its text, the frame, the look, a frame only when bordered, and
    // nothing drawn at all when transparent. It keeps its place from the top left when the view resizes.
    // The action runs on a click.
    QToolButton* createMainToolButton(const QString& strTitle, const QString& strImageName, const QRect& sFrameRect,
                                      BezelStyle iStyle, bool bIsBorder, bool bIsTransparent,
                                      std::function<void()> action = {});
    // A rounded push button in this view with the title centred, unchecked, the named icon alone when a
    // name is given. It keeps its distance from the top right when the view resizes.
    QPushButton* createButton(const QString& strText, const QPoint& sOrigin, const QSize& sFrameSize,
                              const QString& strImageName, std::function<void()> action = {});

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
    ProgressTimer* m_sTimer;
    double m_curLeftViewWidth = 0;
    double m_curRightViewWidth = 0;
    QColor m_borderColor;
    bool m_laidOut = false;
    bool m_pointingHand = false;  // the override cursor this view put up
    SettingsFactory m_settingsFactory;
};

// The main view of the run, once it exists.
extern QPointer<MainViewController> g_sMainViewController;
