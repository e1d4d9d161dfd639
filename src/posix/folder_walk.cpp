/*
 * Walks a folder tree without recursion. walkFolderTree keeps a stack of Level records, each
 * holding a folder's device and inode and its names read up front by listNames. It goes down
 * through descriptors that onEntry hands back and up through "..". An ancestors set of device and
 * inode pairs keeps any folder already on the path from being entered again.
 */
#include "posix/folder_walk.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace posix {
namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const
    {
        return std::hash<ino_t>()(id.inode) ^ (std::hash<dev_t>()(id.device) << 1);
    }
};

// One folder on the way down: its name in its parent, its identity, and its names still to visit.
struct Level {
    std::string name;
    FolderId id;
    std::vector<std::string> pending;
    size_t next = 0;
};

}  // namespace

int listNames(int dirFd, std::vector<std::string>& names)
{
    names.clear();
    // A description of its own: a duplicate would share the reading position with dirFd.
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return errno;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        const int err = errno;
        ::close(listFd);
        return err;
    }
    int err = 0;
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno first lets only an
        // error leave it nonzero.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            err = errno;
            break;
        }
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return err;
}

int walkFolderTree(int dirFd, const FolderWalkEntry& onEntry, const FolderWalkLeft& onLeft,
                   const std::atomic_bool* stop)
{
    int err = 0;
    // Keeps the first error only, so later failures are passed over and the walk goes on.
    const auto note = [&err](int e) {
        if (e != 0 && err == 0)
            err = e;
    };
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    struct stat st;
    // A private duplicate, because the walk closes current as it moves while dirFd stays the
    // caller's.
    int current = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (current < 0)
        return errno;
    if (::fstat(current, &st) != 0) {
        const int e = errno;
        ::close(current);
        return e;
    }
    std::vector<Level> path;
    path.push_back(Level{std::string(), {st.st_dev, st.st_ino}, {}, 0});
    std::unordered_set<FolderId, FolderIdHash> ancestors{path.back().id};
    note(listNames(current, path.back().pending));
    while (!stopped()) {
        Level& level = path.back();
        int child = -1;
        // Offers names until onEntry hands back a folder descriptor; entries that need no descent
        // are finished in this loop.
        while (child < 0 && level.next < level.pending.size() && !stopped())
            note(onEntry(current, level.pending[level.next++].c_str(), &child));
        if (child >= 0) {
            const int statErr = ::fstat(child, &st) == 0 ? 0 : errno;
            // A folder whose device and inode are already on the path is closed unentered and
            // noted as ELOOP.
            if (statErr != 0 || !ancestors.insert({st.st_dev, st.st_ino}).second) {
                note(statErr != 0 ? statErr : ELOOP);
                ::close(child);
                continue;
            }
            path.push_back(Level{level.pending[level.next - 1], {st.st_dev, st.st_ino}, {}, 0});
            ::close(current);
            current = child;
            note(listNames(current, path.back().pending));
            continue;
        }
        // No names left: at the root the walk is over, and anywhere else it climbs.
        if (stopped() || path.size() == 1)
            break;
        const std::string name = path.back().name;
        ancestors.erase(path.back().id);
        path.pop_back();
        // Climbs through the open folder's "..", not by name, then checks the result against the
        // recorded parent; a tree moved meanwhile gives ESTALE and ends the walk.
        const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(current);
        current = parent;
        if (parent < 0 || ::fstat(parent, &st) != 0 || !(FolderId{st.st_dev, st.st_ino} == path.back().id)) {
            note(parent < 0 ? errno : ESTALE);
            break;
        }
        // onLeft runs in the confirmed parent, with the name of the subfolder just finished.
        if (onLeft)
            note(onLeft(current, name.c_str()));
    }
    if (current >= 0)
        ::close(current);
    // A stop hides any error met so far.
    return stopped() ? 0 : err;
}

}  // namespace posix
