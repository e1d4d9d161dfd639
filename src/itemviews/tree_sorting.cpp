#include "itemviews/tree_sorting.h"

#include "itemviews/name_order.h"
#include "services/dispatch.h"
#include "services/file_kind.h"
#include "services/path_strings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <span>

namespace {

enum class Order { name, date, size, kind };

// What the order reads of one row, copied out of its record so that the order can be worked out on
// another thread than the one that owns the tree.
struct Row {
    TreeItemPtr item;
    // The row's place in its list before the sort.
    quint32 position = 0;
    bool hasInfo = false;
    bool isDirectory = false;
    bool isEntry = false;  // an archive entry: its kind comes from its name
    qint64 size = 0;
    QString path;
    QString date;  // date order only
    // Worked out from the above (finishRow).
    QString name;
    QString nameKey;
    QString kindId;  // kind order only
};

Order orderFor(SortBy by, SortRows rows)
{
    switch (by) {
    case SortBy::modifytime:
        return Order::date;
    case SortBy::addTime:
    case SortBy::createTime:
        return rows == SortRows::folderListing ? Order::date : Order::name;
    case SortBy::size:
        return Order::size;
    case SortBy::kind:
        return Order::kind;
    case SortBy::name:
    case SortBy::path:
        break;
    }
    return Order::name;
}

const QString& dateOf(const FileInfo& info, SortBy by)
{
    if (by == SortBy::addTime)
        return info.m_strAddDateTime;
    if (by == SortBy::createTime)
        return info.m_strCreateDateTime;
    return info.m_strModifyDateTime;
}

int sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// The type identifier of an archive entry depends on its name's suffixes only, so rows that share the
// text from the first dot on share the look-up: a 200,000-entry archive asks the MIME database a few
// dozen times instead of 200,000.
class EntryKindCache {
public:
    QString identifier(const QString& name)
    {
        const qsizetype dot = name.indexOf(u'.');
        if (dot < 0)
            return {};
        QString key = dot == 0 ? QStringLiteral("^") + name : name.mid(dot);
        auto it = m_ids.constFind(key);
        if (it == m_ids.constEnd())
            it = m_ids.insert(key, globalGetUTIIdentifierByFileType(name));
        return it.value();
    }

private:
    QHash<QString, QString> m_ids;
};

class RowComparer {
public:
    RowComparer(Order order, SortWay way, SortRows rows) : m_order(order), m_dir(way == SortWay::ascend ? 1 : -1), m_rows(rows) {}

    // True when a goes before b.
    bool operator()(const Row& a, const Row& b) const
    {
        if (!a.hasInfo || !b.hasInfo)
            return a.hasInfo && !b.hasInfo;
        return compare(a, b) < 0;
    }

private:
    int byName(const Row& a, const Row& b) const
    {
        int c = sign(QString::compare(a.nameKey, b.nameKey, Qt::CaseSensitive));
        if (c == 0)
            c = sign(QString::compare(a.name, b.name, Qt::CaseSensitive));
        if (c == 0)
            c = sign(QString::compare(a.path, b.path, Qt::CaseSensitive));
        return c;
    }

    int compare(const Row& a, const Row& b) const
    {
        switch (m_order) {
        case Order::name:
            return m_dir * byName(a, b);
        case Order::date: {
            if (m_rows == SortRows::folderListing && a.date.isEmpty() != b.date.isEmpty())
                return a.date.isEmpty() ? 1 : -1;
            const int c = sign(QString::compare(a.date, b.date, Qt::CaseSensitive));
            return c != 0 ? m_dir * c : m_dir * byName(a, b);
        }
        case Order::size:
            if (a.isDirectory && b.isDirectory)
                return byName(a, b);
            if (a.isDirectory != b.isDirectory)
                return (a.isDirectory ? -1 : 1) * m_dir;
            if (a.size != b.size)
                return m_dir * (a.size < b.size ? -1 : 1);
            return byName(a, b);
        case Order::kind: {
            if (a.isDirectory != b.isDirectory)
                return a.isDirectory ? -1 : 1;
            if (a.isDirectory)
                return m_dir * byName(a, b);
            const int c = sign(QString::compare(a.kindId, b.kindId, Qt::CaseInsensitive));
            return c != 0 ? m_dir * c : m_dir * byName(a, b);
        }
        }
        return 0;
    }

