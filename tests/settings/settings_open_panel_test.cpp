/*
 * Runs the application's real folder panel instead of the fixture's queued answers.
 * setSettingsFolderPanel(runSettingsOpenPanel) replaces the fixture's hook, and whenPanelIsUp
 * schedules the checks to run once the window-modal panel is open. A grant click only returns
 * after the panel closes, so the scheduled action has to end the panel by accepting or rejecting
 * it.
 */
#include "settings_fixture.h"

#include "dialogs/open_panel_ex.h"
#include "model/strings.h"
#include "settings/file_access_controller.h"

#include "support/test_env.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace settings_test;

namespace {

// Runs `act` on the open panel once it is up.
void whenPanelIsUp(std::function<void(OpenPanelEx*)> act)
{
    // A zero-delay timer fires from the event loop that runs while the panel is open, which is
    // after the click has opened it.
    QTimer::singleShot(0, [act = std::move(act)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* panel = qobject_cast<OpenPanelEx*>(w); panel && panel->isVisible()) {
                act(panel);
                return;
            }
        }
        // If no visible panel is found, the test fails here instead of waiting.
        ADD_FAILURE() << "no open panel";
    });
}

}  // namespace

class SettingsOpenPanel : public SettingsTest {};

TEST_F(SettingsOpenPanel, TheGrantButtonsOpenTheApplicationsPanelLimitedToTheirFolder)
{
    setSettingsFolderPanel(runSettingsOpenPanel);
    const QString home = QDir::homePath();
    QDir().mkpath(home + "/Music");
    FileAccessController pane;
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_TRUE(pane.m_ctrlDownloadsButton->isEnabled());
    // Downloads is created after the button was evaluated; the panel must still accept it as the
    // folder the button asks for.
    QDir().mkpath(home + "/Downloads");  // made after the buttons were evaluated

    // Another folder than the one asked for is refused by the panel itself.
    bool refused = false;
    whenPanelIsUp([&](OpenPanelEx* panel) {
        EXPECT_EQ(panel->labelText(QFileDialog::Accept), localizedString("msg.grantPermission"));
        EXPECT_FALSE(panel->isChoosable(home + "/Music"));
        EXPECT_TRUE(panel->isChoosable(home + "/Downloads"));
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        refused = !panel->isChoosable(home + "/Music");
        panel->selectFile(home + "/Downloads");
        panel->accept();
    });
    // Grants are cleared so the check below sees only what this click stores.
    grants.folders.clear();
    QTest::mouseClick(pane.m_ctrlDownloadsButton, Qt::LeftButton);
    EXPECT_TRUE(refused);
    EXPECT_EQ(grants.folders, QStringList{home + "/Downloads"});
    EXPECT_EQ(pane.rowPaths(), grants.folders);

    // Cancelled: nothing changes.
    whenPanelIsUp([](OpenPanelEx* panel) { panel->reject(); });
    QTest::mouseClick(pane.m_ctrlAddButton, Qt::LeftButton);
    // storeCalls stays at the single call made for Downloads: rejecting the panel stores nothing.
    EXPECT_EQ(grants.storeCalls, 1);
}
