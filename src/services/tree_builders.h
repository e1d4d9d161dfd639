#pragma once

// Builds and searches the item tree that a listing fills. A listing arrives entry by entry as flat
// relative paths ("docs/img/a.png", "docs/img/", "./notes.txt") in the archive's order and need not
// name every folder; these functions make one folder item per level, reuse the items made before, and
// find folder items by name.
//
// Names are compared exactly: archive entry names are bytes to the file system, and two names that
// differ in any way are two items on disk too. The functions keep no state and take no lock: only the
// thread that fills a tree may call them on it.

#include "model/tree_item.h"

#include <QHash>
#include <QString>

#include <functional>

// The first folder child whose name (the last component of its path) is exactly `strDirectoryName`;
// null when none. File children never match.
TreeItemPtr findChildTreeItem(const TreeItemPtr& sParentTreeItem, const QString& strDirectoryName);

// A new folder item (path as given, the kind and date given, size 0, no comment) appended to the parent.
TreeItemPtr createDirectoryTreeItem(const TreeItemPtr& sParentItem, const QString& strPath, OperateFileType iType,
                                    const RowText& strMDateTime);

// The deepest folder item of a folder path under the root, found or made level by level. A trailing "/",
// a leading "/" and a first "." are ignored, and so are empty components ("a//b" is a/b), so "./a/b/",
// "/a/b" and "a/b" name the same items; "/" alone is the folder "/". Items found are left unchanged
// (their date stays the one of the entry that first needed them); items made carry the running path
// ("a", "a/b"), the kind and the date given. Null, with nothing made, for a path without components
// ("", ".", "./").
TreeItemPtr buildParentTreeItem(const TreeItemPtr& sRootItem, const QString& strDirectoryPath, OperateFileType iType,
                                const RowText& strMDateTime);

// The item itself or its nearest ancestor whose row path equals `strDir` exactly; null when none.
TreeItemPtr getParentTreeItem(const TreeItemPtr& sTreeItem, const QString& strDir);

// Adds one listed entry to a tree the way the list handlers do: a folder entry (`bIsFolder`) makes its
// folder items; a file entry gets a row (kind ArchiveSubFile, the whole path as received, the date and
// size) under its parent folder's item, made as needed, or under the root for a top-level entry, also
// when it is listed as "./a.txt" ("/a.txt" goes into the folder item "/", as the builder makes it).
// Returns the folder item or the new file item; null when a folder entry has no components.
TreeItemPtr addListedEntryToTree(const TreeItemPtr& sRootItem, const QString& strEntryPath,
                                 const RowText& strMDateTime, bool bIsFolder, qint64 dwSize);

// The same building for one whole listing, with an index of folder items by parent and name, so that a
// listing costs the same whatever the shape of the archive (a linear scan per level makes a folder of
// 50,000 files followed by a sub-folder of 50,000 more take quadratic time). The index is only right
// while nothing but this builder changes the tree: make one per listing, on the thread that fills the
// tree, and drop it when the listing ends. Results are those of the free functions above.
class ListingTreeBuilder {
public:
    explicit ListingTreeBuilder(TreeItemPtr sRootItem);

    TreeItemPtr buildParentTreeItem(const QString& strDirectoryPath, OperateFileType iType,
                                    const RowText& strMDateTime);
    TreeItemPtr addListedEntry(const QString& strEntryPath, const RowText& strMDateTime, bool bIsFolder,
                               qint64 dwSize);
    // Ends the listing: every child list of the tree gives back the room it grew beyond its rows.
    void finish();

private:
    TreeItemPtr findChild(const TreeItemPtr& sParent, const QString& strName);
    TreeItemPtr create(const TreeItemPtr& sParent, const QString& strPath, OperateFileType iType,
                       const RowText& strMDateTime);

    TreeItemPtr m_sRootItem;
    // Folder children by name for every parent looked into; the first folder of a name wins, as in
    // `findChildTreeItem`.
    QHash<const TreeItem*, QHash<QString, TreeItemPtr>> m_folders;
    // The parent folder of the last file entry, by the parent path it was found for.
    QString m_strLastParentPath;
    TreeItemPtr m_sLastParent;
    bool m_bHasLastParent = false;
    // One text per distinct date of the listing: entries come in runs of a date, but an archive returns
    // to a date many times (a few thousand dates over 80,000 entries of a system folder).
    const RowText& sharedDate(const RowText& date);
    QHash<QString, RowText> m_dates;
    RowText m_lastDate;
    // The folder path built last and its item: a folder entry one level below it (as tars list nested
    // folders, each after its parent) is looked up under that item alone, so that a chain of folders
    // N deep costs in proportion to its paths, not N lookups per entry.
    QString m_strLastChainPath;
    TreeItemPtr m_sLastChainItem;
    // The path a new item one level below gets (its item's own stored path may be spelt otherwise).
    QString m_strLastChainBuilt;
};
