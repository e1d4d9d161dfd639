// Bringing a folder row's rows in line with a new read of the folder, in place and in pieces.

#include "itemviews/tree_item_model.h"
#include "itemviews/tree_release.h"
#include "services/dispatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

// Rows put in per insertion, and the share of a turn of the event loop that insertions may take.
constexpr size_t kRowsPerInsert = 1000;
constexpr qint64 kTurnNs = 10'000'000;

const QString& pathOf(const TreeItemPtr& item)
{
    static const QString none;
    const FileInfo* info = item ? item->getItemData().get() : nullptr;
    return info ? info->m_strFilePath : none;
}

}  // namespace

struct TreeItemModel::RowMerge {
    std::weak_ptr<TreeItem> parent;
    const TreeItem* key = nullptr;
    // The rows in their new order: the ones already shown and the new ones still to go in.
    std::vector<TreeItemPtr> rows;
    std::vector<char> isNew;
    size_t next = 0;
    std::function<void()> done;
    // While `matching`, the rows shown when the merge began (`shown`) are looked up among `rows` by
    // path (`freshAt`), `matched` of them so far, a piece per turn: a large folder read again would
    // hold the GUI thread otherwise. Rows are taken out, ordered and put in only once all are matched.
    bool matching = false;
    std::vector<TreeItemPtr> shown;
    size_t matched = 0;
    QHash<QString, size_t> freshAt;
};

TreeItemModel::TreeItemModel(QObject* parent) : QAbstractItemModel(parent) {}

TreeItemModel::~TreeItemModel() = default;

bool TreeItemModel::locateItem(const TreeItemPtr& item, QModelIndex& index) const
{
    if (!item)
        return false;
    if (item.get() == topItem()) {
        index = {};
        return true;
    }
    index = indexForItem(item);
    return index.isValid();
}

