#pragma once

#include "itemviews/tree_item_model.h"
#include "model/settings_enums.h"
#include "model/zip_tree.h"

#include <QHash>
#include <QIcon>
#include <QSet>

#include <optional>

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

// The size text of a file: the desktop's usual decimal units ("1.2 kB").
QString globalConvertSize(qint64 dwSize);

// The model behind a pane's outline: the rows are the items of an item tree, read in place.
//
// The top level is the children of the item on show (the tree's root, or a folder inside an archive).
// The tree changes only on the GUI thread and only through this model once it is shown: a listing
// fills a private tree elsewhere and `setTree` swaps it in with a reset.
//
// A folder on disk (`LocalDirectory` row) gets its children from disk the first time the view asks
// for them (fetchMore; the rows are inserted on the next turn of the event loop), and again only on
// `refreshItem`. Children are never replaced behind the view's back.
class OutlineModel : public TreeItemModel {
    Q_OBJECT
public:
    static constexpr int columnCount_ = 5;

    explicit OutlineModel(QObject* parent = nullptr);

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

    // Reads a folder row's children from disk again (rows removed, then inserted).
    void refreshItem(const QModelIndex& index);
    // Adds rows under an item, with the views told (removeItem takes one out).
    void appendChildren(const QModelIndex& parent, const std::vector<FileInfoPtr>& rows);
    // A new row right after `anchor` among its siblings (never sorted into place); null when the anchor
    // is no row.
    TreeItemPtr insertItemAfter(const TreeItemPtr& anchor, FileInfoPtr row);

    // Work for the rows is under way off the GUI thread (none yet: everything runs in the calls).
    bool isBusy() const { return false; }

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
    // The rows of a folder on disk were read and inserted.
    void folderRead(const QModelIndex& index);

private:
    TreeItem* topItem() const override { return m_showItem ? m_showItem.get() : (m_tree ? m_tree->getRootItem().get() : nullptr); }
    TreeItemPtr topItemPtr() const { return m_showItem ? m_showItem : (m_tree ? m_tree->getRootItem() : nullptr); }
    bool isUnreadFolder(const TreeItem* item) const;
    // A freed item's read mark goes with it: a later item at the same address must not count as read.
    void forgetItem(const TreeItem* item) override { m_readFolders.remove(item); }
    bool remembersItems() const override { return !m_readFolders.isEmpty(); }
    QIcon iconFor(const FileInfo& info) const;
    QString kindFor(const FileInfo& info) const;

    ZipTreePtr m_tree;
    TreeItemPtr m_showItem;
    SortBy m_folderSortBy = SortBy::kind;
    SortWay m_folderSortWay = SortWay::ascend;
    // Folders on disk whose children have been read, by address: an item taken out of the tree takes its
    // whole subtree's marks with it (forgetItem).
    QSet<const TreeItem*> m_readFolders;
    // Bumped by every reset: a folder read that was queued before it is dropped.
    quint64 m_generation = 0;
    mutable QHash<QString, QIcon> m_entryIcons;
    mutable QHash<QString, QString> m_entryKinds;
};