    Order m_order;
    int m_dir;
    SortRows m_rows;
};

// Copies the keys of one row (the thread that owns the tree).
Row keyRow(const TreeItem* item, quint32 position, Order order, SortBy by)
{
    Row row;
    row.position = position;
    const FileInfo* info = item ? item->getItemData().get() : nullptr;
    if (!info)
        return row;
    row.hasInfo = true;
    row.isDirectory = info->isDirectory();
    row.isEntry = info->m_iType == OperateFileType::ArchiveSubFile;
    row.size = info->m_dwSize;
    row.path = info->m_strFilePath;
    if (order == Order::date)
        row.date = dateOf(*info, by);
    return row;
}

// Works out the name keys and the kind of a row (any thread).
void finishRow(Row& row, Order order, EntryKindCache& kinds)
{
    if (!row.hasInfo)
        return;
    row.name = globalGetNameOfFilePath(row.path);
    row.nameKey = nameOrderKey(row.name);
    if (order == Order::kind && !row.isDirectory)
        row.kindId = row.isEntry ? kinds.identifier(row.name) : globalGetUTIIdentifier(row.path);
}

void sortTable(std::vector<Row>& table, Order order, SortWay way, SortRows rows, EntryKindCache& kinds)
{
    for (Row& row : table)
        finishRow(row, order, kinds);
    std::stable_sort(table.begin(), table.end(), RowComparer(order, way, rows));
}

void sortRows(std::span<TreeItemPtr> items, SortBy by, SortWay way, SortRows rows, EntryKindCache& kinds)
{
    if (items.size() < 2)
        return;
    const Order order = orderFor(by, rows);
    std::vector<Row> table;
    table.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        Row row = keyRow(items[i].get(), quint32(i), order, by);
        row.item = std::move(items[i]);
        table.push_back(std::move(row));
    }
    sortTable(table, order, way, rows, kinds);
    for (size_t i = 0; i < table.size(); ++i)
        items[i] = std::move(table[i].item);
}

}  // namespace

void sortTreeItems(std::vector<TreeItemPtr>& items, SortBy iSortBy, SortWay iSortWay, SortRows rows)
{
    EntryKindCache kinds;
    sortRows(items, iSortBy, iSortWay, rows, kinds);
}

void globalSortAllTreeItem(const TreeItemPtr& sTreeItem, SortBy iSortBy, SortWay iSortWay,
                           bool bSkipsSubItemDescendants)
{
    if (!sTreeItem)
        return;
    EntryKindCache kinds;
    // Parent first, then its children in their new order: a stack that receives the children in
    // reverse order pops them in order.
    std::vector<TreeItem*> pending{sTreeItem.get()};
    while (!pending.empty()) {
        TreeItem* item = pending.back();
        pending.pop_back();
        if (item->m_sChildItems.empty())
            continue;
        sortRows(item->m_sChildItems, iSortBy, iSortWay, SortRows::tree, kinds);
        if (bSkipsSubItemDescendants)
            break;
        for (auto it = item->m_sChildItems.rbegin(); it != item->m_sChildItems.rend(); ++it)
            if (*it && !(*it)->m_sChildItems.empty())
                pending.push_back(it->get());
    }
}

