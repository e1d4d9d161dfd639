#pragma once

// What a set of dragged paths is and what a drag of it may do: its kind, the way the drag settings give
// for that kind, and the checks that keep a drop from acting on a folder twice or on itself.

#include "itemviews/selection_kinds.h"
#include "model/operation_requests.h"
#include "model/settings_records.h"

#include <QString>
#include <QStringList>

// The name of an archive made from the root of the file system, which has no folder name to lend.
inline const QString kRootArchiveName = QStringLiteral("Archive");

// The kind of a set of local paths: archives (by the archive rule), other items (files, folders and
// empty paths), or both. An empty set leaves iSelectState as the caller set it.
void globalGetChooseFileState(const QStringList& sChooseFiles, ChooseFileState& iSelectState);

// True when every path lies directly in the folder (exact path identity); false for an empty set or
// an empty folder.
bool globalIsAllFilesInSameDirectory(const QStringList& sFilePaths, const QString& strDirectory);

// The paths a drag acts on: cleaned, each once, and without the paths that lie below another path of
// the set (a folder brings its contents along, so they are never handled twice).
QStringList globalTopLevelDragPaths(const QStringList& sFilePaths);

// A set of dragged paths, reduced to its top-level items once, when the drag is taken; every step of
// the drag then works on the same reduced list.
class DragSet {
public:
    DragSet() = default;
    explicit DragSet(const QStringList& sFilePaths) : m_paths(globalTopLevelDragPaths(sFilePaths)) {}
    const QStringList& paths() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }

private:
    QStringList m_paths;
};

// True when the folder is one of the paths or lies inside one of them: nothing may be put into
// itself.
bool globalIsDestinationInsideDragSet(const QStringList& sFilePaths, const QString& strDestination);

// What a drag does once its way is known.
enum class DragExecution { none, copy, move, extract, compress, package, ask };

// The way the settings' half (outside-to-application or application-to-outside) gives for the set. It
// is `ask` for the ask-me way, and for move while a path may not be deleted; `none` for no paths.
DragExecution globalDragExecutionFor(const QStringList& sFilePaths, const DragWayConfig& sWays);

// One request per archive, in order, to extract it whole into the folder (no password, the name of the
// folder not fixed), announced when it ends or not.
QList<UncompressFileInfo> globalWholeArchiveRequests(const QStringList& sArchives, const QString& strStorePath,
                                                     bool bEnableNotify);
