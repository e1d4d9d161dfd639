/*
 * Sorts dragged paths into archives and other files, cuts them down to their top-level items,
 * checks a drop destination against them, and maps them through the drag settings to a way of
 * execution. globalDragExecutionFor relies on globalGetChooseFileState for the kind of selection.
 * globalWholeArchiveRequests builds the extraction requests for dragged archives. Every
 * containment test compares paths through isBelow.
 */
#include "dragdrop/drag_sets.h"

#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace {

// True only when path lies strictly under folder. The root is handled on its own because "/" plus
// a slash gives "//", which no cleaned path starts with. For folder "/a", "/a/b" is below and
// "/ab" is not.
bool isBelow(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return path != folder;
    return path.startsWith(folder + u'/');
}

}  // namespace

void globalGetChooseFileState(const QStringList& sChooseFiles, ChooseFileState& iSelectState)
{
    int archives = 0;
    int others = 0;
    for (const QString& path : sChooseFiles) {
        // An empty path counts with the non-archives.
        if (!path.isEmpty() && ZipManager::isArchiveFilePackage(path))
            ++archives;
        else
            ++others;
    }
    // On an empty list no branch runs, so iSelectState keeps the value the caller gave it.
    if (archives && others)
        iSelectState = ChooseFileState::MultipleMixture;
    else if (archives)
        iSelectState = archives > 1 ? ChooseFileState::MultipleArchive : ChooseFileState::SingleArchive;
    else if (others)
        iSelectState = others > 1 ? ChooseFileState::MultipleNorArchive : ChooseFileState::SingleNorArchive;
}

bool globalIsAllFilesInSameDirectory(const QStringList& sFilePaths, const QString& strDirectory)
{
    // An empty list or an empty directory is never reported as a match.
    if (sFilePaths.isEmpty() || strDirectory.isEmpty())
        return false;
    for (const QString& path : sFilePaths)
        if (!globalIsSameDirectory(globalGetParentDirectoryPath(QDir::cleanPath(path)), strDirectory))
            return false;
    return true;
}

QStringList globalTopLevelDragPaths(const QStringList& sFilePaths)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString& path : sFilePaths) {
        if (path.isEmpty())
            continue;
        const QString clean = QDir::cleanPath(path);
        // Paths that are equal once cleaned, like "/a/" and "/a", are kept once, at their first
        // position.
        if (!seen.contains(clean)) {
            seen.insert(clean);
            cleaned << clean;
        }
    }
    // In an order where "/" sorts before every other character, everything below a path follows it
    // directly ("/a/dir/x" right after "/a/dir", before "/a/dir-2"), so one pass finds what is below a
    // kept path.
    QStringList order = cleaned;
    std::sort(order.begin(), order.end(), [](const QString& a, const QString& b) {
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            if (a[i] == b[i])
                continue;
            if (a[i] == u'/')
                return true;
            if (b[i] == u'/')
                return false;
            return a[i] < b[i];
        }
        return a.size() < b.size();
    });
    QSet<QString> below;
    QString kept;
    // kept is the last path found not to be below another. A path under a dropped one, like
    // "/a/b/c" after "/a" and "/a/b", is still below kept, so one comparison per path is enough.
    for (const QString& path : order) {
        if (!kept.isEmpty() && isBelow(path, kept))
            below.insert(path);
        else
            kept = path;
    }
    // The result keeps the caller's order and only leaves out the paths found below others.
    if (below.isEmpty())
        return cleaned;
    QStringList result;
    for (const QString& path : cleaned)
        if (!below.contains(path))
            result << path;
    return result;
}

bool globalIsDestinationInsideDragSet(const QStringList& sFilePaths, const QString& strDestination)
{
    const QString destination = QDir::cleanPath(strDestination);
    for (const QString& path : sFilePaths) {
        const QString source = QDir::cleanPath(path);
        // Equality counts too, so dropping a folder onto itself is inside the set.
        if (destination == source || isBelow(destination, source))
            return true;
    }
    return false;
}

DragExecution globalDragExecutionFor(const QStringList& sFilePaths, const DragWayConfig& sWays)
{
    if (sFilePaths.isEmpty())
        return DragExecution::none;
    ChooseFileState state = ChooseFileState::SingleInArchive;
    globalGetChooseFileState(sFilePaths, state);
    // A move that cannot delete every source becomes ask instead.
    const bool deletable = globalIsAllFilesDeletable(sFilePaths);
    if (state == ChooseFileState::SingleArchive || state == ChooseFileState::MultipleArchive) {
        switch (sWays.iArchiveDragWay) {
        case ArchiveFileDragWay::copy: return DragExecution::copy;
        case ArchiveFileDragWay::move: return deletable ? DragExecution::move : DragExecution::ask;
        case ArchiveFileDragWay::uncompressOnly: return DragExecution::extract;
        case ArchiveFileDragWay::askMe: return DragExecution::ask;
        }
        // Reached only for a way value outside the enumeration.
        return DragExecution::none;
    }
    NorArchiveFileDragWay way;
    // Mixed selections follow the mixed way and plain files the non-archive way. Any other state
    // drags nothing.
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

QList<UncompressFileInfo> globalWholeArchiveRequests(const QStringList& sArchives, const QString& strStorePath,
                                                     bool bEnableNotify)
{
    QList<UncompressFileInfo> requests;
    for (const QString& archive : sArchives) {
        UncompressFileInfo info;
        info.strArchiveFilePath = archive;
        info.strStorePath = strStorePath;
        info.bEnableNotify = bEnableNotify;
        // Each archive gets one request, all into the same store path; duplicates are not merged.
        requests.append(info);
    }
    return requests;
}
