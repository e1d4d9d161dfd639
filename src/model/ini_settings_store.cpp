#include "model/ini_settings_store.h"

#include <QStandardPaths>

namespace {

// QSettings writes a section called "general" (in any case) as "[%General]" and reads it back
// as "General", because a plain [General] section holds the top-level keys. The "general"
// group therefore has two spellings: the one written in this run and the one read from disk.
QStringList sectionSpellings(const QString& key)
{
    if (key.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0 && key != QLatin1String("General"))
        return {key, QStringLiteral("General")};
    return {key};
}

}  // namespace

IniSettingsStore::IniSettingsStore(const QString& filePath)
    : m_settings(filePath, QSettings::IniFormat)
{
}

QString IniSettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Brambole/Brambole.ini");
}

std::optional<QVariantMap> IniSettingsStore::dictionary(const QString& key) const
{
    const QStringList groups = m_settings.childGroups();
    for (const QString& section : sectionSpellings(key)) {
        if (!groups.contains(section))
            continue;
        QVariantMap map;
        m_settings.beginGroup(section);
        for (const QString& entry : m_settings.childKeys())
            map.insert(entry, m_settings.value(entry));
        m_settings.endGroup();
        return map;
    }
    return std::nullopt;
}

void IniSettingsStore::setDictionary(const QString& key, const QVariantMap& map)
{
    for (const QString& section : sectionSpellings(key))
        m_settings.remove(section);  // also a list stored under the same key
    m_settings.beginGroup(key);
    for (auto it = map.begin(); it != map.end(); ++it)
        m_settings.setValue(it.key(), it.value());
    m_settings.endGroup();
}

std::optional<QStringList> IniSettingsStore::stringList(const QString& key) const
{
    if (!m_settings.childKeys().contains(key))
        return std::nullopt;
    const QVariant v = m_settings.value(key);
    // An empty list is written as "@Invalid()" and a one-entry list reads back as plain text.
    if (!v.isValid())
        return QStringList();
    if (v.typeId() == QMetaType::QString)
        return QStringList{v.toString()};
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    return std::nullopt;
}

void IniSettingsStore::setStringList(const QString& key, const QStringList& list)
{
    for (const QString& section : sectionSpellings(key))
        m_settings.remove(section);
    m_settings.setValue(key, list);
}

bool IniSettingsStore::synchronize()
{
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
