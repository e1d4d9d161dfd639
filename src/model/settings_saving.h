#pragma once

#include "model/settings_records.h"
#include "model/settings_store.h"

// A group is always written whole: its map holds every entry key of the group (enumerations
// as raw values, sound indexes as integers, folders as text, flags as booleans), replaces the
// stored map under the group key, and the store is synchronized.
QVariantMap settingsDictionary(const GeneralConfig& config);
QVariantMap settingsDictionary(const DragDropConfig& config);
QVariantMap settingsDictionary(const PackageConfig& config);
QVariantMap settingsDictionary(const CompressConfig& config);
QVariantMap settingsDictionary(const UncompressConfig& config);

void saveSettingsGroup(SettingsStore& store, const GeneralConfig& config);
void saveSettingsGroup(SettingsStore& store, const DragDropConfig& config);
void saveSettingsGroup(SettingsStore& store, const PackageConfig& config);
void saveSettingsGroup(SettingsStore& store, const CompressConfig& config);
void saveSettingsGroup(SettingsStore& store, const UncompressConfig& config);

// Writes the three last-used output folders; the image folder is not kept.
void saveUserLastSelect(SettingsStore& store, const UserLastSelect& config);
// The same for _G_.sUserLastSelect into the store of this run. GUI thread only.
void globalSaveUserLastSelect();
