#include "engine/source_scanner.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace brambole::engine {
namespace {

// Entry names of a folder, sorted so that archives come out the same on every run.
bool listFolder(const std::string& path, std::vector<std::string>& names, int& err)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    err = errno;
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return err == 0;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty())
            out += '/';
        out += part;
    }
    return out;
}

std::vector<std::string_view> views(const std::vector<std::string>& parts)
{
    return {parts.begin(), parts.end()};
}

// A name that is looked up rather than searched for: no wildcard, no recursion.
bool isDirect(const DiskName& name)
{
    return !name.universal && name.pattern.namesOnePath();
}

// The first of the leading `count` folders of `relative` below `prefix` that is not there or is no
// folder (an invalid argument), as the reference command tells a name it cannot look up: "nothere" for
// nothere/deeper/x, "t/a" for t/a/x. `followLinks` as the lookup it explains: a name without wildcards
// is looked up through links, while the walk below a wildcard's folders enters none, so there a link
// to a folder is no folder.
std::optional<ScanWarning> firstMissingFolder(const std::string& prefix, const std::vector<std::string>& relative,
                                              size_t count, bool followLinks)
{
    std::string path = prefix;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            path += '/';
        path += relative[i];
        struct stat st;
        if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
            return ScanWarning{path, errno};
        if (!S_ISDIR(st.st_mode))
            return ScanWarning{path, EINVAL};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ScanWarning> missingFixedFolder(const DiskName& name, bool followLinks)
{
    return firstMissingFolder(name.prefix, name.pattern.fixed, name.pattern.fixed.size(), followLinks);
}

int SourceScanner::status(const std::string& path, struct stat& st) const
{
    return followLinks_ ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
}

// What applies below one prefix folder: the names that select, and the names that leave out.
struct SourceScanner::Scope {
    std::string prefix;
    std::vector<const NamePattern*> selecting;
    std::vector<const NamePattern*> excluding;
    std::set<std::string> found;  // relative paths taken already

    std::string diskPath(const std::vector<std::string>& relative) const { return prefix + joined(relative); }
    bool excluded(const std::vector<std::string>& relative, bool isDir) const
    {
        const auto parts = views(relative);
        return std::any_of(excluding.begin(), excluding.end(),
                           [&](const NamePattern* p) { return p->matches(parts, isDir); });
    }
};

bool SourceItem::isDir() const
{
    return S_ISDIR(mode);
}

bool SourceItem::isLink() const
{
    return S_ISLNK(mode);
}

std::vector<NameItem> sourceNames(const CommandOptions& options)
{
    std::vector<NameItem> names = options.names;
    names.insert(names.end(), options.includes.begin(), options.includes.end());
    if (names.empty() && !options.selectsNothing)
        names.push_back(NameItem{"*"});
    return names;
}

// -spf: a source is stored by its path as given, "." and ".." parts included; -spf2: an absolute
// path without its leading "/", unless it has "." or ".." parts (then it is stored as without -spf2).
void applyPathMode(std::vector<SourceItem>& sources, PathMode mode)
{
    if (mode == PathMode::Relative)
        return;
    for (SourceItem& source : sources) {
        const std::string& path = source.diskPath;
        if (mode == PathMode::Absolute) {
            source.archivePath = path;
            continue;
        }
        if (path.empty() || path[0] != '/')
            continue;
        const std::string wrapped = path + "/";
        if (wrapped.find("/./") != std::string::npos || wrapped.find("/../") != std::string::npos)
            continue;
        source.archivePath = path.substr(path.find_first_not_of('/'));
    }
}

std::string ScanWarning::reason() const
{
    return error ? std::strerror(error) : "not a regular file";
}

std::vector<std::string> SourceScanner::warnings() const
{
    std::vector<std::string> texts;
    for (const ScanWarning& warning : warnings_)
        texts.push_back(warning.path + " : " + warning.reason());
    return texts;
}

SourceScanner::SourceScanner(Progress progress) : progress_(std::move(progress))
{
}

void SourceScanner::leaveOutKinds(bool folders, bool files)
{
    if (!folders && !files)
        return;
    std::erase_if(items_, [&](const SourceItem& item) { return item.isDir() ? folders : files; });
    bytes_ = 0;
    for (const SourceItem& item : items_)
        bytes_ += item.size;
}

bool SourceScanner::scan(const std::vector<NameItem>& names, const std::vector<NameItem>& excludes,
                         Recursion recursion, bool caseSensitive)
{
    std::vector<DiskName> selecting, excluding;
    for (const NameItem& name : names)
        if (!name.name.empty()) {
            selecting.push_back(splitDiskName(name, recursion, caseSensitive));
            selecting.back().pattern.foldFixed = false;
        }
    for (const NameItem& name : excludes)
        if (!name.name.empty())
            excluding.push_back(splitDiskName(name, recursion, caseSensitive));

    // The names by the folder they apply from, in the order of their first name. An excluded name
    // applies below its own prefix; one without a prefix applies below every prefix.
    std::vector<std::string> prefixes;
    std::map<std::string, std::vector<const DiskName*>> byPrefix;
    for (const DiskName& name : selecting) {
        if (!byPrefix.count(name.prefix))
            prefixes.push_back(name.prefix);
        byPrefix[name.prefix].push_back(&name);
    }
    for (const std::string& prefix : prefixes) {
        std::vector<const NamePattern*> leftOut;
        for (const DiskName& name : excluding)
            if (name.prefix == prefix || name.prefix.empty())
                leftOut.push_back(&name.pattern);
        if (!scanPrefix(prefix, byPrefix[prefix], leftOut))
            return false;
    }
    return true;
}

bool SourceScanner::scanPrefix(const std::string& prefix, const std::vector<const DiskName*>& names,
                               const std::vector<const NamePattern*>& excludes)
{
    Scope scope;
    scope.prefix = prefix;
    scope.excluding = excludes;
    std::set<std::string> looked;  // direct names taken once already
    for (const DiskName* name : names) {
        if (!isDirect(*name)) {
            // A name whose folder is not there is a warning, not a name that finds nothing.
            if (std::optional<ScanWarning> missing = missingFixedFolder(*name, followLinks_)) {
                warnings_.push_back(std::move(*missing));
                continue;
            }
            scope.selecting.push_back(&name->pattern);
            continue;
        }
        // Looked up: a name that is not there is a warning.
        std::vector<std::string> relative = name->pattern.fixed;
        relative.insert(relative.end(), name->pattern.parts.begin(), name->pattern.parts.end());
        const std::string diskPath = scope.diskPath(relative);
        struct stat st;
        if (status(diskPath, st) != 0) {
            warnMissing(scope, relative, errno);
            continue;
        }
        // A name that ends with "/" names a folder.
        if (!name->pattern.forFile && !S_ISDIR(st.st_mode)) {
            warn(diskPath, EINVAL);
            continue;
        }
        // A name for files only that names a folder.
        if (!name->pattern.forDir && S_ISDIR(st.st_mode)) {
            warn(diskPath, EINVAL);
            continue;
        }
        if (scope.excluded(relative, S_ISDIR(st.st_mode)))
            continue;
        const bool again = !looked.insert(joined(relative)).second;
        if (!take(scope, relative, st, again))
            return false;
    }
    if (scope.selecting.empty())
        return true;
    std::vector<std::string> relative;
    return walk(scope, prefix.empty() ? std::string(".") : prefix, relative, false);
}

// A name looked up and not found is told by the first of its folders that is missing or no folder.
void SourceScanner::warnMissing(const Scope& scope, const std::vector<std::string>& relative, int error)
{
    if (error == ENOENT || error == ENOTDIR)
        if (std::optional<ScanWarning> missing =
                firstMissingFolder(scope.prefix, relative, relative.empty() ? 0 : relative.size() - 1, true))
            return warnings_.push_back(std::move(*missing));
    warn(scope.diskPath(relative), error);
}

// Goes through a folder: what a name selects is taken with everything below it, and a folder below
// which a name may select something is entered. `whole`: everything here is selected already.
bool SourceScanner::walk(Scope& scope, const std::string& folder, std::vector<std::string>& relative,
                         bool whole)
{
    // Through links, a folder already being walked (one that a link leads back up to) is not entered
    // again.
    std::optional<std::pair<dev_t, ino_t>> walking;
    if (followLinks_) {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0) {
            walking.emplace(st.st_dev, st.st_ino);
            if (!walking_.insert(*walking).second)
                return true;
        }
    }
    struct Leave {
        std::set<std::pair<dev_t, ino_t>>& set;
        const std::optional<std::pair<dev_t, ino_t>>& key;
        ~Leave()
        {
            if (key)
                set.erase(*key);
        }
    } leave{walking_, walking};
    std::vector<std::string> entries;
    int err = 0;
    if (!listFolder(folder, entries, err)) {
        // A folder is told as one, by its path and a "/".
        warn(folder.ends_with('/') ? folder : folder + "/", err);
        return true;
    }
    for (const std::string& entry : entries) {
        relative.push_back(entry);
        const std::string diskPath = scope.diskPath(relative);
        struct stat st;
        bool ok = true;
        if (status(diskPath, st) != 0) {
            warn(diskPath, errno);
        } else if (!scope.excluded(relative, S_ISDIR(st.st_mode))) {
            const auto parts = views(relative);
            const bool isDir = S_ISDIR(st.st_mode);
            const bool selected = whole || std::any_of(scope.selecting.begin(), scope.selecting.end(),
                                                       [&](const NamePattern* p) { return p->matches(parts, isDir); });
            if (selected)
                ok = take(scope, relative, st, false);
            else if (isDir && std::any_of(scope.selecting.begin(), scope.selecting.end(),
                                          [&](const NamePattern* p) { return p->mayMatchBelow(parts); }))
                ok = walk(scope, diskPath, relative, false);
        }
        relative.pop_back();
        if (!ok)
            return false;
    }
    return true;
}

