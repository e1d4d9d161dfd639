#pragma once

#include <QString>
#include <QStringList>

// Entry paths of an archive turned into paths on disk. Every place of the operations layer that makes
// a local path out of an entry path goes through here, so that the result always lies inside the
// folder it was joined to, exactly where the engine's extraction writer puts that entry.

// The plain components of an entry path as the extraction writer reduces it: empty, "." and ".."
// components are dropped and a leading "/" is ignored ("../x" -> x; "/abs/y" -> abs, y; "./a" -> a).
QStringList safeEntryComponents(const QString& entryPath);

// The folder joined with the components; empty when there is no component (the entry names the
// folder itself) or the folder is empty. The result never lies outside the folder.
QString confinedEntryPath(const QString& folder, const QStringList& components);
inline QString confinedEntryPath(const QString& folder, const QString& entryPath)
{
    return confinedEntryPath(folder, safeEntryComponents(entryPath));
}
