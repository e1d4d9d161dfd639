#pragma once

#include "model/settings_records.h"
#include "model/settings_store.h"

// What loading needs from outside the model: the folder that an empty or missing save folder
// falls back to, the length of the completion-sound list that sound indexes must fit, and that
// list itself. With the list, a stored sound name is looked up in it and wins over the stored
// index; a name the list no longer holds gives the default sound. Without it, names are kept
// as stored and only the index is checked.
struct SettingsLoadContext {
    QString strDownloadsPath;
    qint64 iSoundCount = kDefaultSoundIndex + 1;
    QStringList sSoundNames;
};

// Fills `config` from the store, group by group. A group without a stored map keeps what
// `config` holds; in a stored map every entry is read on its own and takes its fallback when
// it is missing or cannot be read as its type; then the group's corrections run. Nothing is
// written back to the store.
void loadGlobalConfig(GlobalConfig& config, const SettingsStore& store, const SettingsLoadContext& context);

// Loads _G_ from the store of this run, once at start-up, on the GUI thread.
void initConfig(const SettingsLoadContext& context);
