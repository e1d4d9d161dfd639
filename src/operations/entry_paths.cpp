#include "operations/entry_paths.h"

#include "engine/extract_writer.h"
#include "services/path_strings.h"

QStringList safeEntryComponents(const QString& entryPath)
{
    // The writer's own rule, so that a path computed here names the item the engine wrote.
    QStringList components;
    for (const std::string& comp : brambole::engine::ExtractWriter::safeComponents(entryPath.toStdString()))
        components.append(QString::fromStdString(comp));
    return components;
}

QString confinedEntryPath(const QString& folder, const QStringList& components)
{
    if (folder.isEmpty() || components.isEmpty())
        return QString();
    QString path = folder;
    for (const QString& comp : components)
        appendPathComponent(path, comp);
    return path;
}
