#pragma once

#include "model/enumeratable.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <optional>

class JobMonitor;
class MainMenuBar;
class QMenu;
class MainViewController;
class QTimer;
class QToolBar;
class QToolButton;
class SegmentedControl;
class UpdateChecker;
class WindowStatusBar;

// Positions of the main toolbar's items that work on the selection, and the update button.
enum class MainToolbarPos { file = 0, compress = 1, uncompress = 2, test = 3, feedback = 4 };
template <>
struct EnumeratableEnumType<MainToolbarPos> {
    static constexpr std::array allValues{MainToolbarPos::file, MainToolbarPos::compress, MainToolbarPos::uncompress,
                                          MainToolbarPos::test, MainToolbarPos::feedback};
};

// The application's one main window: the toolbar, the sidebar toggle and, as its content, the main
// view with the three panes. Closing it quits the application; while a job runs it asks first, then
// cancels the job and waits for the worker to end, so no half-written archive is left behind.
class MainWindowController : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindowController(MainViewController* mainView = nullptr, QWidget* parent = nullptr);
    ~MainWindowController() override;

    MainViewController* mainViewController() const { return m_mainView; }
    QToolBar* toolbar() const { return m_ctrlToolbar; }
    SegmentedControl* sidebarControl() const { return m_ctrlSegmentedControl; }
    QToolButton* toolbarButton(MainToolbarPos pos) const;
    QToolButton* settingsButton() const { return m_settingsButton; }
    UpdateChecker* updateChecker() const { return m_updateChecker; }
    // The status bar: the selection, while the settings ask for a status bar.
    WindowStatusBar* statusLine() const { return m_statusLine; }
    // The menu bar's items and their keys.
    MainMenuBar* menuItems() const { return m_menuBar; }

    // The running job, polled by the progress timer and asked before quitting.
    void setJobMonitor(JobMonitor* monitor);

    // The rectangle of the main view in the window (where sheets and the password window stand).
    QRect getWindowsShowRect() const;

    // Whether the workspace (left) and the preview (right) are shown, with the toggle's images.
    void setLeftSidebarState(bool selected);
    void setRightSidebarState(bool selected);
    bool isLeftSidebarSelected() const { return m_leftSidebarSelected; }
    bool isRightSidebarSelected() const { return m_rightSidebarSelected; }
    void applyThemeChanged();

    // The toolbar item with that identifier ("file", "compress", "uncompress", "test"), if any.
    QToolButton* getToolbarItem(const QString& strIdentifier) const;
    void enableCompressButton(bool enable);
    void enableUncompressButton(bool enable);
    void enableTestButton(bool enable);
    // Disables the three and forgets the selection they acted on.
    void disableAllOptionButtons();

    void clickConfigButton();
    void clickFeedbackButton();
    void clickSidebar(int segment);

    // ---- the toolbar's menus (main_window_menus.cpp) -------------------------------------------------
    // Each click builds its menu anew from the selection of the moment and pops it up under the button.
    // Extract and Compress open nothing while no item is selected.
    void clickViewButton();
    void clickUncompressButton();
    void clickCompressButton();
    QMenu* fileMenu() const { return m_sFileMenu; }
    QMenu* uncompressMenu() const { return m_ctrlUncompressMenu; }
    QMenu* compressMenu() const { return m_ctrlCompressMenu; }
    // Launch actions: each reads the selection when chosen and hands its paths to a launcher.
    void compressAsDefaultMain();
    void compressAsDesktopMain();
    void compressAsCustomMain();
    void packageAsDefaultMain();
    void packageAsDesktopMain();
    void packageAsCustomMain();
    void uncompresAsDefaultMain();
    void uncompresAsDesktopMain();
    void uncompresAsCustomMain();
    // Tests the selected item (Test is enabled for one archive or one file).
    void clickTestButton();
    void openFileMain();
    void addFileMain();
    void closeFileMain();

    // The scratch folders of listing, preview and extraction ("TempTar", "TempView", "TempUncompress"
    // in the private temporary folder of the run), created empty at start-up.
    static QStringList temporaryFolders();

    // True while the window waits for a cancelled job to end before it closes.
    bool isClosingAfterJob() const { return m_waitTimer != nullptr; }

    // Ends the application as Quit does, without asking (a termination signal): a running job is
    // cancelled and waited for, then every window and question closes and the event loop ends, so
    // that the run cleans up after itself.
    void quitWithoutAsking();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    QToolButton* addToolButton(const QString& icon, const QString& textKey);
    QMenu* getCompressMenuItem();
    QMenu* getPackageMenuItem();
    // The selection's paths, when the selection is complete.
    std::optional<QStringList> selectedPaths() const;
    void popUp(QMenu* menu, QToolButton* button);
    void stopJobAndClose();
    // The start-up once the window and its content exist: the sidebar toggle's images and their following
    // the appearance (initCtrl), then the scratch folders created and emptied (initData).
    void initCtrl();
    void initData();

    MainViewController* m_mainView;
    QToolBar* m_ctrlToolbar;
    QToolButton* m_ctrlFileButton;
    QToolButton* m_ctrlCompressButton;
    QToolButton* m_ctrlUncompressButton;
    QToolButton* m_ctrlTestButton;
    QToolButton* m_settingsButton;
    QToolButton* m_ctrlFeedbackButton;
    SegmentedControl* m_ctrlSegmentedControl;
    UpdateChecker* m_updateChecker;
    WindowStatusBar* m_statusLine;
    MainMenuBar* m_menuBar = nullptr;
    JobMonitor* m_monitor = nullptr;
    bool m_leftSidebarSelected = true;
    bool m_rightSidebarSelected = false;
    bool m_readyToClose = false;
    bool m_askingToQuit = false;
    bool m_quitWhenClosed = false;
    QTimer* m_waitTimer = nullptr;
    QMenu* m_sFileMenu;
    QMenu* m_ctrlCompressMenu;
    QMenu* m_ctrlUncompressMenu;
};

// The main window of the run, once it exists.
extern QPointer<MainWindowController> g_sMainWindowController;
