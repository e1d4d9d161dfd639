/*
 * Orders indexes by their row numbers from the top level down, compared element by element. A
 * row's path is a prefix of its children's paths, so it sorts before them, and they sort before
 * its next sibling.
 */
#include "itemviews/outline_order.h"

#include <algorithm>
#include <vector>

namespace {

// Row numbers from the top level down.
std::vector<int> rowPath(QModelIndex index)
{
    std::vector<int> path;
    for (; index.isValid(); index = index.parent())
        path.insert(path.begin(), index.row());
    return path;
}

}  // namespace

bool isAboveInOutline(const QModelIndex& a, const QModelIndex& b)
{
    return rowPath(a) < rowPath(b);
}

void sortInOutlineOrder(QModelIndexList& rows)
{
    std::vector<std::pair<std::vector<int>, QModelIndex>> keyed;
    keyed.reserve(size_t(rows.size()));
    for (const QModelIndex& row : rows)
        keyed.emplace_back(rowPath(row), row);
    // Example: {0,2} sorts before {1}. Cells of one row share a path, so the sort ignores their
    // columns.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    rows.clear();
    for (const auto& [path, row] : keyed)
        rows.append(row);
}