QHash<QString, size_t> TreeItemModel::indexRowPaths(const std::vector<TreeItemPtr>& rows)
{
    QHash<QString, size_t> at;
    at.reserve(qsizetype(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        at.insert(pathOf(rows[i]), i);
    return at;
}

void TreeItemModel::mergeChildRows(const TreeItemPtr& parent, std::vector<TreeItemPtr> fresh,
                                   std::function<void()> done, std::optional<QHash<QString, size_t>> indexed)
{
    dropMergeOf(parent.get());
    QModelIndex at;
    if (!locateItem(parent, at))
        return;
    auto merge = std::make_shared<RowMerge>();
    merge->parent = parent;
    merge->key = parent.get();
    merge->isNew.assign(fresh.size(), 1);
    // A folder read for the first time has no rows to keep: its paths need no table.
    if (!parent->m_sChildItems.empty()) {
        merge->matching = true;
        merge->freshAt = indexed ? std::move(*indexed) : indexRowPaths(fresh);
        merge->shown.assign(parent->m_sChildItems.begin(), parent->m_sChildItems.end());
    }
    merge->rows = std::move(fresh);
    merge->done = std::move(done);
    m_merges.push_back(merge);
    // The first rows are matched and go in at once, the rest on later turns.
    QElapsedTimer clock;
    clock.start();
    if (advanceMerge(merge, clock))
        finishMerge(merge);
    else
        scheduleMerges();
}

bool TreeItemModel::advanceMerge(const std::shared_ptr<RowMerge>& merge, const QElapsedTimer& clock)
{
    if (merge->matching) {
        if (!matchShownRows(*merge, clock))
            return false;
        settleShownRows(*merge);
    }
    while (insertNextRun(*merge) && clock.nsecsElapsed() < kTurnNs) {
    }
    return merge->next >= merge->rows.size();
}

bool TreeItemModel::matchShownRows(RowMerge& merge, const QElapsedTimer& clock)
{
    // A row that is still there (same path, same kind) keeps its item, and with it its selection, its
    // expansion and the rows read below it; it takes the new details.
    while (merge.matched < merge.shown.size()) {
        if (merge.matched % 256 == 0 && merge.matched > 0 && clock.nsecsElapsed() >= kTurnNs)
            return false;
        const TreeItemPtr& old = merge.shown[merge.matched++];
        FileInfo* info = old ? old->getItemData().get() : nullptr;
        if (!info)
            continue;
        const auto it = merge.freshAt.constFind(info->m_strFilePath);
        if (it == merge.freshAt.constEnd() || !merge.isNew[*it])
            continue;
        const FileInfoPtr& now = merge.rows[*it]->getItemData();
        if (!now || now->m_iType != info->m_iType)
            continue;
        *info = *now;
        takeOverItem(old.get(), merge.rows[*it].get());
        merge.rows[*it] = old;
        merge.isNew[*it] = 0;
    }
    merge.matching = false;
    merge.shown.clear();
    // Freeing the table of a large folder's paths takes longer than the matching: a worker does it.
    (void)QtConcurrent::run(workerPool(), [paths = std::move(merge.freshAt)]() mutable { paths.clear(); });
    return true;
}

void TreeItemModel::settleShownRows(RowMerge& merge)
{
    const TreeItemPtr parent = merge.parent.lock();
    QModelIndex at;
    if (!parent || !locateItem(parent, at)) {
        merge.next = merge.rows.size();
        return;
    }
    TreeItemList& children = parent->m_sChildItems;
    // The rows kept are those matched that are still shown: one taken out meanwhile stays out.
    QSet<const TreeItem*> matched;
    for (size_t i = 0; i < merge.rows.size(); ++i)
        if (!merge.isNew[i])
            matched.insert(merge.rows[i].get());
    std::vector<char> keep(children.size(), 0);
    for (size_t r = 0; r < children.size(); ++r)
        keep[r] = matched.contains(children[r].get()) ? 1 : 0;

    // The rows that are gone, a run at a time from the end.
    for (qsizetype r = qsizetype(children.size()) - 1; r >= 0;) {
        if (keep[size_t(r)]) {
            --r;
            continue;
        }
        const qsizetype last = r;
        while (r >= 0 && !keep[size_t(r)])
            --r;
        const qsizetype first = r + 1;
        beginRemoveRows(at, int(first), int(last));
        std::vector<TreeItemPtr> list = children.take();
        std::vector<TreeItemPtr> gone;
        for (qsizetype k = first; k <= last; ++k) {
            forgetDescendants(list[size_t(k)].get());
            forgetItem(list[size_t(k)].get());
            gone.push_back(std::move(list[size_t(k)]));
        }
        list.erase(list.begin() + first, list.begin() + last + 1);
        children.assign(std::move(list));
        m_rowCache.forgetParent(parent.get());
        endRemoveRows();
        // Let go of only once the views have heard of the removal: the release may run on another thread,
        // and nothing that still holds an index of these rows may find them freed.
        for (TreeItemPtr& item : gone)
            releaseItemsInPieces(std::move(item));
    }

    // The rows that stay take the new order among themselves.
    QSet<const TreeItem*> still;
    for (size_t r = 0; r < children.size(); ++r)
        still.insert(children[r].get());
    std::vector<TreeItemPtr> kept;
    kept.reserve(children.size());
    for (size_t i = 0; i < merge.rows.size(); ++i)
        if (!merge.isNew[i] && still.contains(merge.rows[i].get()))
            kept.push_back(merge.rows[i]);
    bool inOrder = kept.size() == children.size();
    for (size_t i = 0; inOrder && i < kept.size(); ++i)
        inOrder = children[i] == kept[i];
    if (!inOrder && kept.size() == children.size()) {
        reorderRows([&] {
            for (size_t i = 0; i < kept.size(); ++i)
                children[i] = kept[i];
        });
    }
    if (!kept.empty())
        emit dataChanged(index(0, 0, at), index(int(kept.size()) - 1, columnCount(at) - 1, at));
}

bool TreeItemModel::insertNextRun(RowMerge& merge)
{
    const TreeItemPtr parent = merge.parent.lock();
    QModelIndex at;
    if (!parent || !locateItem(parent, at)) {
        merge.next = merge.rows.size();
        return false;
    }
    size_t i = merge.next;
    while (i < merge.rows.size() && !merge.isNew[i])
        ++i;
    if (i >= merge.rows.size()) {
        merge.next = i;
        return false;
    }
    size_t j = i;
    while (j < merge.rows.size() && merge.isNew[j] && j - i < kRowsPerInsert)
        ++j;
    TreeItemList& children = parent->m_sChildItems;
    // After the row that goes before them, wherever it stands now. Most often that is the last row (a
    // first read puts every run at the end), which needs no search among the rows.
    int position = 0;
    if (i > 0) {
        const TreeItem* previous = merge.rows[i - 1].get();
        const int before = !children.empty() && children[children.size() - 1].get() == previous
                               ? int(children.size()) - 1
                               : m_rowCache.rowOf(parent.get(), previous);
        position = before < 0 ? int(children.size()) : before + 1;
    }
    beginInsertRows(at, position, position + int(j - i) - 1);
    for (size_t k = i; k < j; ++k) {
        merge.rows[k]->setParentItem(parent);
        merge.isNew[k] = 0;
    }
    if (size_t(position) == children.size()) {
        for (size_t k = i; k < j; ++k)
            children.push_back(merge.rows[k]);
    } else {
        std::vector<TreeItemPtr> list = children.take();
        list.insert(list.begin() + position, merge.rows.begin() + qsizetype(i), merge.rows.begin() + qsizetype(j));
        children.assign(std::move(list));
    }
    m_rowCache.forgetParent(parent.get());
    endInsertRows();
    merge.next = j;
    return true;
}

void TreeItemModel::finishMerge(const std::shared_ptr<RowMerge>& merge)
{
    m_merges.erase(std::remove(m_merges.begin(), m_merges.end(), merge), m_merges.end());
    if (merge->done)
        merge->done();
}

void TreeItemModel::scheduleMerges()
{
    if (m_mergeScheduled || m_merges.empty())
        return;
    m_mergeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_mergeScheduled = false;
        QElapsedTimer clock;
        clock.start();
        while (!m_merges.empty() && clock.nsecsElapsed() < kTurnNs) {
            const std::shared_ptr<RowMerge> merge = m_merges.front();
            if (advanceMerge(merge, clock))
                finishMerge(merge);
        }
        scheduleMerges();
    });
}

void TreeItemModel::forgetUnplacedRows(RowMerge& merge)
{
    for (size_t k = merge.next; k < merge.rows.size(); ++k)
        if (merge.isNew[k])
            forgetItem(merge.rows[k].get());
}

void TreeItemModel::dropMergeOf(const TreeItem* parent)
{
    for (auto it = m_merges.begin(); it != m_merges.end();) {
        if ((*it)->key == parent) {
            forgetUnplacedRows(**it);
            it = m_merges.erase(it);
        } else {
            ++it;
        }
    }
}

void TreeItemModel::dropMerges()
{
    for (const auto& merge : m_merges)
        forgetUnplacedRows(*merge);
    m_merges.clear();
}
