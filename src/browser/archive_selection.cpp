// The archive pane's selection read-outs: the selected rows on screen, in outline order.

#include "browser/archive_view_controller.h"


#include <QItemSelectionModel>

#include <algorithm>

bool ArchiveViewController::isRowShown(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        if (!m_ctrlArchiveTable->isExpanded(up))
            return false;
    return true;
}

QList<TreeItemPtr> ArchiveViewController::selectedRowItems() const
{
    QList<TreeItemPtr> out;
    const QItemSelectionModel* selectionModel = m_ctrlArchiveTable->selectionModel();
    if (!selectionModel)
        return out;

    // The selection is a list of row ranges, each under one parent. The ranges are gathered per parent
    // and the parents put in outline order by their row paths; rows are then read off the ranges, each
    // parent's rows interleaved with the parents below it. Nothing is looked up per row on screen,
    // so Select All on a folder of many thousand rows costs about as much as the rows it selects.
    struct Group {
        TreeItemPtr parent;
        std::vector<int> path;  // rows from the top level down to the parent; empty for the top level
        std::vector<std::pair<int, int>> spans;  // selected rows, first and last
    };
    std::vector<Group> groups;
    QHash<const void*, size_t> groupOf;
    for (const QItemSelectionRange& range : selectionModel->selection()) {
        if (!range.isValid() || range.left() > 0)
            continue;
        const QModelIndex parent = range.parent();
        const void* key = parent.internalPointer();
        auto found = groupOf.constFind(key);
        if (found == groupOf.constEnd()) {
            // Rows under a collapsed folder are off screen and are not acted on.
            if (parent.isValid() && !(m_ctrlArchiveTable->isExpanded(parent) && isRowShown(parent))) {
                groupOf.insert(key, SIZE_MAX);
                continue;
            }
            Group group;
            group.parent = parent.isValid() ? m_model->itemFromIndex(parent) : m_model->showItem();
            if (!group.parent) {
                groupOf.insert(key, SIZE_MAX);
                continue;
            }
            for (QModelIndex up = parent; up.isValid(); up = up.parent())
                group.path.push_back(up.row());
            std::reverse(group.path.begin(), group.path.end());
            found = groupOf.insert(key, groups.size());
            groups.push_back(std::move(group));
        }
        if (*found != SIZE_MAX)
            groups[*found].spans.emplace_back(range.top(), range.bottom());
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.path < b.path; });
    for (Group& group : groups) {
        // Ranges of one parent in row order, overlapping ones joined.
        std::sort(group.spans.begin(), group.spans.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& span : group.spans) {
            if (!joined.empty() && span.first <= joined.back().second + 1)
                joined.back().second = std::max(joined.back().second, span.second);
            else
                joined.push_back(span);
        }
        group.spans = std::move(joined);
    }

    // Depth-first over the groups: a group below row r of its parent's group comes after r and before
    // the next selected row after r.
    struct Cursor {
        size_t group;
        size_t span = 0;
        int row = 0;
    };
    auto start = [&](size_t g) {
        Cursor cursor{g};
        if (!groups[g].spans.empty())
            cursor.row = groups[g].spans.front().first;
        return cursor;
    };
    auto isBelow = [](const Group& inner, const Group& outer) {
        return inner.path.size() > outer.path.size()
               && std::equal(outer.path.begin(), outer.path.end(), inner.path.begin());
    };
    std::vector<TreeItemPtr> rows;
    std::vector<Cursor> stack;
    size_t next = 0;
    while (next < groups.size() || !stack.empty()) {
        if (stack.empty()) {
            stack.push_back(start(next++));
            continue;
        }
        const Cursor cursor = stack.back();
        const Group& group = groups[cursor.group];
        const bool hasRow = cursor.span < group.spans.size();
        if (next < groups.size() && isBelow(groups[next], group)
            && (!hasRow || groups[next].path[group.path.size()] < cursor.row)) {
            stack.push_back(start(next++));
            continue;
        }
        if (!hasRow) {
            stack.pop_back();
            continue;
        }
        if (TreeItemPtr item = group.parent->getChildItem(cursor.row))
            rows.push_back(std::move(item));
        Cursor& top = stack.back();
        if (top.row < group.spans[top.span].second) {
            ++top.row;
        } else if (++top.span < group.spans.size()) {
            top.row = group.spans[top.span].first;
        }
    }

    out.reserve(qsizetype(rows.size()));
    for (TreeItemPtr& item : rows)
        out.append(std::move(item));
    return out;
}

QList<TreeItemPtr> ArchiveViewController::selectedTreeItems() const
{
    QList<TreeItemPtr> out;
    TreeItemPtr lastFolder;
    for (TreeItemPtr& item : selectedRowItems()) {
        if (lastFolder && item->getParentItem() == lastFolder)
            continue;
        if (!item->getItemData())
            continue;
        lastFolder = item->getItemData()->isDirectory() ? item : nullptr;
        out.append(std::move(item));
    }
    return out;
}

void ArchiveViewController::globalGetUserSelectFileInfoFromTable(QList<FileInfoPtr>& sSelectFiles) const
{
    for (const auto& item : selectedTreeItems())
        sSelectFiles.append(item->getItemData());
}
