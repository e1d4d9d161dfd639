#pragma once

// The modes and times of the folder items of one extraction, kept until every file is in place.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace brambole::engine {

// Folder items kept as a tree of names: a chain of folders nested N deep costs memory in proportion to
// N, not to N squared as one path per folder would, and apply() opens every folder once instead of
// walking down from the destination for each of them. Archives hand folders in any order; items that
// share the start of their paths with the item before (as every tar does) cost no more than their
// own new components.
class FolderAttributes {
public:
    // The folder at `comps` (plain components below the destination, at least one) gets `mode` (the
    // final permission bits), `mtime` and `atime`, as far as it has them; a later item of the same
    // path overrides what it sets.
    void note(const std::vector<std::string>& comps, bool hasMode, mode_t mode, bool hasMTime,
              const timespec& mtime, bool hasATime = false, const timespec& atime = {});
    // Applies them below the folder `root` (not closed), each folder after everything inside it.
    // Every folder is opened relative to its parent without following links; a folder that has gone
    // or became something else is left with what lies below it.
    void apply(int root);
    void clear();

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Node {
        std::string name;
        uint32_t firstChild = kNone;
        uint32_t nextSibling = kNone;
        bool hasMode = false;
        bool hasMTime = false;
        bool hasATime = false;
        mode_t mode = 0;
        timespec mtime{};
        timespec atime{};
    };
    uint32_t child(uint32_t parent, const std::string& name);

    // nodes_[0] stands for the destination, which no item sets.
    std::vector<Node> nodes_{Node{}};
    // Parent index (4 bytes) followed by the name -> the child's index.
    std::unordered_map<std::string, uint32_t> children_;
    // The nodes of the path noted last, from the first component on.
    std::vector<uint32_t> lastPath_;
};

}  // namespace brambole::engine