// Takes one item (once, unless `again`: a name given twice) and, for a folder, everything below it.
bool SourceScanner::take(Scope& scope, const std::vector<std::string>& relative, const struct stat& st, bool again)
{
    const std::string archivePath = joined(relative);
    if (!scope.found.insert(archivePath).second && !again)
        return true;
    const std::string diskPath = scope.diskPath(relative);
    SourceItem item;
    item.diskPath = diskPath;
    item.archivePath = archivePath;
    item.mode = st.st_mode;
    item.mtime = st.st_mtim;
    item.atime = st.st_atim;
    item.ctime = st.st_ctim;
    item.device = st.st_dev;
    item.inode = st.st_ino;
    item.links = st.st_nlink;
    item.owner = st.st_uid;
    item.group = st.st_gid;
    if (S_ISLNK(st.st_mode)) {
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(diskPath.c_str(), target.data(), target.size());
        if (n < 0) {
            warn(diskPath, errno);
            return true;
        }
        target.resize(static_cast<size_t>(n));
        item.size = target.size();
        item.linkTarget = std::move(target);
    } else if (S_ISREG(st.st_mode)) {
        item.size = static_cast<uint64_t>(st.st_size);
    } else if (!S_ISDIR(st.st_mode)) {
        // Devices, pipes and sockets have no content to store.
        warn(diskPath, 0);
        return true;
    }
    bytes_ += item.size;
    items_.push_back(std::move(item));
    if (progress_ && !progress_(bytes_))
        return false;
    if (!S_ISDIR(st.st_mode))
        return true;
    std::vector<std::string> below = relative;
    return walk(scope, diskPath, below, true);
}

}  // namespace brambole::engine
