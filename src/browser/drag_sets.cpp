/*
 * Holds the path-set rules a drag needs: how a set of chosen paths is classed (archives, other
 * files or both), which paths stand for a whole drag once folders absorb their contents, whether a
 * drop target lies within what is dragged, and which drag action the user's configured ways
 * select. globalDragExecutionFor combines the classing with a deletability check to pick that
 * action.
 */
#include "browser/drag_sets.h"

#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QDir>
#include <QSet>

namespace {

bool isBelow(const QString& path, const QString& folder)
{
    // The root needs its own case: "/" plus "/" would give "//", which no cleaned path starts
    // with; every other path is below it.
    if (folder == QLatin1String("/"))
        return path != folder;
    // The added slash keeps "/ab" from counting as below "/a".
    return path.startsWith(folder + u'/');
}

}  // namespace

void globalGetChooseFileState(const QStringList& sChooseFiles, ChooseFileState& iSelectState)
{
    int archives = 0;
    int others = 0;
    for (const QString& path : sChooseFiles) {
        // Empty paths count as neither kind; when every path is empty the state is left as the
        // caller set it.
        if (path.isEmpty())
            continue;
        if (ZipManager::isArchiveFilePackage(path))
            ++archives;
        else
            ++others;
    }
    // For example, two archives and one other file give MultipleMixture.
    if (archives && others)
        iSelectState = ChooseFileState::MultipleMixture;
    else if (archives)
        iSelectState = archives > 1 ? ChooseFileState::MultipleArchive : ChooseFileState::SingleArchive;
    else if (others)
        iSelectState = others > 1 ? ChooseFileState::MultipleNorArchive : ChooseFileState::SingleNorArchive;
}

bool globalIsAllFilesInSameDirectory(const QStringList& sFilePaths, const QString& strDirectory)
{
    // An empty list or folder is never "all in the same folder".
    if (sFilePaths.isEmpty() || strDirectory.isEmpty())
        return false;
    for (const QString& path : sFilePaths)
        if (!globalIsTheSamePath(globalGetParentDirectoryPath(QDir::cleanPath(path)), strDirectory))
            return false;
    return true;
}

QStringList globalTopLevelDragPaths(const QStringList& sFilePaths)
{
    QStringList cleaned;
    QSet<QString> all;
    for (const QString& path : sFilePaths) {
        if (path.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(path);
        // Cleaning before the duplicate check makes "/a/" and "/a" one path, kept at its first
        // position.
        if (!all.contains(clean)) {
            all.insert(clean);
            cleaned << clean;
        }
    }
    // A path is left out when one of its folders is in the set: one look-up per level, so that a drag
    // of many thousand rows costs about as much as their paths.
    QStringList kept;
    for (const QString& path : cleaned) {
        bool below = false;
        // The walk goes from the nearest folder outwards: "/a/b/c" looks up "/a/b", then "/a",
        // then "/".
        for (qsizetype cut = path.lastIndexOf(u'/'); cut >= 0 && !below; cut = path.lastIndexOf(u'/', cut - 1)) {
            const QString folder = cut == 0 ? QStringLiteral("/") : path.left(cut);
            below = folder != path && all.contains(folder);
            // Stops at the root, since a search from -1 would begin again at the end of the path.
            if (cut == 0)
                break;
        }
        // For "/a/b" and "/a", only "/a" is kept.
        if (!below)
            kept << path;
    }
    return kept;
}

bool globalIsDestinationInsideDragSet(const QStringList& sFilePaths, const QString& strDestination)
{
    const QString destination = QDir::cleanPath(strDestination);
    for (const QString& path : sFilePaths) {
        const QString source = QDir::cleanPath(path);
        // Dropping "/x" into "/x/y" is inside the set.
        if (destination == source || isBelow(destination, source))
            return true;
    }
    return false;
}

DragExecution globalDragExecutionFor(const QStringList& sFilePaths, const DragWayConfig& sWays)
{
    if (sFilePaths.isEmpty())
        return DragExecution::none;
    // A starting state no path can produce, so a list of empty paths ends in none below.
    ChooseFileState state = ChooseFileState::SingleInArchive;
    globalGetChooseFileState(sFilePaths, state);
    const bool deletable = globalIsAllFilesDeletable(sFilePaths);
    if (state == ChooseFileState::SingleArchive || state == ChooseFileState::MultipleArchive) {
        switch (sWays.iArchiveDragWay) {
        case ArchiveFileDragWay::copy: return DragExecution::copy;
        // A move of files that cannot all be deleted falls back to asking.
        case ArchiveFileDragWay::move: return deletable ? DragExecution::move : DragExecution::ask;
        case ArchiveFileDragWay::uncompressOnly: return DragExecution::extract;
        case ArchiveFileDragWay::askMe: return DragExecution::ask;
        }
        // Only a value outside the listed ways reaches here.
        return DragExecution::none;
    }
    NorArchiveFileDragWay way;
    if (state == ChooseFileState::MultipleMixture)
        way = sWays.iMixFileDragWay;
    else if (state == ChooseFileState::SingleNorArchive || state == ChooseFileState::MultipleNorArchive)
        way = sWays.iNorArchiveDragWay;
    else
        return DragExecution::none;
    switch (way) {
    case NorArchiveFileDragWay::copy: return DragExecution::copy;
    case NorArchiveFileDragWay::move: return deletable ? DragExecution::move : DragExecution::ask;
    case NorArchiveFileDragWay::compress: return DragExecution::compress;
    case NorArchiveFileDragWay::package: return DragExecution::package;
    case NorArchiveFileDragWay::askMe: return DragExecution::ask;
    }
    return DragExecution::none;
}
