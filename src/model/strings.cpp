/*
 * Looks up user-visible texts by key in a table built once, on first use, from every JSON file in
 * the embedded :/strings/en folder; a key with no entry comes back unchanged.
 */
#include "model/strings.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Loaded once; the table is read-only afterwards, so any thread may read it.
const QHash<QString, QString>& stringTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        const QDir dir(QStringLiteral(":/strings/en"));
        // Files load in name order and insert replaces, so a key defined in two files keeps the
        // later file's text; a file that cannot be opened is skipped.
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject obj = QJsonDocument::fromJson(f.readAll()).object();
            for (auto it = obj.begin(); it != obj.end(); ++it)
                t.insert(it.key(), it.value().toString());
        }
        return t;
    }();
    return table;
}

}  // namespace

QString localizedString(const QString& key)
{
    const auto& table = stringTable();
    auto it = table.constFind(key);
    return it == table.constEnd() ? key : it.value();
}

bool hasLocalizedString(const QString& key)
{
    return stringTable().contains(key);
}
