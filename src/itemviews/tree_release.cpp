#include "itemviews/tree_release.h"

#include "model/background_release.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace {

// How many items one turn frees before it checks the clock.
constexpr int kItemsPerCheck = 2048;
// The share of a turn the freeing may take.
constexpr qint64 kTurnNs = 8'000'000;

struct Pending {
    std::vector<TreeItemPtr> items;
    bool scheduled = false;
};

Pending& pending()
{
    static Pending p;
    return p;
}

void step()
{
    Pending& p = pending();
    p.scheduled = false;
    QElapsedTimer clock;
    clock.start();
    while (!p.items.empty()) {
        for (int i = 0; i < kItemsPerCheck && !p.items.empty(); ++i) {
            TreeItemPtr item = std::move(p.items.back());
            p.items.pop_back();
            // Only an item nobody else holds is taken apart; it dies at the end of this pass with an
            // empty list, so its destructor has nothing to walk.
            if (item.use_count() == 1) {
                for (auto& child : item->m_sChildItems)
                    p.items.push_back(std::move(child));
                item->m_sChildItems.clear();
            }
        }
        if (clock.nsecsElapsed() > kTurnNs)
            break;
    }
    if (!p.items.empty()) {
        p.scheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), step);
    } else {
        p.items.shrink_to_fit();
    }
}

}  // namespace

void releaseItemsInPieces(TreeItemPtr item)
{
    if (!item)
        return;
    // Without an event loop (or when someone else holds it) it goes the ordinary way.
    if (item.use_count() > 1 || item->m_sChildItems.empty())
        return;
    if (hasBackgroundRelease()) {
        releaseInBackground(std::move(item));
        return;
    }
    if (!QCoreApplication::instance())
        return;
    Pending& p = pending();
    p.items.push_back(std::move(item));
    if (!p.scheduled) {
        p.scheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), step);
    }
}

void releaseRowsInPieces(QList<TreeItemPtr> rows)
{
    auto holder = std::make_shared<TreeItem>();
    for (TreeItemPtr& row : rows)
        if (row.use_count() == 1)
            holder->m_sChildItems.push_back(std::move(row));
    releaseItemsInPieces(std::move(holder));
}

void releaseTreeInPieces(ZipTreePtr tree)
{
    if (!tree || tree.use_count() > 1)
        return;
    releaseItemsInPieces(std::move(tree->m_sRootItem));
    tree->m_sRootItem = std::make_shared<TreeItem>();
}

bool isReleasingTrees()
{
    return !pending().items.empty() || isReleasingInBackground();
}
