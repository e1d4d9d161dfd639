/*
 * Checks that settings are saved one whole group at a time. Each case builds a
 * ConfigViewController, changes one control on one pane, and then compares the store with _G_. The
 * expected map for a group comes from settingsDictionary over the matching part of _G_, so the
 * check covers the full stored map and not only the changed keys. Each change must write only its
 * own group, and must synchronize the store exactly once.
 */
#include "settings_fixture.h"

#include "model/settings_saving.h"
#include "settings/config_view_controller.h"
#include "settings/drag_config_controller.h"
#include "settings/general_config_controller.h"
#include "settings/output_config_controllers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <functional>

using namespace settings_test;

namespace {

template <typename Pane>
Pane* paneOf(ConfigViewController& w, ConfigViewTabViewItem item)
{
    // qobject_cast returns nullptr if the pane for that tab is not of type Pane.
    return qobject_cast<Pane*>(w.pane(item));
}

// The key lists are in sorted order because QVariantMap::keys() returns keys sorted; comparing
// against them checks that a group holds exactly these keys.
const QStringList kGeneralKeys{"failNotify",    "miniAtRun", "runAtStartup", "saveIgnoreExtension",
                               "showStatusbar", "successNotify"};
const QStringList kDragKeys{"AppToOutsideArchiveFileDragWay",    "AppToOutsideMixFileDragWay",
                            "AppToOutsideNorArchiveFileDragWay", "OutsideToAppArchiveFileDragWay",
                            "OutsideToAppMixFileDragWay",        "OutsideToAppNorArchiveFileDragWay"};
const QStringList kPackageKeys{"audioindex", "audioname", "deletesource", "format",
                               "savepath",   "saveway",   "showinfinder"};
const QStringList kCompressKeys{"audioindex", "audioname", "deletesource", "format",
                                "model",      "savepath",  "saveway",      "showinfinder"};
const QStringList kUncompressKeys{"audioindex", "audioname", "deletesource", "savepath", "saveway", "showinfinder"};

using T = ConfigViewTabViewItem;
using G = GeneralConfigController;
using D = DragConfigController;
using P = PackageConfigController;
using C = CompressConfigController;
using U = UncompressConfigController;

// The stored map of the group must be exactly what _G_ holds for it.
QVariantMap expectedGroup(const QString& group)
{
    // Any group name other than the four tested here falls through to the extract (uncompress)
    // settings.
    if (group == "general")
        return settingsDictionary(_G_.sGeneralConfig);
    if (group == "dragDrop")
        return settingsDictionary(_G_.sDragDropConfig);
    if (group == "package")
        return settingsDictionary(_G_.sPackageConfig);
    if (group == "compress")
        return settingsDictionary(_G_.sCompressConfig);
    return settingsDictionary(_G_.sUncompressConfig);
}

}  // namespace

class SettingsSavedGroups : public SettingsTest {};

