#pragma once

#include "itemviews/tree_item_model.h"
#include "itemviews/tree_sorting.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <QHash>
#include <QIcon>
#include <QMimeType>
#include <QSet>

#include <memory>
#include <optional>

class QTreeView;

// The outline's columns, by their identifiers.
enum class ColumnIdentifier { fileName, modifyTime, size, kind, comment };
QString columnIdentifierRawValue(ColumnIdentifier column);
std::optional<ColumnIdentifier> columnIdentifierFromRawValue(const QString& rawValue);

// The sort keys of the sortable columns (the comment column has none).
enum class TableSortKey { name, modifyTime, kind, size };
QString tableSortKeyRawValue(TableSortKey key);
std::optional<TableSortKey> tableSortKeyFromRawValue(const QString& rawValue);
std::optional<TableSortKey> tableSortKeyForColumn(int column);
SortBy sortByForKey(TableSortKey key);
// The column whose header shows the order; -1 for an order no column sorts by.
int sortColumnFor(SortBy by);

// The model behind a pane's outline: the rows are the items of an item tree, read in place.
//
// The top level is the children of the item on show (the tree's root, or a folder inside an archive).
// The tree changes only on the GUI thread and only through this model once it is shown: a listing
// fills a private tree elsewhere and `setTree` swaps it in with a reset.
//
// A folder on disk (`LocalDirectory` row) gets its children from disk the first time the view asks
// for them (fetchMore), again each time the view expands it once more (followExpansion), and on
// `refreshItem`. The folder is read on a worker; the rows go in on the GUI thread in pieces, and a
// later read updates them in place (rows that stay keep their item, selection and expansion).
// Whether an unread folder row shows an expand arrow is probed on a worker too: the arrow shows until
// the probe finds nothing. Sorting a large tree copies its keys in pieces, orders them on the pool and
// puts the new order in at once. Children are never replaced behind the view's back.
class OutlineModel : public TreeItemModel {
    Q_OBJECT
public:
    static constexpr int columnCount_ = 5;

    explicit OutlineModel(QObject* parent = nullptr);
    // The tree shown is freed off the GUI thread (tree_release.h).
    ~OutlineModel() override;

    // Shows the tree's `showItem` (null: its root) at the top level.
    void setTree(const ZipTreePtr& tree, const TreeItemPtr& showItem = nullptr);
    const ZipTreePtr& tree() const { return m_tree; }
    // The item whose children are the top level.
    TreeItemPtr showItem() const;
    // Moves the top level to another item of the same tree.
    void setShowItem(const TreeItemPtr& item);

    // The order used when folders on disk are read.
    void setFolderOrder(SortBy by, SortWay way);

    // Re-orders the tree: the children of the root, and with `wholeTree` every child list below it
    // (rows keep their selection and expansion: persistent indexes follow them).
    void sortTree(SortBy by, SortWay way, bool wholeTree);

    // Reads a folder row's children from disk again and updates them in place.
    void refreshItem(const QModelIndex& index);
    // Puts a folder's rows, read elsewhere, in at the top level (in pieces, as a folder read does), with
    // the answers for their expand arrows; `done` runs once they are all in.
    void fillShownFolder(std::vector<TreeItemPtr> rows, const std::vector<char>& hasChildren,
                         std::function<void()> done);
    // Reads a folder row again each time the view expands it after its first read.
    void followExpansion(QTreeView* view);
    // Answers for the expand arrows of rows about to be shown (a listing that probed them on its worker).
    void presetProbes(const std::vector<TreeItemPtr>& rows, const std::vector<char>& answers);
    // Adds rows under an item, with the views told (removeItem takes one out).
    void appendChildren(const QModelIndex& parent, const std::vector<FileInfoPtr>& rows);

    // Work for the rows is under way: a read, a probe, a sort, rows still going in.
    bool isBusy() const;

