/*
 * Turns each settings group into a map of storable values and writes it under its group key.
 * Enumerations go in as raw values through raw, so the loader's case readers map them back. The
 * three save groups share insertSaveEntries for their common entries. Every write goes through
 * store, which replaces the group's map and then synchronizes.
 */
#include "model/settings_saving.h"

#include "model/settings_keys.h"

namespace {

// Wraps the enumeration's raw number, not the enum itself, so the stored value is a plain integer
// the loader can parse.
template <typename E>
QVariant raw(E value)
{
    return QVariant::fromValue(rawValue(value));
}

template <typename Config>
void insertSaveEntries(QVariantMap& map, const Config& c)
{
    using K = UserSaveGroupKeys;
    map.insert(K::saveway, raw(c.iSaveWay));
    map.insert(K::savepath, c.strSavePath);
    // Both index and name are kept: the loader uses the name to find the sound again when the list
    // has moved.
    map.insert(K::audioindex, QVariant::fromValue(c.iAudioIndex));
    map.insert(K::audioname, c.strAudioName);
    map.insert(K::deletsource, c.bDeleteSource);
    map.insert(K::showinfinder, c.bShowInFinder);
}

void store(SettingsStore& store, const QString& groupKey, const QVariantMap& map)
{
    // The whole group map is replaced, so an entry left out of the new map disappears from the
    // store.
    store.setDictionary(groupKey, map);
    store.synchronize();
}

}  // namespace

QVariantMap settingsDictionary(const GeneralConfig& c)
{
    using K = UserGeneralConfigKey;
    return {
        {K::successNotify, c.bSuccessNotify},   {K::failNotify, c.bFailNotify},
        {K::showStatusbar, c.bShowStatusBar},   {K::runAtStartup, c.bRunAtStartup},
        {K::miniAtRun, c.bMiniAtRun},           {K::saveIgnoreExtension, c.bSaveIgnoreExtension},
    };
}

QVariantMap settingsDictionary(const DragDropConfig& c)
{
    using K = UserDragDropConfigKey;
    return {
        {K::AppToOutsideArchiveFileDragWay, raw(c.sAppToOutside.iArchiveDragWay)},
        {K::AppToOutsideNorArchiveFileDragWay, raw(c.sAppToOutside.iNorArchiveDragWay)},
        {K::AppToOutsideMixFileDragWay, raw(c.sAppToOutside.iMixFileDragWay)},
        {K::OutsideToAppArchiveFileDragWay, raw(c.sOutsideToApp.iArchiveDragWay)},
        {K::OutsideToAppNorArchiveFileDragWay, raw(c.sOutsideToApp.iNorArchiveDragWay)},
        {K::OutsideToAppMixFileDragWay, raw(c.sOutsideToApp.iMixFileDragWay)},
    };
}

QVariantMap settingsDictionary(const PackageConfig& c)
{
    // Format goes in first, then the shared entries; their keys differ, so nothing is overwritten.
    QVariantMap map{{UserPackageConfigKey::format, raw(c.iFormat)}};
    insertSaveEntries(map, c);
    return map;
}

QVariantMap settingsDictionary(const CompressConfig& c)
{
    QVariantMap map{{UserCompressConfigKey::format, raw(c.iFormat)}, {UserCompressConfigKey::model, raw(c.iModel)}};
    insertSaveEntries(map, c);
    return map;
}

QVariantMap settingsDictionary(const UncompressConfig& c)
{
    QVariantMap map;
    insertSaveEntries(map, c);
    return map;
}

void saveSettingsGroup(SettingsStore& s, const GeneralConfig& c)
{
    store(s, UserGeneralConfigKey::groupkey, settingsDictionary(c));
}

void saveSettingsGroup(SettingsStore& s, const DragDropConfig& c)
{
    store(s, UserDragDropConfigKey::groupkey, settingsDictionary(c));
}

void saveSettingsGroup(SettingsStore& s, const PackageConfig& c)
{
    store(s, UserPackageConfigKey::groupkey, settingsDictionary(c));
}

void saveSettingsGroup(SettingsStore& s, const CompressConfig& c)
{
    store(s, UserCompressConfigKey::groupkey, settingsDictionary(c));
}

void saveSettingsGroup(SettingsStore& s, const UncompressConfig& c)
{
    store(s, UserUncompressConfigKey::groupkey, settingsDictionary(c));
}

void saveUserLastSelect(SettingsStore& s, const UserLastSelect& c)
{
    using K = UserLastSelectKey;
    // imageStorePath is left out, and because the map is replaced whole, any stored image folder
    // is dropped here.
    store(s, K::groupkey,
          {
              {K::compressStorePath, c.strCompressStorePath},
              {K::uncompressStorePath, c.strUncompressStorePath},
              {K::packageStorePath, c.strPackageStorePath},
          });
}

void globalSaveUserLastSelect()
{
    // Saves the last-used folders currently held in memory for this run.
    saveUserLastSelect(settingsStore(), _G_.sUserLastSelect);
}
