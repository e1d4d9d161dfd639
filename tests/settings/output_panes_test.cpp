/*
 * Checks the compress, package, extract and general settings panes through the shared SettingsTest
 * fixture. Each test sets _G_ before it builds a pane, drives the pane's controls with clicks or
 * choose(), and then reads back the widgets, _G_, the in-memory store, the recorded sounds, the
 * queued folder-panel requests and any visible alert. The fixture's SetUp gives each test defaults
 * and an empty store, so a pane reads the values set just before it is built. Tests that loop over
 * cases call SetUp and TearDown themselves for each case, so requests, grants and the store start
 * empty every time.
 */
#include "settings_fixture.h"

#include "model/strings.h"
#include "platform/access_query.h"
#include "services/access_verification.h"
#include "settings/general_config_controller.h"
#include "settings/output_config_controllers.h"

#include "support/test_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace settings_test;

namespace {

// Collects a combo box's item titles in order, so a whole item list can be compared in one
// expectation; a box with no items gives an empty list.
QStringList items(const QComboBox* box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles.append(box->itemText(i));
    return titles;
}

}  // namespace

// Has no state of its own: each test gets SettingsTest's fresh _G_, empty store, fake grant store
// and queued folder panel.
class OutputPanes : public SettingsTest {};

TEST_F(OutputPanes, TarLocksTheLevelAtNoCompressionAndAnyOtherFormatUnlocksItAtNormal)
{
    // A stored tar with no level is the starting point, so the level box must already be disabled
    // when the pane is built, before any user action.
    _G_.sCompressConfig.iFormat = CompressFormat::tar;
    _G_.sCompressConfig.iModel = CompressModel::none;
    CompressConfigController pane;
    QComboBox* level = pane.m_ctrlCompressModel;
    EXPECT_EQ(items(pane.m_ctrlCompressFormat), (QStringList{"tar", "zip", "7z", "xz", "gzip", "bzip2"}));
    EXPECT_EQ(level->count(), 6);
    EXPECT_FALSE(level->isEnabled()) << "a stored tar opens locked";

    // Each step picks one index in one box and then checks three things: whether the level box is
    // enabled, which level index it shows, and which level _G_ holds. All steps run in order on
    // the same pane, so each step starts from the state the step before it left.
    struct Step {
        const char* name;
        QComboBox* box;
        int index;
        bool levelEnabled;
        int levelShown;
        CompressModel stored;
    };
    // Traced: 7z (format index 2) enables the level box at index 3, normal. Ultra (level index 5)
    // is kept. Picking 7z again resets the level to 3. Tar (index 0) disables the box at 0, none.
    // Xz (index 3) enables it again at normal.
    const Step steps[] = {
        {"7z", pane.m_ctrlCompressFormat, 2, true, 3, CompressModel::normal},
        {"ultra", level, 5, true, 5, CompressModel::ultra},
        {"7z again resets the level", pane.m_ctrlCompressFormat, 2, true, 3, CompressModel::normal},
        {"tar", pane.m_ctrlCompressFormat, 0, false, 0, CompressModel::none},
        {"xz: a compressed tar has levels", pane.m_ctrlCompressFormat, 3, true, 3, CompressModel::normal},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // choose() sets the index and also emits activated, as a user's pick would;
        // QComboBox::setCurrentIndex on its own does not emit activated.
        choose(s.box, s.index);
        EXPECT_EQ(level->isEnabled(), s.levelEnabled);
        EXPECT_EQ(level->currentIndex(), s.levelShown);
        EXPECT_EQ(_G_.sCompressConfig.iModel, s.stored);
    }
}