void sortPrivateTreeInParallel(const TreeItemPtr& sTreeItem, SortBy iSortBy, SortWay iSortWay)
{
    if (!sTreeItem)
        return;
    // Every child list is sorted on its own, so the lists can go to different threads in any order.
    std::vector<TreeItem*> lists;
    size_t rows = 0;
    std::vector<TreeItem*> pending{sTreeItem.get()};
    while (!pending.empty()) {
        TreeItem* item = pending.back();
        pending.pop_back();
        if (item->m_sChildItems.size() > 1) {
            lists.push_back(item);
            rows += item->m_sChildItems.size();
        }
        for (const auto& child : item->m_sChildItems)
            if (child && !child->m_sChildItems.empty())
                pending.push_back(child.get());
    }
    // Chunks of about equal row counts, one kind cache per chunk.
    const size_t chunks = size_t(std::max(1, QThread::idealThreadCount())) * 2;
    const size_t perChunk = std::max<size_t>(1, rows / chunks + 1);
    std::vector<std::vector<TreeItem*>> work(1);
    size_t filled = 0;
    for (TreeItem* item : lists) {
        if (filled >= perChunk) {
            work.emplace_back();
            filled = 0;
        }
        work.back().push_back(item);
        filled += item->m_sChildItems.size();
    }
    QtConcurrent::blockingMap(workerPool(), work, [iSortBy, iSortWay](const std::vector<TreeItem*>& chunk) {
        EntryKindCache kinds;
        for (TreeItem* item : chunk)
            sortRows(item->m_sChildItems, iSortBy, iSortWay, SortRows::tree, kinds);
    });
}

// ---- ordering a shown tree off the GUI thread ------------------------------------------------------------

struct TreeOrderJob::List {
    TreeItem* parent = nullptr;
    std::vector<Row> rows;
};

TreeOrderJob::TreeOrderJob(TreeItemPtr top, bool wholeTree, SortBy by, SortWay way)
    : m_top(std::move(top)), m_wholeTree(wholeTree), m_by(by), m_way(way)
{
    if (m_top)
        m_pending.push_back(m_top.get());
}

TreeOrderJob::~TreeOrderJob() = default;

bool TreeOrderJob::copyKeys(qint64 budgetNs)
{
    QElapsedTimer clock;
    clock.start();
    const Order order = orderFor(m_by, SortRows::tree);
    while (!m_pending.empty()) {
        TreeItem* item = m_pending.back();
        m_pending.pop_back();
        const auto& children = item->m_sChildItems;
        if (children.size() > 1) {
            List list;
            list.parent = item;
            list.rows.reserve(children.size());
            for (size_t i = 0; i < children.size(); ++i)
                list.rows.push_back(keyRow(children[i].get(), quint32(i), order, m_by));
            m_rows += children.size();
            m_lists.push_back(std::move(list));
        }
        if (m_wholeTree)
            for (const auto& child : children)
                if (child && !child->m_sChildItems.empty())
                    m_pending.push_back(child.get());
        if (clock.nsecsElapsed() > budgetNs)
            break;
    }
    return m_pending.empty();
}

void TreeOrderJob::order()
{
    const Order order = orderFor(m_by, SortRows::tree);
    // Lists in chunks of about equal row counts, one kind cache per chunk, spread over the pool.
    const size_t chunks = size_t(std::max(1, QThread::idealThreadCount())) * 2;
    const size_t perChunk = std::max<size_t>(1, m_rows / chunks + 1);
    std::vector<std::vector<List*>> work(1);
    size_t filled = 0;
    for (List& list : m_lists) {
        if (filled >= perChunk) {
            work.emplace_back();
            filled = 0;
        }
        work.back().push_back(&list);
        filled += list.rows.size();
    }
    const SortWay way = m_way;
    QtConcurrent::blockingMap(workerPool(), work, [order, way](const std::vector<List*>& chunk) {
        EntryKindCache kinds;
        for (List* list : chunk)
            sortTable(list->rows, order, way, SortRows::tree, kinds);
    });
}

void TreeOrderJob::apply()
{
    for (List& list : m_lists) {
        auto& children = list.parent->m_sChildItems;
        if (children.size() != list.rows.size())
            continue;
        std::vector<TreeItemPtr> old = children.take();
        std::vector<TreeItemPtr> now;
        now.reserve(old.size());
        for (const Row& row : list.rows)
            now.push_back(std::move(old[row.position]));
        children.assign(std::move(now));
    }
    // Half a million rows of copied keys take a while to free: that happens on the pool.
    (void)QtConcurrent::run(workerPool(), [lists = std::move(m_lists)]() mutable { lists.clear(); });
    m_lists.clear();
}
