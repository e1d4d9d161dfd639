/*
 * Round-trips a GlobalConfig through the saving functions and loadGlobalConfig, first through a
 * MemorySettingsStore and then through an IniSettingsStore that is written, synchronized and
 * reread from a copied file. Further tests pin the INI form of empty and one-entry string lists,
 * show that a group save replaces the whole group dictionary, and show that
 * globalSaveUserLastSelect writes only three folders through the store installed with
 * setSettingsStore.
 */
#include "model/ini_settings_store.h"
#include "model/memory_settings_store.h"
#include "model/settings_keys.h"
#include "model/settings_loading.h"
#include "model/settings_saving.h"

#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A count of six keeps the saved audio indexes 4, 5 and 0 inside the accepted range of 0 to 5.
const SettingsLoadContext kContext{QStringLiteral("/home/someone/Downloads"), 6, {}};

// Every field away from its default (and away from the loading fallbacks), so that a dropped or
// swapped entry shows.
GlobalConfig unusualConfig()
{
    GlobalConfig g;
    g.sGeneralConfig = {false, true, true, true, true, false};
    g.sDragDropConfig.sAppToOutside = {ArchiveFileDragWay::askMe, NorArchiveFileDragWay::package,
                                       NorArchiveFileDragWay::move};
    g.sDragDropConfig.sOutsideToApp = {ArchiveFileDragWay::move, NorArchiveFileDragWay::askMe,
                                       NorArchiveFileDragWay::copy};
    // The path holds a comma, and the compress path below starts with @; the reread from disk must
    // bring both back unchanged.
    g.sPackageConfig = {CompressFormat::tar, SaveWay::custom, QStringLiteral("/srv/pkg, with comma"), 4, true, true,
                        QStringLiteral("alsa/Front_Center")};
    g.sCompressConfig = {CompressFormat::bzip2, CompressModel::ultra, SaveWay::askMe,
                         QStringLiteral("@at/start"), 5, true, true, QString()};
    g.sUncompressConfig = {SaveWay::custom, QStringLiteral("/srv/out"), 0, true, true, QString()};
    // The image folder is left empty because saving drops it (see the last test), so the round
    // trip can compare the whole record.
    g.sUserLastSelect = {QStringLiteral("/c"), QStringLiteral("/u"), QStringLiteral("/p"), QString()};
    return g;
}

// Six save calls, matching the six synchronize calls the memory round trip expects.
void saveAll(SettingsStore& store, const GlobalConfig& g)
{
    saveSettingsGroup(store, g.sGeneralConfig);
    saveSettingsGroup(store, g.sDragDropConfig);
    saveSettingsGroup(store, g.sPackageConfig);
    saveSettingsGroup(store, g.sCompressConfig);
    saveSettingsGroup(store, g.sUncompressConfig);
    saveUserLastSelect(store, g.sUserLastSelect);
}

// Loads with kContext, so the sound count of six applies.
GlobalConfig loadFrom(const SettingsStore& store)
{
    GlobalConfig g;
    loadGlobalConfig(g, store, kContext);
    return g;
}

}  // namespace

TEST(SettingsSaving, RoundTripThroughMemory)
{
    MemorySettingsStore store;
    const GlobalConfig saved = unusualConfig();
    saveAll(store, saved);
    EXPECT_EQ(loadFrom(store), saved);
    EXPECT_EQ(store.synchronizeCount(), 6);  // each group write is synchronized
}

