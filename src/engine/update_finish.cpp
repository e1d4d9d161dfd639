#include "engine/update_stages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace brambole::engine::update_stages {

// -stl: the newest modification time of the archive's items.
std::optional<timespec> newestItemTime(const std::vector<UpdateItem>& items)
{
    std::optional<timespec> newest;
    const auto consider = [&](const timespec& t) {
        if (!newest || t.tv_sec > newest->tv_sec || (t.tv_sec == newest->tv_sec && t.tv_nsec > newest->tv_nsec))
            newest = t;
    };
    for (const UpdateItem& item : items) {
        if (item.anti)
            continue;
        if (item.source)
            consider(item.source->mtime);
        else if (item.old.hasMTime)
            consider(item.old.mtime);
    }
    return newest;
}

// -sdel: removes the sources that went into the archives, once every archive is in place. A file is
// removed only when it is still what was stored (same size, modification and change times), so that a
// file changed meanwhile is kept; folders go last, deepest first, and only when empty.
void deleteStoredSources(const std::vector<const SourceItem*>& stored)
{
    std::vector<const SourceItem*> folders;
    for (const SourceItem* source : stored) {
        if (source->isDir()) {
            folders.push_back(source);
            continue;
        }
        struct stat st;
        if (::lstat(source->diskPath.c_str(), &st) != 0 || (st.st_mode & S_IFMT) != (source->mode & S_IFMT))
            continue;
        const bool same = (S_ISLNK(st.st_mode) || static_cast<uint64_t>(st.st_size) == source->size) &&
                          st.st_mtim.tv_sec == source->mtime.tv_sec && st.st_mtim.tv_nsec == source->mtime.tv_nsec &&
                          st.st_ctim.tv_sec == source->ctime.tv_sec && st.st_ctim.tv_nsec == source->ctime.tv_nsec;
        if (same)
            ::unlink(source->diskPath.c_str());
    }
    std::sort(folders.begin(), folders.end(), [](const SourceItem* a, const SourceItem* b) {
        return std::count(a->diskPath.begin(), a->diskPath.end(), '/') >
               std::count(b->diskPath.begin(), b->diskPath.end(), '/');
    });
    for (const SourceItem* folder : folders)
        ::rmdir(folder->diskPath.c_str());
}

}  // namespace brambole::engine::update_stages
