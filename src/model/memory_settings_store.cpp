/*
 * Keeps every value in one hash by key, so dictionaries and lists share one key space and setting
 * one replaces the other.
 */
#include "model/memory_settings_store.h"

std::optional<QVariantMap> MemorySettingsStore::dictionary(const QString& key) const
{
    const QVariant v = m_values.value(key);
    // A missing key gives an invalid variant; that, or a value of any other type, gives nothing
    // rather than a conversion.
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

void MemorySettingsStore::setDictionary(const QString& key, const QVariantMap& map)
{
    m_values.insert(key, map);
}

std::optional<QStringList> MemorySettingsStore::stringList(const QString& key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return v.toStringList();
}

void MemorySettingsStore::setStringList(const QString& key, const QStringList& list)
{
    m_values.insert(key, list);
}

bool MemorySettingsStore::synchronize()
{
    // Counts the calls for synchronizeCount; it never fails.
    ++m_iSynchronizeCount;
    return true;
}

void MemorySettingsStore::setValue(const QString& key, const QVariant& value)
{
    m_values.insert(key, value);
}

QVariant MemorySettingsStore::value(const QString& key) const
{
    return m_values.value(key);
}
