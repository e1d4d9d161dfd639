#pragma once

// Paths of a drop's rows and files.

#include "model/tree_item.h"

#include <QList>
#include <QString>
#include <QStringList>

// Empties sFilePaths, then gives it the path of each item that carries a file record, in order.
void convertTreeItemToFilePath(const QList<TreeItemPtr>& sTreeItems, QStringList& sFilePaths);

// True when every source lies directly in the folder that holds strDstPath (a path inside the folder
// to compare with, not the folder itself); false for no sources or an empty strDstPath.
bool globalIsInSameDirectory(const QStringList& sSrcPaths, const QString& strDstPath);

// The one folder that directly holds every path (paths without a parent folder, such as "" or a bare
// name, are passed over): true with strParentDir set to it; false, with strParentDir empty, for no such
// path or when two of them lie in different folders (the same cleaned path, compared exactly).
bool filesInTheSameDirectory(const QStringList& sFilePaths, QString& strParentDir);
