/*
 * Saves a PNG of each tab of the settings window, of the folder-access sheet and of a folder's
 * grant panel into the folder named by BRAMBOLE_SCREENSHOT_DIR. It first fills the settings with
 * sample folders and save paths so the panes have content, and it is skipped when that variable is
 * empty.
 */
#include "settings_fixture.h"

#include "settings/config_view_controller.h"
#include "settings/file_access_controller.h"

#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace settings_test;

// Pictures of every pane for a person to look at, taken from a real window. Runs only when asked:
//   BRAMBOLE_SCREENSHOT_DIR=/tmp/shots tests/support/with_x_server.py build/tests/test_settings -platform xcb
//       --gtest_filter='*Screenshots*'
//       --gtest_filter='SettingsScreenshots.*'
// (one command line).
class SettingsScreenshots : public SettingsTest {};

TEST_F(SettingsScreenshots, EveryPane)
{
    const QString dir = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    // mkpath makes the folder and any missing parents, so the saves below have somewhere to go.
    QDir().mkpath(dir);
    const QString home = QDir::homePath();
    // Desktop and Music are made so that two of the granted folders exist on disk; /srv/archives
    // is listed without being made.
    QDir().mkpath(home + "/Desktop");
    QDir().mkpath(home + "/Music");
    grants.folders = {home + "/Music", QStringLiteral("/srv/archives"), home + "/Desktop"};
    _G_.sCompressConfig.iSaveWay = SaveWay::custom;
    _G_.sCompressConfig.strSavePath = home + "/Archives";
    _G_.sPackageConfig.strSavePath = home + "/Downloads";
    _G_.sUncompressConfig.strSavePath = home + "/Downloads";

    QWidget main;
    main.resize(1000, 680);
    main.show();
    auto* window = new ConfigViewController(&main);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // names[i] names the file for tab i, so this list follows the order of the tabs.
    const char* names[] = {"general", "folder-access", "drag-and-drop", "package", "compress", "extract"};
    for (int i = 0; i < window->tabView()->count(); ++i) {
        window->tabView()->setCurrentIndex(i);
        // The pause lets the newly current tab paint before the window is grabbed.
        QTest::qWait(150);
        const QPixmap shot = window->screen()->grabWindow(window->winId());
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/settings-%1-%2.png").arg(i).arg(QLatin1String(names[i]))));
    }
    window->close();

    QDialog* sheet = globalPopupFileAccessSheet(&main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    QTest::qWait(150);
    EXPECT_TRUE(sheet->screen()->grabWindow(sheet->winId()).save(dir + QStringLiteral("/folder-access-sheet.png")));

    // The grant panel of a user folder, as the folder-access pane opens it.
    setSettingsFolderPanel(runSettingsOpenPanel);
    auto* pane = sheet->findChild<FileAccessController*>();
    // The timer is armed before the click because, if the panel the button brings up runs modally,
    // the click returns only once that panel closes. So the grab and the close are done from here,
    // 400 ms later, on whatever modal widget is active then.
    QTimer::singleShot(400, [dir] {
        if (QWidget* panel = QApplication::activeModalWidget()) {
            panel->screen()->grabWindow(panel->winId()).save(dir + QStringLiteral("/grant-panel.png"));
            panel->close();
        }
    });
    pane->m_ctrlDocumentsButton->click();
    sheet->close();
}