TEST_F(SettingsSavedGroups, EachControlWritesItsWholeGroupAtOnceAndNothingElse)
{
    // Each entry in changed is compared through its string form, so stored integers and booleans
    // match the expected ones whatever number type the store kept.
    struct Case {
        const char* name;
        std::function<void(ConfigViewController&)> change;
        QString group;
        QStringList keys;
        QVariantMap changed;  // entries that must hold these values afterwards
    };
    // Worked cases: the success box turns successNotify false while failNotify stays true. The
    // mixed-in box chosen at -1 must store 2. Choosing ultra stores model 5, and the untouched
    // format is stored as 1.
    const Case cases[] = {
        {"success notices off", [](auto& w) { paneOf<G>(w, T::general)->m_ctrlSuccessNotify->click(); },
         "general", kGeneralKeys, {{"successNotify", false}, {"failNotify", true}}},
        {"status bar on", [](auto& w) { paneOf<G>(w, T::general)->m_ctrlShowStatusBar->click(); },
         "general", kGeneralKeys, {{"showStatusbar", true}}},
        {"run at start-up on", [](auto& w) { paneOf<G>(w, T::general)->m_ctrlRunAtStartup->click(); },
         "general", kGeneralKeys, {{"runAtStartup", true}}},
        {"minimized on", [](auto& w) { paneOf<G>(w, T::general)->m_ctrlMiniAtStart->click(); },
         "general", kGeneralKeys, {{"miniAtRun", true}}},
        {"keep extensions", [](auto& w) { paneOf<G>(w, T::general)->m_ctrlSaveIgnoreExtension->click(); },
         "general", kGeneralKeys, {{"saveIgnoreExtension", false}}},
        {"archives out: always ask", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlCompressFileDrag, 3); },
         "dragDrop", kDragKeys, {{"AppToOutsideArchiveFileDragWay", 3}, {"AppToOutsideMixFileDragWay", 0}}},
        {"files out: always ask", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlUncompressFileDrag, 4); },
         "dragDrop", kDragKeys, {{"AppToOutsideNorArchiveFileDragWay", 4}}},
        {"mixed out: package", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlMixFileToOutside, 3); },
         "dragDrop", kDragKeys, {{"AppToOutsideMixFileDragWay", 3}}},
        {"archives in: move", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlArchiveFileOut, 1); },
         "dragDrop", kDragKeys, {{"OutsideToAppArchiveFileDragWay", 1}}},
        {"files in: copy", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlNorArchiveFileOut, 0); },
         "dragDrop", kDragKeys, {{"OutsideToAppNorArchiveFileDragWay", 0}}},
        {"mixed in: nothing chosen gives 2", [](auto& w) { choose(paneOf<D>(w, T::dragAndDrop)->m_ctrlMixFileToApp, -1); },
         "dragDrop", kDragKeys, {{"OutsideToAppMixFileDragWay", 2}}},
        {"package as 7z", [](auto& w) { choose(paneOf<P>(w, T::package)->m_ctrlPackageFormat, 2); },
         "package", kPackageKeys, {{"format", 2}}},
        {"package: ask each time", [](auto& w) { paneOf<P>(w, T::package)->m_ctrlAskPopupButton->click(); },
         "package", kPackageKeys, {{"saveway", 1}}},
        {"package: custom keeps the folder", [](auto& w) { paneOf<P>(w, T::package)->m_ctrlCustomSave->click(); },
         "package", kPackageKeys, {{"saveway", 2}, {"savepath", "/srv/kept"}}},
        {"package: a found sound by name", [](auto& w) { choose(paneOf<P>(w, T::package)->m_ctrlChooseAudio, 3); },
         "package", kPackageKeys, {{"audioindex", 3}, {"audioname", "bell"}}},
        {"package: trash the originals", [](auto& w) { paneOf<P>(w, T::package)->m_ctrlDeleteSource->click(); },
         "package", kPackageKeys, {{"deletesource", true}}},
        {"package: do not reveal", [](auto& w) { paneOf<P>(w, T::package)->m_ctrlShowFinder->click(); },
         "package", kPackageKeys, {{"showinfinder", false}}},
        {"compress as tar: no compression", [](auto& w) { choose(paneOf<C>(w, T::compress)->m_ctrlCompressFormat, 0); },
         "compress", kCompressKeys, {{"format", 0}, {"model", 0}}},
        {"compress at ultra", [](auto& w) { choose(paneOf<C>(w, T::compress)->m_ctrlCompressModel, 5); },
         "compress", kCompressKeys, {{"model", 5}, {"format", 1}}},
        {"compress: next to the source", [](auto& w) { paneOf<C>(w, T::compress)->m_ctrlSourceSave->click(); },
         "compress", kCompressKeys, {{"saveway", 0}}},
        {"compress: default sound has no name", [](auto& w) { choose(paneOf<C>(w, T::compress)->m_ctrlChooseAudio, 1); },
         "compress", kCompressKeys, {{"audioindex", 1}, {"audioname", ""}}},
        {"extract: ask each time", [](auto& w) { paneOf<U>(w, T::extract)->m_ctrlAskPopupButton->click(); },
         "uncompress", kUncompressKeys, {{"saveway", 1}}},
        {"extract: mute", [](auto& w) { choose(paneOf<U>(w, T::extract)->m_ctrlChooseAudio, 0); },
         "uncompress", kUncompressKeys, {{"audioindex", 0}, {"audioname", ""}}},
        {"extract: trash the archives", [](auto& w) { paneOf<U>(w, T::extract)->m_ctrlDeleteSource->click(); },
         "uncompress", kUncompressKeys, {{"deletesource", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a fresh store and _G_. The package path and way are then set so
        // "custom keeps the folder" has /srv/kept to keep, and the compress pane opens on the
        // custom way.
        SetUp();
        _G_.sPackageConfig.strSavePath = QStringLiteral("/srv/kept");
        _G_.sPackageConfig.iSaveWay = SaveWay::sameToSource;
        _G_.sCompressConfig.iSaveWay = SaveWay::custom;
        // A new window is built per case, so it reads the _G_ just set.
        ConfigViewController window;
        c.change(window);

        const auto stored = store->dictionary(c.group);
        ASSERT_TRUE(stored.has_value());
        // keys() must match the group's whole key list, in sorted order.
        EXPECT_EQ(stored->keys(), c.keys);
        EXPECT_EQ(*stored, expectedGroup(c.group));
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            EXPECT_EQ(stored->value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        // Every other group must be absent, which shows a change writes nothing outside its own
        // group.
        for (const char* other : {"general", "dragDrop", "package", "compress", "uncompress"}) {
            if (c.group != QLatin1String(other)) {
                EXPECT_FALSE(store->dictionary(QLatin1String(other)).has_value()) << other;
            }
        }
        // One synchronize per change, so each value reaches the store as it is made.
        EXPECT_EQ(store->synchronizeCount(), 1);
        TearDown();
    }
}

TEST_F(SettingsSavedGroups, ANewWindowShowsWhatTheLastOneChanged)
{
    {
        ConfigViewController window;
        choose(paneOf<D>(window, T::dragAndDrop)->m_ctrlMixFileToApp, 4);
        choose(paneOf<C>(window, T::compress)->m_ctrlChooseAudio, 4);
        paneOf<U>(window, T::extract)->m_ctrlShowFinder->click();
    }
    ConfigViewController again;
    EXPECT_EQ(paneOf<D>(again, T::dragAndDrop)->m_ctrlMixFileToApp->currentIndex(), 4);
    // Index 4 in the fixture's sound list is chime, so the new window must show that name.
    EXPECT_EQ(paneOf<C>(again, T::compress)->m_ctrlChooseAudio->currentText(), QStringLiteral("chime"));
    EXPECT_FALSE(paneOf<U>(again, T::extract)->m_ctrlShowFinder->isChecked());
    // Nothing was left for the closing: each change went to the store when it was made.
    EXPECT_EQ(store->synchronizeCount(), 3);
}

TEST_F(SettingsSavedGroups, TheDropPanelsSaveWritesTheSameGroup)
{
    // The static save is called directly, with no pane; only the archive-in way is changed, to
    // copy.
    _G_.sDragDropConfig.sOutsideToApp.iArchiveDragWay = ArchiveFileDragWay::copy;
    DragConfigController::saveConfigValue();
    const auto stored = store->dictionary("dragDrop");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->keys(), kDragKeys);
    // Copy is stored as 0, and the untouched archive-out way keeps its default, stored as 2.
    EXPECT_EQ(stored->value("OutsideToAppArchiveFileDragWay").toLongLong(), 0);
    EXPECT_EQ(stored->value("AppToOutsideArchiveFileDragWay").toLongLong(), 2);
}
