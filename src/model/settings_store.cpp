/*
 * Holds the single settings store of this run, creating the INI store lazily on first use unless
 * one was installed first.
 */
#include "model/settings_store.h"

#include "model/ini_settings_store.h"

namespace {

std::unique_ptr<SettingsStore>& installedStore()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

SettingsStore& settingsStore()
{
    auto& store = installedStore();
    if (!store)
        store = std::make_unique<IniSettingsStore>(IniSettingsStore::defaultFilePath());
    return *store;
}

void setSettingsStore(std::unique_ptr<SettingsStore> store)
{
    // Replacing destroys the previous store, so references obtained from settingsStore() before
    // this no longer point to a live store.
    installedStore() = std::move(store);
}