TEST_F(OutputPanes, TheFolderFieldAndItsButtonWorkOnlyForTheCustomWay)
{
    // Every round builds a fresh pane with the same stored path, so the save way is the only thing
    // that differs between rounds.
    for (SaveWay way : {SaveWay::sameToSource, SaveWay::askMe, SaveWay::custom}) {
        SCOPED_TRACE(int(way));
        _G_.sPackageConfig.iSaveWay = way;
        _G_.sPackageConfig.strSavePath = QStringLiteral("/srv/out");
        PackageConfigController pane;
        const bool custom = way == SaveWay::custom;
        EXPECT_EQ(pane.m_ctrlSourceSave->isChecked(), way == SaveWay::sameToSource);
        EXPECT_EQ(pane.m_ctrlAskPopupButton->isChecked(), way == SaveWay::askMe);
        EXPECT_EQ(pane.m_ctrlCustomSave->isChecked(), custom);
        // The stored path is shown whichever way is chosen; only the enabled state of the field
        // and its button follows the custom way.
        EXPECT_EQ(pane.m_ctrlCustomPosition->text(), QStringLiteral("/srv/out"));
        EXPECT_EQ(pane.m_ctrlCustomPosition->isEnabled(), custom);
        EXPECT_EQ(pane.m_ctrlCustomChoose->isEnabled(), custom);
        // The field is read-only in every way, so a folder can only arrive through the choose
        // button.
        EXPECT_TRUE(pane.m_ctrlCustomPosition->isReadOnly());
    }
    // The ways are one choice; picking another turns the folder row off again.
    UncompressConfigController pane;
    // Clicking the custom radio only enables the choose button; the folder panel does not open.
    pane.m_ctrlCustomSave->click();
    EXPECT_TRUE(pane.m_ctrlCustomChoose->isEnabled());
    pane.m_ctrlCustomSave->click();
    EXPECT_TRUE(pane.m_ctrlCustomSave->isChecked()) << "clicking the chosen way keeps it";
    // The three radios form one exclusive choice. Picking ask-me unchecks custom, disables the
    // choose button and writes askMe into _G_ at once.
    pane.m_ctrlAskPopupButton->click();
    EXPECT_FALSE(pane.m_ctrlCustomSave->isChecked());
    EXPECT_FALSE(pane.m_ctrlCustomChoose->isEnabled());
    EXPECT_EQ(_G_.sUncompressConfig.iSaveWay, SaveWay::askMe);
}

TEST_F(OutputPanes, FixedChoicesAreShownButNotOffered)
{
    // Built with defaults: the mode box holds only the no-compression entry and is disabled. The
    // sound box starts at index 1, which is "Default" in the fixture's list.
    PackageConfigController package;
    EXPECT_EQ(items(package.m_ctrlPackageFormat), (QStringList{"tar", "zip", "7z"}));
    EXPECT_EQ(items(package.m_ctrlPackageMode), QStringList{localizedString("msg.noCompress")});
    EXPECT_FALSE(package.m_ctrlPackageMode->isEnabled());
    // The sound list is the one the fixture installed: five names, from Mute to chime.
    EXPECT_EQ(items(package.m_ctrlChooseAudio), APPSound::share().sSoundNames);
    EXPECT_EQ(package.m_ctrlChooseAudio->currentIndex(), 1);
    // A choice plays what it chose: mute nothing, the default entry the application's own sound.
    choose(package.m_ctrlChooseAudio, 0);
    EXPECT_TRUE(sounds.played.isEmpty());
    // The recording player keeps each path instead of playing it. One entry after index 1, and
    // none after Mute, shows one play per choice that has a sound.
    choose(package.m_ctrlChooseAudio, 1);
    ASSERT_EQ(sounds.played.size(), 1);
    EXPECT_TRUE(sounds.played[0].contains(QStringLiteral("mycomplete"))) << sounds.played[0].toStdString();

    // Failure notices are always on: the box says so and takes no click.
    _G_.sGeneralConfig.bSuccessNotify = false;
    GeneralConfigController general;
    EXPECT_TRUE(general.m_ctrlFailNotify->isChecked());
    EXPECT_FALSE(general.m_ctrlFailNotify->isEnabled());
    EXPECT_FALSE(general.m_ctrlSuccessNotify->isChecked());
    EXPECT_TRUE(general.m_ctrlSaveIgnoreExtension->isChecked());
    // Clicking the disabled box does nothing: bFailNotify stays true and no general group reaches
    // the store.
    general.m_ctrlFailNotify->click();
    EXPECT_TRUE(_G_.sGeneralConfig.bFailNotify);
    EXPECT_FALSE(store->dictionary("general").has_value());
}

