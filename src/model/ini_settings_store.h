#pragma once

#include "model/settings_store.h"

#include <QSettings>

// The settings store on an INI file: each group is one section named by its group key, with
// one line per entry; a list of texts is a top-level key. INI keeps no types, so after the file
// is read again every entry comes back as text ("true", "3", "/home/a"); the loader accepts
// those texts for booleans and integers.
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(const QString& filePath);

    // $XDG_CONFIG_HOME/Brambole/Brambole.ini
    static QString defaultFilePath();

    std::optional<QVariantMap> dictionary(const QString& key) const override;
    void setDictionary(const QString& key, const QVariantMap& map) override;
    std::optional<QStringList> stringList(const QString& key) const override;
    void setStringList(const QString& key, const QStringList& list) override;
    bool synchronize() override;

private:
    mutable QSettings m_settings;
};
