#pragma once

#include "itemviews/tree_sorting.h"
#include "services/folder_entries.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Reading one level of a local folder from disk. Nothing is cached or watched: every call reads anew.
// Safe on any thread; only the tree-item refill touches shared state (the item), which belongs to the
// caller's thread.

struct FolderListing {
    // The folder's entries as rows (kind, size, dates and comment read from disk), in display order.
    std::vector<TreeItemPtr> sItems;
    // Empty when the folder was read; the platform's description of the failure otherwise.
    QString strError;
    bool ok() const { return strError.isEmpty(); }
};

// Called with the number of rows filled so far and the number of entries, after each row.
using FolderListingProgress = std::function<void(qsizetype iDone, qsizetype iCount)>;

// Which entries of a folder become rows, for a listing that keeps only some (the workspace keeps the
// folders and archives). `keep` sees the record with its path alone, before anything else is read for
// it; `complete` adds to a kept row's record after its attributes are read, before the rows are ordered.
struct FolderRowRule {
    std::function<bool(FileInfo& sRow)> keep;
    std::function<void(FileInfo& sRow)> complete;
};

// The entries of one folder as rows (paths cleaned), ordered by the key and direction. Hidden entries
// (names beginning with ".") are skipped unless asked for. The rows have no parent yet.
FolderListing contentsOfDirectory(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                  FolderListingOption sOptions = FolderListingOption::skipsHiddenFiles,
                                  const FolderListingProgress& progress = {}, const FolderRowRule& rule = {});

// A folder's rows as above, with for each row whether it is a folder with at least one entry that exists
// (globalHasSubDirectoryOrFileInDirPath): what its expand arrow shows, asked together with the read so
// that showing the rows asks the disk nothing.
struct ProbedFolderListing : FolderListing {
    std::vector<char> hasChildren;
};
ProbedFolderListing contentsOfDirectoryWithProbes(const QString& strDirPath, SortBy iSortBy, SortWay iSortWay,
                                                  const FolderListingProgress& progress = {});

// Replaces the item's children with the folder's current visible entries in the given order. An item
// without a row does nothing; a folder that cannot be read prints "get file path eror=" and the reason
// and leaves the item without children (the reason also in strError, when given). The item belongs to
// the caller's thread: the outline reads into a private copy of a folder row on a worker.
void getAllChildFileAndDirectoryInTreeItem(const TreeItemPtr& sItem, SortBy iSortBy, SortWay iSortWay,
                                           QString* strError = nullptr);

// For each row: whether it is a folder with at least one entry that exists (what its expand arrow shows).
std::vector<char> globalProbeFolderRows(const std::vector<TreeItemPtr>& sRows);

// True when the path is an existing folder with at least one entry that exists, hidden ones included
// (a dangling link does not count); false, after printing the reason, when the folder cannot be read.
bool globalHasSubDirectoryOrFileInDirPath(const QString& strDirPath);
