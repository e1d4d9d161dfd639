#pragma once

#include "model/settings_store.h"

#include <QHash>
#include <QVariant>

// A settings store held in memory, keeping every value with its own type. Tests use it to
// put any value under a key, including values of the wrong kind.
class MemorySettingsStore final : public SettingsStore {
public:
    std::optional<QVariantMap> dictionary(const QString& key) const override;
    void setDictionary(const QString& key, const QVariantMap& map) override;
    std::optional<QStringList> stringList(const QString& key) const override;
    void setStringList(const QString& key, const QStringList& list) override;
    bool synchronize() override;

    // Any value under a key, as a test arranges it.
    void setValue(const QString& key, const QVariant& value);
    QVariant value(const QString& key) const;
    int synchronizeCount() const { return m_iSynchronizeCount; }

private:
    QHash<QString, QVariant> m_values;
    int m_iSynchronizeCount = 0;
};
