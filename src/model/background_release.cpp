/*
 * Keeps the installed release function and a count of items handed over. Each item is boxed on the
 * heap, so the release thread's callback can delete the box, drop that reference and lower the
 * count.
 */
#include "model/background_release.h"

#include "model/tree_item.h"

#include <atomic>

namespace {

std::atomic<BackgroundRelease> g_release{nullptr};
std::atomic<int> g_pending{0};

void releaseItem(void* context)
{
    delete static_cast<TreeItemPtr*>(context);
    g_pending.fetch_sub(1);
}

}  // namespace

BackgroundRelease setBackgroundRelease(BackgroundRelease release)
{
    return g_release.exchange(release);
}

bool hasBackgroundRelease()
{
    return g_release.load() != nullptr;
}

void releaseInBackground(TreeItemPtr item)
{
    const BackgroundRelease release = g_release.load();
    if (!item || !release)
        return;
    // Counted before the hand-over, so the release thread cannot lower the count first.
    g_pending.fetch_add(1);
    release(&releaseItem, new TreeItemPtr(std::move(item)));
}

bool isReleasingInBackground()
{
    return g_pending.load() > 0;
}