TEST_F(OutputPanes, StartAtLoginWritesAndRemovesTheSessionsAutostartEntry)
{
    // The test environment's XDG_CONFIG_HOME is a private folder.
    const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/brambole.desktop";
    // If the variable were empty, the entry path would become /autostart/brambole.desktop, outside
    // the test's private folder.
    ASSERT_FALSE(qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
    // The entry is removed first, so a file left by an earlier run cannot make the existence check
    // pass.
    QFile::remove(entry);
    GeneralConfigController general;
    general.m_ctrlRunAtStartup->click();
    EXPECT_TRUE(_G_.sGeneralConfig.bRunAtStartup);
    ASSERT_TRUE(QFileInfo::exists(entry));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The entry has to start this very program, so its Exec= line must carry the running test
    // binary's path.
    EXPECT_TRUE(file.readAll().contains("Exec=" + QCoreApplication::applicationFilePath().toUtf8()));
    general.m_ctrlRunAtStartup->click();
    EXPECT_FALSE(_G_.sGeneralConfig.bRunAtStartup);
    EXPECT_FALSE(QFileInfo::exists(entry));

    // A folder that cannot be made: the switch goes back and the user is told.
    QDir().rmdir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart");
    QFile blocker(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The pane is shown so that the alert, which hangs from the pane's window, is visible to
    // visibleAlert.
    general.show();
    general.m_ctrlRunAtStartup->click();
    EXPECT_FALSE(general.m_ctrlRunAtStartup->isChecked());
    EXPECT_FALSE(_G_.sGeneralConfig.bRunAtStartup);
    EXPECT_NE(visibleAlert(&general), nullptr);
    // Removing the blocking file lets later tests create the autostart folder again.
    QFile::remove(blocker.fileName());
}

TEST_F(OutputPanes, AChosenFolderIsTakenOnlyAfterItsAccessCheckPasses)
{
    const QString root = QString::fromStdString(brambole::test::makeScratchDir("out"));
    const QString good = root + "/good";
    const QString locked = root + "/locked";
    QDir().mkpath(good);
    QDir().mkpath(locked);
    // DenyingQuery refuses every right on the locked folder only, so that folder fails the access
    // check even though the tests run as root.
    DenyingQuery query;
    query.denied = locked;
    // The query is installed once for the whole loop and cleared after the last case; the per-case
    // SetUp and TearDown calls do not touch it.
    platform::setAccessQuery(&query);

    // answer is what the queued folder panel returns, with nullopt meaning cancelled. taken says
    // whether the folder becomes the save path. alert says whether a visible alert must follow.
    struct Case {
        const char* name;
        std::optional<QString> answer;
        bool taken;
        bool alert;
    };
    // Cancel gives neither a path nor an alert. Root and relative answers are refused with no
    // alert. A missing or locked folder raises an alert. Only root/./good/ is taken, and it is
    // stored tidied as root/good.
    const Case cases[] = {
        {"cancelled", std::nullopt, false, false},
        {"a folder that is not there", root + "/gone", false, true},
        {"a folder the user may not read", locked, false, true},
        {"the root folder is refused", QStringLiteral("/"), false, false},
        {"a relative answer is refused", QStringLiteral("good"), false, false},
        {"a usable folder, written untidily", root + "/./good/", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case so requests, answers, grants, _G_ and the store start
        // empty. The fixture had already run SetUp once for the test itself.
        SetUp();
        _G_.sCompressConfig.iSaveWay = SaveWay::custom;
        _G_.sCompressConfig.strSavePath = QStringLiteral("/srv/before");
        CompressConfigController pane;
        pane.show();
        // Exactly one answer is queued, so the click consumes it and requests ends up holding a
        // single entry.
        answers.push_back(c.answer);
        QTest::mouseClick(pane.m_ctrlCustomChoose, Qt::LeftButton);

        ASSERT_EQ(requests.size(), 1u);
        // The panel opens at the save path stored before the click.
        EXPECT_EQ(requests[0].strStartFolder, QStringLiteral("/srv/before"));
        EXPECT_EQ(requests[0].strPrompt, localizedString("msg.choose"));
        EXPECT_TRUE(requests[0].bCanCreateDirectories);
        EXPECT_TRUE(requests[0].bRefuseSystemFolders);
        EXPECT_TRUE(requests[0].strOnlyAllowPath.isEmpty());

        QMessageBox* alert = visibleAlert(&pane);
        EXPECT_EQ(alert != nullptr, c.alert);
        if (alert) {
            // The refused folder is named; a grant is not offered.
            EXPECT_EQ(alert->informativeText(), globalDirNoWritePermissionText(*c.answer));
            // The refused folder's path ends the alert text, after a line break.
            EXPECT_TRUE(alert->informativeText().endsWith(u'\n' + *c.answer));
        }
        if (c.taken) {
            // A taken folder is also granted, and the compress group stores its path with saveway
            // 2, the number of the custom way.
            EXPECT_EQ(grants.folders, QStringList{good});
            EXPECT_EQ(pane.m_ctrlCustomPosition->text(), good);
            const auto stored = store->dictionary("compress");
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(stored->value("savepath").toString(), good);
            EXPECT_EQ(stored->value("saveway").toLongLong(), 2);
        } else {
            EXPECT_TRUE(grants.folders.isEmpty()) << "nothing is granted before the check passes";
            EXPECT_EQ(grants.storeCalls, 0);
            EXPECT_EQ(pane.m_ctrlCustomPosition->text(), QStringLiteral("/srv/before"));
            EXPECT_FALSE(store->dictionary("compress").has_value());
        }
        // TearDown closes the visible windows, including any alert, and resets the hooks before
        // the next case runs SetUp.
        TearDown();
    }
    platform::setAccessQuery(nullptr);
}