    void reloadTreeItem(const TreeItemPtr& item) override;

    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A header click: the model does not sort by itself; the pane decides (sortRequested).
    void sort(int column, Qt::SortOrder order) override;

signals:
    void sortRequested(SortBy by, SortWay way);
    // The rows of a folder on disk were read and are all in (the index is invalid for the top level).
    void folderRead(const QModelIndex& index);
    // A folder on disk could not be read: the platform's reason.
    void folderReadFailed(const QModelIndex& index, const QString& strError);

private:
    friend TreeItemPtr globalInsertNewItemInTable(OutlineModel*, const TreeItemPtr&, FileInfoPtr);
    friend TreeItemPtr globalInsertNewItemInLastOfTable(OutlineModel*, const TreeItemPtr&, FileInfoPtr);

    TreeItem* topItem() const override { return m_showItem ? m_showItem.get() : (m_tree ? m_tree->getRootItem().get() : nullptr); }
    TreeItemPtr topItemPtr() const { return m_showItem ? m_showItem : (m_tree ? m_tree->getRootItem() : nullptr); }
    bool isUnreadFolder(const TreeItem* item) const;
    // A freed item's read mark goes with it: a later item at the same address must not count as read.
    void forgetItem(const TreeItem* item) override;
    void takeOverItem(const TreeItem* kept, const TreeItem* fresh) override;
    bool remembersItems() const override { return true; }
    void startRead(const TreeItemPtr& folder, const QString& strDirPath);
    void queueProbe(const TreeItem* item) const;
    void runProbes();
    void copySortKeys(const std::shared_ptr<TreeOrderJob>& job);
    // What a row of a file or folder on disk shows of its type. Each is asked of the disk and the type
    // database once, when first shown: the view asks again on every paint, and for the row's size.
    struct LocalLook {
        QString path;
        OperateFileType type = OperateFileType::Unknow;
        RowText modified;
        // Found once for both the icon and the kind: finding it may read the file.
        std::optional<QMimeType> mimeType;
        std::optional<QIcon> icon;
        std::optional<QString> kind;
    };
    LocalLook& localLook(const TreeItem* item, const FileInfo& info) const;
    static const QMimeType& localType(LocalLook& look);
    QIcon iconFor(const TreeItem* item, const FileInfo& info) const;
    QString kindFor(const TreeItem* item, const FileInfo& info) const;

    ZipTreePtr m_tree;
    TreeItemPtr m_showItem;
    SortBy m_folderSortBy = SortBy::kind;
    SortWay m_folderSortWay = SortWay::ascend;
    // Folders on disk whose children have been read, by address: an item taken out of the tree takes its
    // whole subtree's marks with it (forgetItem).
    QSet<const TreeItem*> m_readFolders;
    // Bumped by every reset: a folder read that was queued before it is dropped.
    quint64 m_generation = 0;
    // Reads under way, with the ticket of the one that counts: a newer read drops an older one.
    QHash<const TreeItem*, quint64> m_reading;
    quint64 m_nextTicket = 1;
    // Expand-arrow answers, and the rows waiting for a probe.
    QHash<const TreeItem*, bool> m_probe;
    mutable QSet<const TreeItem*> m_probeQueued;
    mutable std::vector<std::weak_ptr<TreeItem>> m_probeQueue;
    mutable bool m_probeScheduled = false;
    int m_probesRunning = 0;
    // The sort under way, and the count of row insertions, removals and resets (m_shape) when it began.
    std::shared_ptr<TreeOrderJob> m_sortJob;
    bool m_sortWhole = true;
    quint64 m_shape = 0;
    quint64 m_sortShape = 0;
    mutable QHash<const TreeItem*, LocalLook> m_localLooks;
    mutable QHash<QString, QIcon> m_entryIcons;
    mutable QHash<QString, QString> m_entryKinds;
};

// One row for a new file, with the views told. It goes in by place, never sorted into the list's order,
// so that the user finds it beside what it came from.
// Right after sCurTreeItem among its parent's children; null when sCurTreeItem is no row.
TreeItemPtr globalInsertNewItemInTable(OutlineModel* sOutlineView, const TreeItemPtr& sCurTreeItem,
                                       FileInfoPtr sNewFileInfo);
// As the last child of sParentItem, the item on show (the top level) or a folder row; null for any other.
TreeItemPtr globalInsertNewItemInLastOfTable(OutlineModel* sOutlineView, const TreeItemPtr& sParentItem,
                                             FileInfoPtr sNewFileInfo);
