/*
 * Reads one level of a local folder into sorted tree rows. contentsOfDirectory collects the names
 * first, drops hidden ones when asked, applies the optional row rule, reads attributes for each
 * kept row, reports progress and sorts. contentsOfDirectoryWithProbes adds, for each row, whether
 * it is a folder with an existing entry, through globalProbeFolderRows and
 * globalHasSubDirectoryOrFileInDirPath. getAllChildFileAndDirectoryInTreeItem replaces a tree
 * item's children with a fresh listing.
 */
#include "itemviews/local_folder_listing.h"

#include "services/file_queries.h"
#include "services/folder_entries.h"
#include "services/local_file_attributes.h"

#include <cerrno>
#include <cstring>

FolderListing contentsOfDirectory(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                  FolderListingOption sOptions, const FolderListingProgress& progress,
                                  const FolderRowRule& rule)
{
    FolderListing listing;
    if (strDirPath.isEmpty()) {
        listing.strError = QStringLiteral("no folder");
        return listing;
    }
    if (!globalIsLocalDirectoryPath(strDirPath)) {
        // A path that is gone says so, rather than that it is no folder.
        listing.strError = QString::fromLocal8Bit(std::strerror(globalIsLocalPath(strDirPath) ? ENOTDIR : ENOENT));
        return listing;
    }
    // The names first, so that filling the rows (a few file-system reads each) can report its progress.
    QStringList names;
    listing.strError = globalForEachNameInDirectory(strDirPath, [&](const QString& name) {
        // Only skipsHiddenFiles drops dot-names. The callback always returns true, so every name
        // is visited.
        if (sOptions != FolderListingOption::skipsHiddenFiles || !name.startsWith(u'.'))
            names.push_back(name);
        return true;
    });
    if (!listing.ok())
        return listing;
    listing.sItems.reserve(size_t(names.size()));
    qsizetype done = 0;
    for (const QString& name : std::as_const(names)) {
        auto info = std::make_shared<FileInfo>();
        info->m_strFilePath = globalChildPathInDirectory(strDirPath, name);
        // keep sees only the path, so an entry it rejects costs no attribute read.
        if (!rule.keep || rule.keep(*info)) {
            globalGetLocalFileAttribute(*info);
            if (rule.complete)
                rule.complete(*info);
            listing.sItems.push_back(std::make_shared<TreeItem>(std::move(info)));
        }
        // Progress counts every name, kept or not, so the last call reports done equal to
        // names.size().
        if (progress)
            progress(++done, names.size());
    }
    sortTreeItems(listing.sItems, iSortBy, iSortWay, SortRows::folderListing);
    return listing;
}

ProbedFolderListing contentsOfDirectoryWithProbes(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                                  const FolderListingProgress& progress)
{
    ProbedFolderListing listing;
    // Assigning through the base reference fills the inherited fields; the probes then run once
    // per returned row.
    static_cast<FolderListing&>(listing) =
        contentsOfDirectory(strDirPath, iSortBy, iSortWay, FolderListingOption::skipsHiddenFiles, progress);
    listing.hasChildren = globalProbeFolderRows(listing.sItems);
    return listing;
}

std::vector<char> globalProbeFolderRows(const std::vector<TreeItemPtr>& sRows)
{
    std::vector<char> hasChildren;
    hasChildren.reserve(sRows.size());
    for (const TreeItemPtr& row : sRows) {
        // A null row or a row without data gives false, so hasChildren stays index-aligned with
        // sRows.
        const FileInfo* info = row ? row->getItemData().get() : nullptr;
        hasChildren.push_back(info && info->m_iType == OperateFileType::LocalDirectory
                              && globalHasSubDirectoryOrFileInDirPath(info->m_strFilePath));
    }
    return hasChildren;
}

void getAllChildFileAndDirectoryInTreeItem(const TreeItemPtr& sItem, SortBy iSortBy, SortWay iSortWay,
                                           QString* strError)
{
    if (!sItem || !sItem->getItemData())
        return;
    // The children are cleared before the read, so a failed read leaves the item with none.
    sItem->deleteAllChildItems();
    FolderListing listing = contentsOfDirectory(sItem->getItemData()->m_strFilePath, iSortBy, iSortWay);
    if (strError)
        *strError = listing.strError;
    if (!listing.ok()) {
        printFolderListingError(listing.strError);
        return;
    }
    for (auto& child : listing.sItems)
        addChildItem(sItem, child);
}

bool globalHasSubDirectoryOrFileInDirPath(const QString& strDirPath)
{
    if (strDirPath.isEmpty() || !globalIsLocalDirectoryPath(strDirPath))
        return false;
    bool found = false;
    // Only an entry that exists counts: a dangling link names nothing.
    const QString error = globalForEachNameInDirectory(strDirPath, [&](const QString& name) {
        found = globalIsLocalPath(globalChildPathInDirectory(strDirPath, name));
        // Returning false stops the walk at the first existing entry; a dangling link leaves found
        // false and the walk goes on.
        return !found;
    });
    if (!error.isEmpty()) {
        printFolderListingError(error);
        // A folder that cannot be read counts as having no children.
        return false;
    }
    return found;
}