TEST(SettingsSaving, RoundTripThroughAnIniFileReadAgainFromDisk)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("ini"));
    const GlobalConfig saved = unusualConfig();
    {
        IniSettingsStore store(dir + QStringLiteral("/sub/Brambole.ini"));
        saveAll(store, saved);
        // A list whose first entry holds a comma, stored next to the dictionaries so the reread
        // must keep lists and dictionaries apart.
        store.setStringList(UserWorkspaceDirKey::groupkey, {QStringLiteral("/a, b"), QStringLiteral("/c")});
        EXPECT_TRUE(store.synchronize());
        // Read back in this process: values keep their types.
        EXPECT_EQ(loadFrom(store), saved);
    }
    // A copy of the file has never been seen by this process, so it is parsed from its text.
    ASSERT_TRUE(QFile::copy(dir + QStringLiteral("/sub/Brambole.ini"), dir + QStringLiteral("/copy.ini")));
    IniSettingsStore reread(dir + QStringLiteral("/copy.ini"));
    EXPECT_EQ(loadFrom(reread), saved);
    EXPECT_EQ(reread.stringList(UserWorkspaceDirKey::groupkey),
              (QStringList{QStringLiteral("/a, b"), QStringLiteral("/c")}));
    // The general group rereads with exactly six entries, and each key answers only the accessor
    // of its own kind.
    const auto general = reread.dictionary(UserGeneralConfigKey::groupkey);
    ASSERT_TRUE(general.has_value());
    EXPECT_EQ(general->size(), 6);
    EXPECT_FALSE(reread.dictionary(UserWorkspaceDirKey::groupkey).has_value());
    EXPECT_FALSE(reread.stringList(UserGeneralConfigKey::groupkey).has_value());
}

TEST(SettingsSaving, IniListsOfZeroAndOneEntry)
{
    const QString dir = QString::fromStdString(brambole::test::makeScratchDir("ini-lists"));
    {
        IniSettingsStore store(dir + QStringLiteral("/a.ini"));
        // After the reread, the empty list must still come back as an empty list, distinct from an
        // absent key.
        store.setStringList(QStringLiteral("none"), {});
        store.setStringList(QStringLiteral("one"), {QStringLiteral("/only")});
        store.synchronize();
    }
    ASSERT_TRUE(QFile::copy(dir + QStringLiteral("/a.ini"), dir + QStringLiteral("/b.ini")));
    IniSettingsStore store(dir + QStringLiteral("/b.ini"));
    EXPECT_EQ(store.stringList(QStringLiteral("none")), QStringList());
    EXPECT_EQ(store.stringList(QStringLiteral("one")), QStringList{QStringLiteral("/only")});
    EXPECT_FALSE(store.stringList(QStringLiteral("absent")).has_value());
}

TEST(SettingsSaving, AGroupWriteReplacesTheWholeMap)
{
    MemorySettingsStore store;
    store.setDictionary(UserPackageConfigKey::groupkey, {{QStringLiteral("stale"), 1}});
    // Saving the default record over a group that holds only a stale entry; keys() comes back
    // sorted and shows the stale entry gone.
    saveSettingsGroup(store, PackageConfig());
    const auto map = store.dictionary(UserPackageConfigKey::groupkey);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->keys(), (QStringList{"audioindex", "audioname", "deletesource", "format", "savepath", "saveway",
                                        "showinfinder"}));
}

TEST(SettingsSaving, LastSelectKeepsThreeFoldersAndDropsTheImageFolder)
{
    auto owned = std::make_unique<MemorySettingsStore>();
    MemorySettingsStore& store = *owned;
    // Installs the memory store as the one the global save writes to, keeping a plain reference
    // for the checks.
    setSettingsStore(std::move(owned));
    store.setDictionary(UserLastSelectKey::groupkey, {{UserLastSelectKey::imageStorePath, QStringLiteral("/pics")}});

    const UserLastSelect before = _G_.sUserLastSelect;
    // Saves from the global _G_ and then restores it, so later tests see _G_ unchanged.
    _G_.sUserLastSelect = {QStringLiteral("/c"), QStringLiteral("/u"), QStringLiteral("/p"), QStringLiteral("/i")};
    globalSaveUserLastSelect();
    _G_.sUserLastSelect = before;

    const auto map = store.dictionary(UserLastSelectKey::groupkey);
    ASSERT_TRUE(map.has_value());
    // Only three folders remain: both the new /i and the /pics stored before are gone.
    EXPECT_EQ(*map, (QVariantMap{{"compressStorePath", "/c"}, {"uncompressStorePath", "/u"}, {"packageStorePath", "/p"}}));
    EXPECT_EQ(store.synchronizeCount(), 1);
    EXPECT_TRUE(loadFrom(store).sUserLastSelect.strImageStorePath.isEmpty());
    // Clears the installed store so no later test writes into this one.
    setSettingsStore(nullptr);
}
