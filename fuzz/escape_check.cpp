#include "escape_check.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace brambole::fuzz {

namespace {

// As the system: resolving one path follows at most this many links.
constexpr int kLinkLimit = 40;

using Components = std::vector<std::string>;

class Checker {
public:
    explicit Checker(int root) : root_(root) {}

    std::string run()
    {
        walk();
        if (!fault_.empty())
            return fault_;
        for (const auto& [inode, count] : names_) {
            if (count.total > count.inside)
                return "a file below the destination has a name outside it: " + join(count.where);
        }
        for (const Components& link : links_) {
            Components where(link.begin(), link.end() - 1);
            int budget = kLinkLimit;
            const std::string target = readLink(link);
            if (!staysInside(where, target, budget))
                return "link " + join(link) + " -> " + target + " resolves outside the destination";
        }
        return {};
    }

private:
    struct NameCount {
        nlink_t inside = 0;  // names found below the destination
        nlink_t total = 0;   // the file's link count
        Components where;
    };

    static std::string join(const Components& comps)
    {
        std::string text;
        for (const std::string& c : comps)
            text += (text.empty() ? "" : "/") + c;
        return text.empty() ? "." : text;
    }

    // The folder made of the first `count` components, opened without following links, or -1.
    int openFolder(const Components& comps, size_t count) const
    {
        int fd = ::fcntl(root_, F_DUPFD_CLOEXEC, 0);
        for (size_t i = 0; i < count && fd >= 0; ++i) {
            const int child = ::openat(fd, comps[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(fd);
            fd = child;
        }
        return fd;
    }

    bool lookup(const Components& comps, struct stat& st) const
    {
        if (comps.empty())
            return ::fstat(root_, &st) == 0;
        const int parent = openFolder(comps, comps.size() - 1);
        if (parent < 0)
            return false;
        const bool found = ::fstatat(parent, comps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        ::close(parent);
        return found;
    }

    std::string readLink(const Components& comps) const
    {
        std::string text(PATH_MAX + 1, '\0');
        const int parent = openFolder(comps, comps.size() - 1);
        const ssize_t n = parent < 0 ? -1 : ::readlinkat(parent, comps.back().c_str(), text.data(), text.size());
        if (parent >= 0)
            ::close(parent);
        text.resize(n < 0 ? 0 : static_cast<size_t>(n));
        return text;
    }

    // Follows `target` from the folder `cur` as the system would; false when it leaves the root.
    // Written apart from the extraction's own check on purpose: a shared fault would hide itself.
    bool staysInside(Components& cur, std::string_view target, int& budget) const
    {
        if (!target.empty() && target.front() == '/')
            return false;
        size_t pos = 0;
        while (pos <= target.size()) {
            size_t slash = target.find('/', pos);
            if (slash == std::string_view::npos)
                slash = target.size();
            const std::string_view comp = target.substr(pos, slash - pos);
            pos = slash + 1;
            if (comp.empty() || comp == ".")
                continue;
            if (comp == "..") {
                if (cur.empty())
                    return false;
                cur.pop_back();
                continue;
            }
            cur.emplace_back(comp);
            struct stat st;
            if (!lookup(cur, st) || !S_ISLNK(st.st_mode))
                continue;
            if (--budget < 0)
                return true;  // the system gives up too: the link leads nowhere
            const std::string inner = readLink(cur);
            cur.pop_back();
            if (!staysInside(cur, inner, budget))
                return false;
        }
        return true;
    }

    static std::vector<std::string> namesHere()
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(".")) {
            while (const dirent* entry = ::readdir(dir)) {
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            }
            ::closedir(dir);
        }
        return names;
    }

    // Visits everything below the root without recursion and with no descriptor kept per level: an
    // archive may nest folders thousands deep. It moves the working folder down into each real
    // folder (never through a link) and back up with "..".
    void walk()
    {
        const int saved = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (saved < 0 || ::fchdir(root_) != 0) {
            fault_ = "cannot enter the destination";
            if (saved >= 0)
                ::close(saved);
            return;
        }
        struct Level {
            std::vector<std::string> names;
            size_t next = 0;
        };
        std::vector<Level> levels{{namesHere()}};
        Components path;
        while (!levels.empty()) {
            if (levels.back().next == levels.back().names.size()) {
                levels.pop_back();
                if (!levels.empty()) {
                    path.pop_back();
                    if (::chdir("..") != 0)
                        break;
                }
                continue;
            }
            const std::string name = levels.back().names[levels.back().next++];
            struct stat st;
            if (::fstatat(AT_FDCWD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            // The full path is copied only for what is kept: copying it for every entry of a tree
            // thousands deep would take minutes.
            const auto here = [&] {
                Components full = path;
                full.push_back(name);
                return full;
            };
            if (S_ISLNK(st.st_mode)) {
                links_.push_back(here());
            } else if (S_ISDIR(st.st_mode)) {
                // A folder may keep a mode from the archive that shuts its owner out.
                if ((st.st_mode & 0700) != 0700)
                    ::fchmodat(AT_FDCWD, name.c_str(), (st.st_mode & 07777) | 0700, 0);
                const int child = ::openat(AT_FDCWD, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (child >= 0 && ::fchdir(child) == 0) {
                    path.push_back(name);
                    levels.push_back({namesHere()});
                }
                if (child >= 0)
                    ::close(child);
            } else if (!S_ISREG(st.st_mode) && fault_.empty()) {
                fault_ = "a device, pipe or socket was made: " + join(here());
            }
            if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
                NameCount& count = names_[{st.st_dev, st.st_ino}];
                ++count.inside;
                count.total = st.st_nlink;
                if (count.inside == 1)
                    count.where = here();
            }
        }
        if (::fchdir(saved) != 0)
            fault_ = "cannot return to the working folder";
        ::close(saved);
    }

    int root_;
    std::string fault_;
    std::vector<Components> links_;  // every symbolic link, found before any is followed
    std::map<std::pair<dev_t, ino_t>, NameCount> names_;
};

}  // namespace

std::string findEscape(const std::string& destination)
{
    const int root = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (root < 0)
        return {};
    std::string fault = Checker(root).run();
    ::close(root);
    return fault;
}

}  // namespace brambole::fuzz
