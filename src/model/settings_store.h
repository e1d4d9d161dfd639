#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

// The persistent user settings: under each key either a map from entry keys to booleans,
// integers and texts (one settings group), or a list of texts. Used on the GUI thread only.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // The map stored under the key; nothing when the key is absent or holds no map.
    virtual std::optional<QVariantMap> dictionary(const QString& key) const = 0;
    // Stores the map under the key, replacing whatever was there.
    virtual void setDictionary(const QString& key, const QVariantMap& map) = 0;

    // The list stored under the key; nothing when the key is absent or holds a map.
    virtual std::optional<QStringList> stringList(const QString& key) const = 0;
    virtual void setStringList(const QString& key, const QStringList& list) = 0;

    // Writes pending changes out; false when they could not be written.
    virtual bool synchronize() = 0;
};

// The store of this run: the INI file under $XDG_CONFIG_HOME/Brambole/ unless another was
// installed. GUI thread only.
SettingsStore& settingsStore();
// Replaces the store of this run (tests install an in-memory one).
void setSettingsStore(std::unique_ptr<SettingsStore> store);
