#pragma once

#include "itemviews/tree_item_model.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

class QTreeView;

// The model behind the workspace outline: one column, the rows the items of the workspace tree.
//
// The top level is the workspace folders (the tree root's children, which the pane adds, removes and
// orders). Below them the model is lazy: a folder row's subfolders and archives are read the first time
// the view asks for them (fetchMore), off the GUI thread, and put in on the GUI thread when the read
// ends, a piece at a time; after that they are read again on `refreshItem`, and each time the view
// expands the row again (followExpansion), which updates the rows in place. Counting rows never touches the disk.
// Whether an unread folder shows an expand arrow is one quick probe per row, also off the GUI thread
// (the arrow shows until the probe finds nothing), kept until the row is refreshed.
class WorkspaceModel : public TreeItemModel {
    Q_OBJECT
public:
    explicit WorkspaceModel(QObject* parent = nullptr);
    ~WorkspaceModel() override;

    void setTree(const ZipTreePtr& tree);
    const ZipTreePtr& tree() const { return m_tree; }

    // The order of folder reads from now on.
    void setFolderOrder(SortBy by, SortWay way);
    SortBy folderSortBy() const { return m_sortBy; }
    SortWay folderSortWay() const { return m_sortWay; }

    // Re-orders the workspace folders and the rows read below them at once, in memory, then lists every
    // folder row read so far again from disk in the new order, off the GUI thread: rows that stay keep
    // their selection, expansion and the rows below them, what was made since comes in at its place, and
    // what went is taken out. A folder being read gets the new order when its rows come in; a folder not
    // read yet is asked again whether it holds anything, for its arrow.
    void sortFolders(SortBy by, SortWay way);

    // Drops a folder row's rows and its probe; with `readNow` they are read again at once (an expanded
    // row), else when the view next asks (a collapsed row asks for its arrow again).
    void refreshItem(const QModelIndex& index, bool readNow);

    // Appends a workspace folder at the end of the top level.
    TreeItemPtr appendRoot(FileInfoPtr row);
    // Appends a row after the rows of a folder row whose rows have been read and are not being read
    // again; null otherwise (a read brings the folder's rows as they are on disk).
    TreeItemPtr appendChildRow(const QModelIndex& parent, FileInfoPtr row);

    // Reads a folder row again each time the view expands it after its first read; the rows are
    // updated in place.
    void followExpansion(QTreeView* view);
    // Reads a folder row that was read (or is being read) again, its rows updated in place, the
    // selected and expanded ones kept. A row never read is left to be read when the view asks.
    void readAgain(const QModelIndex& index);

    // A read of this folder is under way.
    bool isReading(const QModelIndex& index) const;
    // No read or probe is under way anywhere.
    bool isIdle() const { return m_reading.isEmpty() && m_probing.isEmpty() && !isMerging(); }

    void reloadTreeItem(const TreeItemPtr& item) override;

    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // A folder's read ended and its rows (possibly none) are in.
    void folderRead(const QModelIndex& index);

private:
    TreeItem* topItem() const override { return m_tree ? m_tree->getRootItem().get() : nullptr; }
    // Forgets every mark of the item (read, reading, probed).
    void forgetItem(const TreeItem* item) override;
    void takeOverItem(const TreeItem* kept, const TreeItem* fresh) override;
    // Lists the folder row's subfolders and archives off the GUI thread, in the order of folder reads;
    // they replace its rows when the read ends, unless a newer read or a refresh came first.
    void getAllChildDirectoryAndArchiveFile(const TreeItemPtr& folder);
    // Asks off the GUI thread whether the unread folder has anything to show below it; the row is
    // redrawn when the answer changes what it shows. A probe under way is left to answer, unless `again`
    // asks for a new one (the older one's answer is then dropped).
    void startProbe(const QModelIndex& index, bool again = false);
    // Puts rows just read into the current order, each row's probe answer going with it.
    void sortRowsWithProbes(std::vector<TreeItemPtr>& rows, std::vector<char>& hasChildren) const;
    void dropChildren(const QModelIndex& index, TreeItem* item);
    // The rows of the folder's latest read (a read that a newer one or a refresh overtook never comes
    // here), merged into what it shows.
    void deliver(const TreeItemPtr& folder, std::vector<TreeItemPtr> rows, std::vector<char> hasChildren,
                 const QString& error, std::optional<QHash<QString, size_t>> pathIndex = std::nullopt);

    ZipTreePtr m_tree;
    SortBy m_sortBy = SortBy::kind;
    SortWay m_sortWay = SortWay::ascend;
    // Folders whose rows have been read, by address.
    QSet<const TreeItem*> m_read;
    // Folders being read, with the ticket of the read that counts: a refresh or a reset issues a new
    // ticket, so an older read that ends later is dropped.
    QHash<const TreeItem*, quint64> m_reading;
    quint64 m_nextTicket = 1;
    // The probe's answer per unread folder, and the probes under way with the ticket that counts.
    QHash<const TreeItem*, bool> m_probe;
    QHash<const TreeItem*, quint64> m_probing;
};
