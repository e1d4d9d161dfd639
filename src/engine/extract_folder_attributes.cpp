#include "engine/extract_folder_attributes.h"

#include "engine/entry_times.h"
#include "engine/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace brambole::engine {
namespace {

// Descriptors the walk keeps open at once: the deepest folders of the path it stands on. Folders above
// them are opened again on the way up.
constexpr size_t kOpenLimit = 64;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string childKey(uint32_t parent, const std::string& name)
{
    std::string key(sizeof parent, '\0');
    std::memcpy(key.data(), &parent, sizeof parent);
    key += name;
    return key;
}

struct Frame {
    uint32_t node;
    uint32_t nextChild;
    int fd;  // -1 while given up
    dev_t dev;
    ino_t ino;
};

bool sameFolder(int fd, const Frame& frame)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && st.st_dev == frame.dev && st.st_ino == frame.ino;
}

}  // namespace

uint32_t FolderAttributes::child(uint32_t parent, const std::string& name)
{
    auto [it, added] = children_.try_emplace(childKey(parent, name), static_cast<uint32_t>(nodes_.size()));
    if (added) {
        Node node;
        node.name = name;
        node.nextSibling = nodes_[parent].firstChild;
        nodes_[parent].firstChild = it->second;
        nodes_.push_back(std::move(node));
    }
    return it->second;
}

void FolderAttributes::note(const std::vector<std::string>& comps, bool hasMode, mode_t mode, bool hasMTime,
                            const timespec& mtime, bool hasATime, const timespec& atime)
{
    if (comps.empty() || (!hasMode && !hasMTime && !hasATime))
        return;
    size_t shared = 0;
    while (shared < lastPath_.size() && shared < comps.size() && nodes_[lastPath_[shared]].name == comps[shared])
        ++shared;
    lastPath_.resize(shared);
    for (size_t i = shared; i < comps.size(); ++i)
        lastPath_.push_back(child(i == 0 ? 0 : lastPath_[i - 1], comps[i]));
    Node& node = nodes_[lastPath_.back()];
    if (hasMode) {
        node.hasMode = true;
        node.mode = mode;
    }
    if (hasMTime) {
        node.hasMTime = true;
        node.mtime = mtime;
    }
    if (hasATime) {
        node.hasATime = true;
        node.atime = atime;
    }
}

void FolderAttributes::clear()
{
    nodes_.assign(1, Node{});
    children_.clear();
    lastPath_.clear();
}

void FolderAttributes::apply(int root)
{
    struct stat rootStat;
    if (nodes_[0].firstChild == kNone || ::fstat(root, &rootStat) != 0)
        return;
    // The path from the destination down to the folder in hand. Frames [1, lowestOpen) gave up their
    // descriptors; the destination's is the caller's and is never closed.
    std::vector<Frame> path{{0, nodes_[0].firstChild, root, rootStat.st_dev, rootStat.st_ino}};
    size_t lowestOpen = 1;
    // The folder of frame `index` again, by its names from the destination, when it is still the one
    // opened on the way down; -1 otherwise.
    const auto reopenByNames = [&](size_t index) {
        UniqueFd fd(::fcntl(root, F_DUPFD_CLOEXEC, 0));
        for (size_t i = 1; fd && i <= index; ++i)
            fd.reset(::openat(fd.get(), nodes_[path[i].node].name.c_str(), kFolderFlags));
        return fd && sameFolder(fd.get(), path[index]) ? fd.release() : -1;
    };
    while (path.size() > 1 || path.back().nextChild != kNone) {
        Frame& top = path.back();
        if (top.nextChild != kNone) {
            const uint32_t index = top.nextChild;
            top.nextChild = nodes_[index].nextSibling;
            UniqueFd fd(::openat(top.fd, nodes_[index].name.c_str(), kFolderFlags));
            struct stat st;
            if (!fd || ::fstat(fd.get(), &st) != 0)
                continue;
            path.push_back({index, nodes_[index].firstChild, fd.release(), st.st_dev, st.st_ino});
            if (path.size() - lowestOpen > kOpenLimit) {
                ::close(path[lowestOpen].fd);
                path[lowestOpen].fd = -1;
                ++lowestOpen;
            }
            continue;
        }
        // Everything inside is done: the folder's own turn (a folder out of reach has none).
        const Node& node = nodes_[top.node];
        if (top.fd >= 0 && node.hasMode)
            ::fchmod(top.fd, node.mode);
        if (top.fd >= 0 && (node.hasMTime || node.hasATime))
            ::futimens(top.fd, storedTimes(node.hasATime, node.atime, node.hasMTime, node.mtime).data());
        const size_t parentIndex = path.size() - 2;
        Frame& parent = path[parentIndex];
        if (parent.fd < 0) {
            // Up through "..", which must lead to the folder opened on the way down (one moved
            // meanwhile leads elsewhere), else by the names from the destination.
            int fd = top.fd < 0 ? -1 : ::openat(top.fd, "..", kFolderFlags);
            if (fd >= 0 && !sameFolder(fd, parent)) {
                ::close(fd);
                fd = -1;
            }
            if (fd < 0)
                fd = reopenByNames(parentIndex);
            parent.fd = fd;
            lowestOpen = parentIndex;
            if (fd < 0)
                parent.nextChild = kNone;  // out of reach: nothing more below it is touched
        }
        if (top.fd >= 0)
            ::close(top.fd);
        path.pop_back();
    }
}

}  // namespace brambole::engine
