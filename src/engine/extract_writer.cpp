#include "engine/extract_writer.h"

#include "engine/path_parts.h"
#include "posix/no_replace_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

namespace brambole::engine {
namespace {

// Links expanded while checking one link target, and nesting of targets inside targets.
constexpr int kLinkBudget = 40;
constexpr size_t kDirCacheLimit = 512;
// Bytes of folder paths the cache may hold, and the longest path of a folder on the way that is
// cached (the folder asked for always is).
constexpr size_t kDirCacheBytes = 16 * 1024 * 1024;
constexpr size_t kMaxCachedPath = PATH_MAX;
// A symbolic link's target, as the item's data or as a property, is shorter than this (the system's
// own limit, terminator included); anything longer is not a link target.
constexpr size_t kMaxLinkData = PATH_MAX;

std::string joinComps(const std::vector<std::string>& comps, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += '/';
        out += comps[i];
    }
    return out;
}

std::string errnoText(int err)
{
    return std::strerror(err);
}

// The process's file mode creation mask, read without changing it (umask() would change it for
// every thread for a moment).
mode_t processUmask()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    return 022;
}

void applyTimes(int fd, bool hasMTime, const timespec& mtime)
{
    if (!hasMTime)
        return;
    timespec times[2] = {{0, UTIME_OMIT}, mtime};
    ::futimens(fd, times);
}

}  // namespace

std::string autoRenamedName(const std::string& name, const std::function<bool(const std::string&)>& exists)
{
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // Bounded: a folder holding this many renamed copies is not worth another try.
    for (unsigned n = 1; n < 100000; ++n) {
        std::string candidate = stem + "_" + std::to_string(n) + extension;
        if (!exists(candidate))
            return candidate;
    }
    return {};
}

ExtractWriter::ExtractWriter(std::string destination, ExistingFiles overwrite)
    : destination_(std::move(destination)), overwrite_(overwrite), umask_(processUmask())
{
}

// Permission bits only, under the user's mask as for any new file: set-user-id, set-group-id and
// sticky bits from an archive are not applied, and an archive cannot make files writable by others
// when the mask says otherwise.
mode_t ExtractWriter::permissionBits(uint32_t mode) const
{
    return static_cast<mode_t>(mode & 0777) & ~umask_;
}

ExtractWriter::~ExtractWriter()
{
    if (current_.active)
        abort();
    closeDirCache();
}

std::vector<std::string> ExtractWriter::safeComponents(std::string_view path)
{
    std::vector<std::string> comps;
    for (std::string_view comp : splitPathParts(path))
        if (!comp.empty() && comp != "." && comp != "..")
            comps.emplace_back(comp);
    return comps;
}

bool ExtractWriter::open(std::string& error)
{
    // The destination itself is the caller's choice and is taken as given, links included.
    std::error_code ec;
    std::filesystem::create_directories(destination_, ec);
    int fd = ::open(destination_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // The reason the folder could not be made, else why the one there cannot be opened.
        const int err = ec ? ec.value() : errno;
        error = "Can not create output directory: " + destination_ + ": " + errnoText(err);
        return false;
    }
    root_.reset(fd);
    return true;
}

void ExtractWriter::closeDirCache()
{
    for (auto& [key, fd] : dirCache_)
        ::close(fd);
    dirCache_.clear();
    dirCacheBytes_ = 0;
}

void ExtractWriter::fail(std::string text)
{
    lastError_ = std::move(text);
}

// Opens the folder made of the first `count` components, one component at a time relative to the
// destination, refusing links. Returns a descriptor owned by the cache, or -1. The walk is a loop
// over one growing path, and folders on the way whose path is longer than any real path are not
// cached: a hostile archive may nest folders tens of thousands deep, and caching each of them
// would copy the path once per level.
int ExtractWriter::openDir(const std::vector<std::string>& comps, size_t count, bool create)
{
    if (count == 0)
        return root_.get();
    const std::string key = joinComps(comps, count);
    if (auto it = dirCache_.find(key); it != dirCache_.end())
        return it->second;
    // Start from the parent when it is open, else from the destination.
    size_t level = 0;
    int fd = root_.get();
    std::string path;
    if (count > 1) {
        std::string parentKey = key.substr(0, key.size() - comps[count - 1].size() - 1);
        if (auto it = dirCache_.find(parentKey); it != dirCache_.end()) {
            level = count - 1;
            fd = it->second;
            path = std::move(parentKey);
        }
    }
    UniqueFd uncached;
    for (; level < count; ++level) {
        const std::string& name = comps[level];
        const size_t parentLength = path.size();
        if (level > 0)
            path += '/';
        path += name;
        const bool last = level + 1 == count;
        const bool cacheable = last || path.size() <= kMaxCachedPath;
        if (cacheable && !last) {
            if (auto it = dirCache_.find(path); it != dirCache_.end()) {
                fd = it->second;
                uncached.reset();
                continue;
            }
        }
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int child = ::openat(fd, name.c_str(), flags);
        if (child < 0 && errno == ENOENT && create) {
            if (::mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
                fail("Can not create folder " + path + ": " + errnoText(errno));
                return -1;
            }
            child = ::openat(fd, name.c_str(), flags);
        }
        if (child < 0) {
            if (errno == ELOOP || errno == ENOTDIR)
                fail("Refusing to write through a link or a file: " + path);
            else
                fail("Can not open folder " + path + ": " + errnoText(errno));
            return -1;
        }
        if (cacheable) {
            remember(path, child, std::string_view(path).substr(0, parentLength));
            uncached.reset();
        } else {
            uncached.reset(child);
        }
        fd = child;
    }
    return fd;
}

// Puts an open folder into the cache. When the cache is full it is emptied, all but the folder's
// parent, which the walk in progress may still use; the callers use only the descriptor they got
// last, so nothing they hold is closed.
void ExtractWriter::remember(const std::string& key, int fd, std::string_view parentKey)
{
    if (dirCache_.size() >= kDirCacheLimit || dirCacheBytes_ + key.size() > kDirCacheBytes) {
        int keep = -1;
        std::string kept(parentKey);
        if (auto it = dirCache_.find(kept); it != dirCache_.end()) {
            keep = it->second;
            dirCache_.erase(it);
        }
        closeDirCache();
        if (keep >= 0) {
            dirCacheBytes_ = kept.size();
            dirCache_.emplace(std::move(kept), keep);
        }
    }
    dirCacheBytes_ += key.size();
    dirCache_.emplace(key, fd);
}

bool ExtractWriter::replaceable(int parent, const std::string& name)
{
    struct stat st;
    return ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode);
}

std::string ExtractWriter::makeUnderTemporaryName(const std::function<int(const std::string&)>& make)
{
    static std::atomic<unsigned> counter{0};
    // Hidden, and named for the program that left it should a kill stop the item half-way.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".brambole-part-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (make(name) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    errno = EEXIST;
    return {};
}

bool ExtractWriter::renameOver(int parent, const std::string& temporary, const std::string& name)
{
    if (::renameat(parent, temporary.c_str(), parent, name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(parent, temporary.c_str(), 0);
        errno = err;
        return false;
    }
    // Two names of one file (a hard link made again over itself): the rename leaves both.
    struct stat st;
    if (::fstatat(parent, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        ::unlinkat(parent, temporary.c_str(), 0);
    return true;
}

void ExtractWriter::deferLink(DeferredLink link)
{
    if (overwrite_ == ExistingFiles::Replace)
        pendingLinks_[joinComps(link.comps, link.comps.size())] = links_.size();
    links_.push_back(std::move(link));
}

void ExtractWriter::dropPendingLink(const std::vector<std::string>& comps)
{
    if (pendingLinks_.empty())
        return;
    if (auto it = pendingLinks_.find(joinComps(comps, comps.size())); it != pendingLinks_.end()) {
        links_[it->second].dropped = true;
        pendingLinks_.erase(it);
    }
}

std::string ExtractWriter::renameForExisting(int parent, const std::string& name, const std::string& path)
{
    const auto exists = [parent](const std::string& candidate) {
        struct stat st;
        return ::fstatat(parent, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
    };
    const std::string freeName = autoRenamedName(name, exists);
    if (freeName.empty()) {
        fail("Can not find a free name for " + path);
        return {};
    }
    if (overwrite_ == ExistingFiles::RenameNew)
        return freeName;
    // The existing entry moves aside; a name taken meanwhile stays untouched.
    if (posix::renameNoReplaceAt(parent, name.c_str(), parent, freeName.c_str()) != 0) {
        fail("Can not rename the existing " + path + ": " + errnoText(errno));
        return {};
    }
    return name;
}

ExtractWriter::Begin ExtractWriter::begin(const ExtractItem& item)
{
    if (current_.active)
        abort();
    lastError_.clear();
    std::vector<std::string> comps = safeComponents(item.path);

    if (overwrite_ == ExistingFiles::Replace)
        dropPendingLink(comps);

    if (item.isDir) {
        if (comps.empty())
            return Begin::Ok;  // the destination itself
        if (openDir(comps, comps.size(), true) < 0)
            return Begin::Failed;
        dirs_.push_back({std::move(comps), item.hasMode, item.mode, item.hasMTime, item.mtime});
        return Begin::Ok;
    }
    if (comps.empty()) {
        fail("Unusable item name: " + item.path);
        return Begin::Failed;
    }
    const int parent = openDir(comps, comps.size() - 1, true);
    if (parent < 0)
        return Begin::Failed;

    if (!item.hardLinkTarget.empty() || (item.isSymlink && !item.symlinkTargetInData)) {
        DeferredLink link;
        link.comps = std::move(comps);
        link.hard = !item.hardLinkTarget.empty();
        link.target = link.hard ? item.hardLinkTarget : item.symlinkTarget;
        link.hasMTime = item.hasMTime;
        link.mtime = item.mtime;
        deferLink(std::move(link));
        return Begin::Ok;
    }

    current_ = Current{};
    current_.item = item;
    current_.comps = std::move(comps);
    if (item.isSymlink) {
        current_.linkData = true;
        current_.active = true;
        return Begin::Ok;
    }

    std::string& name = current_.comps.back();
    // The item's own path: RenameNew changes `name`, the last component, to a free one.
    const std::string itemKey = joinComps(current_.comps, current_.comps.size());
    const std::string ownName = name;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        if (overwrite_ == ExistingFiles::Skip)
            return Begin::Skipped;
        if (overwrite_ == ExistingFiles::Refuse) {
            fail("File already exists: " + item.path);
            return Begin::Failed;
        }
        if (overwrite_ == ExistingFiles::Replace) {
            if (!replaceable(parent, name)) {
                fail("Can not replace " + item.path);
                return Begin::Failed;
            }
            current_.parent.reset(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
            if (current_.parent)
                current_.tempName = makeUnderTemporaryName([&](const std::string& temporary) {
                    fd = ::openat(parent, temporary.c_str(), flags, 0666);
                    return fd < 0 ? -1 : 0;
                });
        } else {
            std::string target = renameForExisting(parent, name, item.path);
            if (target.empty()) {
                noteWrittenName(itemKey, ownName, {});
                return Begin::Failed;
            }
            name = std::move(target);
            fd = ::openat(parent, name.c_str(), flags, 0666);
        }
    }
    if (fd < 0) {
        fail("Can not open output file " + item.path + ": " + errnoText(errno));
        return Begin::Failed;
    }
    noteWrittenName(itemKey, ownName, name);
    current_.fd.reset(fd);
    current_.active = true;
    return Begin::Ok;
}

bool ExtractWriter::write(const void* data, size_t size)
{
    if (!current_.active)
        return false;
    if (current_.linkData) {
        // An overlong target is no link: the rest is swallowed and end() reports the item.
        if (current_.writeFailed || current_.linkBuffer.size() + size > kMaxLinkData) {
            current_.writeFailed = true;
            return true;
        }
        current_.linkBuffer.append(static_cast<const char*>(data), size);
        return true;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(current_.fd.get(), p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            lastWriteErrno_ = errno;
            fail("Can not write " + current_.item.path + ": " + errnoText(errno));
            current_.writeFailed = true;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool ExtractWriter::end(bool complete)
{
    if (!current_.active)
        return true;
    Current cur = std::move(current_);
    current_ = Current{};
    if (cur.linkData) {
        if (cur.writeFailed) {
            fail("Link target too long: " + cur.item.path);
            return false;
        }
        DeferredLink link;
        link.comps = std::move(cur.comps);
        link.target = std::move(cur.linkBuffer);
        link.hasMTime = cur.item.hasMTime;
        link.mtime = cur.item.mtime;
        deferLink(std::move(link));
        return true;
    }
    const int fd = cur.fd.get();
    if (cur.item.hasMode) {
        ::fchmod(fd, permissionBits(cur.item.mode));
    } else if (cur.item.readOnly) {
        struct stat st;
        if (::fstat(fd, &st) == 0)
            ::fchmod(fd, st.st_mode & 0555);
    }
    applyTimes(fd, cur.item.hasMTime, cur.item.mtime);
    if (!cur.tempName.empty()) {
        cur.fd.reset();
        if (cur.writeFailed || !complete) {
            ::unlinkat(cur.parent.get(), cur.tempName.c_str(), 0);
            return false;
        }
        if (!renameOver(cur.parent.get(), cur.tempName, cur.comps.back())) {
            fail("Can not replace " + cur.item.path + ": " + errnoText(errno));
            return false;
        }
    }
    return !cur.writeFailed;
}

void ExtractWriter::abort()
{
    if (!current_.active)
        return;
    Current cur = std::move(current_);
    current_ = Current{};
    if (cur.linkData)
        return;
    cur.fd.reset();
    // A replacement in progress: the old entry stays as it was.
    if (!cur.tempName.empty()) {
        ::unlinkat(cur.parent.get(), cur.tempName.c_str(), 0);
        return;
    }
    // The file was created by this writer (O_EXCL), so removing it touches nothing else.
    int parent = openDir(cur.comps, cur.comps.size() - 1, false);
    if (parent >= 0)
        ::unlinkat(parent, cur.comps.back().c_str(), 0);
}

bool ExtractWriter::lookup(const std::vector<std::string>& comps, struct stat& st)
{
    if (comps.empty())
        return ::fstat(root_.get(), &st) == 0;
    std::string saved = lastError_;
    int parent = openDir(comps, comps.size() - 1, false);
    lastError_ = std::move(saved);
    if (parent < 0)
        return false;
    return ::fstatat(parent, comps.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Walks a link target the way the kernel would, starting in the folder `cur` (components below
// the destination), and follows links that exist inside the destination. A target is refused when
// it is absolute, climbs above the destination, climbs out of a folder that does not exist (a link
// made later could turn that folder into a link), or needs too many links.
bool ExtractWriter::resolvesInside(std::vector<std::string>& cur, std::string_view target, int& budget,
                                   int depth, std::vector<std::string>* followed)
{
    if (target.empty() || target.front() == '/' || depth > kLinkBudget)
        return false;
    for (std::string_view comp : splitPathParts(target)) {
        if (comp.empty() || comp == ".")
            continue;
        if (comp == "..") {
            struct stat st;
            if (cur.empty() || !lookup(cur, st) || !S_ISDIR(st.st_mode))
                return false;
            cur.pop_back();
            continue;
        }
        cur.emplace_back(comp);
        struct stat st;
        if (!lookup(cur, st) || !S_ISLNK(st.st_mode))
            continue;
        if (--budget < 0)
            return false;
        if (followed)
            followed->push_back(joinComps(cur, cur.size()));
        std::string inner(PATH_MAX, '\0');
        int parent = openDir(cur, cur.size() - 1, false);
        ssize_t n = parent < 0 ? -1 : ::readlinkat(parent, cur.back().c_str(), inner.data(), inner.size());
        if (n <= 0 || static_cast<size_t>(n) >= inner.size())
            return false;
        inner.resize(static_cast<size_t>(n));
        cur.pop_back();
        if (!resolvesInside(cur, inner, budget, depth + 1, followed))
            return false;
    }
    return true;
}

bool ExtractWriter::linkStaysInside(const DeferredLink& link, std::string_view target)
{
    std::vector<std::string> cur(link.comps.begin(), link.comps.end() - 1);
    int budget = kLinkBudget;
    return resolvesInside(cur, target, budget, 0);
}

bool ExtractWriter::makeLink(const DeferredLink& link, std::string& error)
{
    const std::string path = joinComps(link.comps, link.comps.size());
    const std::string& name = link.comps.back();
    int parent = openDir(link.comps, link.comps.size() - 1, true);
    if (parent < 0) {
        error = lastError_;
        return false;
    }
    if (link.hard) {
        std::vector<std::string> target = safeComponents(link.target);
        if (target.empty() || target == link.comps) {
            error = "Unusable hard link target: " + path;
            return false;
        }
        // The item this extraction wrote under another name (RenameNew), never the user's file
        // that kept the name.
        if (auto it = writtenNames_.find(joinComps(target, target.size())); it != writtenNames_.end()) {
            if (it->second.empty()) {
                error = "Hard link target is missing: " + path;
                return false;
            }
            target.back() = it->second;
        }
        const int targetFolder = openDir(target, target.size() - 1, false);
        // A copy of its own: opening the link's folder next may trim the cache.
        UniqueFd targetParent(targetFolder < 0 ? -1 : ::fcntl(targetFolder, F_DUPFD_CLOEXEC, 0));
        if (!targetParent) {
            error = "Hard link target is missing: " + path;
            return false;
        }
        // A second name of a symbolic link reads its relative target from another folder: it is
        // checked again from there.
        struct stat st;
        if (::fstatat(targetParent.get(), target.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode)) {
            std::string text(kMaxLinkData, '\0');
            const ssize_t n = ::readlinkat(targetParent.get(), target.back().c_str(), text.data(), text.size());
            if (n <= 0 || static_cast<size_t>(n) >= text.size() ||
                !linkStaysInside(link, std::string_view(text.data(), static_cast<size_t>(n)))) {
                error = "Link points outside the destination: " + path;
                return false;
            }
        }
        parent = openDir(link.comps, link.comps.size() - 1, true);
        if (parent < 0) {
            error = lastError_;
            return false;
        }
        std::string placedName = name;
        const Placed placed = placeLink(parent, placedName, path, error, [&](const std::string& at) {
            return ::linkat(targetParent.get(), target.back().c_str(), parent, at.c_str(), 0);
        });
        if (placed == Placed::Made) {
            notePlacedLink(link.comps, placedName);
            noteWrittenName(path, name, placedName);
        }
        if (placed == Placed::Failed && error.empty())
            error = "Can not create hard link " + path + ": " + errnoText(errno);
        return placed != Placed::Failed;
    }

    if (link.target.size() >= kMaxLinkData) {
        error = "Link target too long: " + path;
        return false;
    }
    // The system would read the target only up to a zero byte, not as it was checked.
    if (link.target.find('\0') != std::string::npos) {
        error = "Unusable link target: " + path;
        return false;
    }
    if (!linkStaysInside(link, link.target)) {
        error = "Link points outside the destination: " + path;
        return false;
    }
    parent = openDir(link.comps, link.comps.size() - 1, true);
    if (parent < 0) {
        error = lastError_;
        return false;
    }
    std::string placedName = name;
    const Placed placed = placeLink(parent, placedName, path, error, [&](const std::string& at) {
        return ::symlinkat(link.target.c_str(), parent, at.c_str());
    });
    if (placed == Placed::Made) {
        if (link.hasMTime) {
            timespec times[2] = {{0, UTIME_OMIT}, link.mtime};
            ::utimensat(parent, placedName.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        notePlacedLink(link.comps, placedName);
        noteWrittenName(path, name, placedName);
    }
    if (placed == Placed::Failed && error.empty())
        error = "Can not create link " + path + ": " + errnoText(errno);
    return placed != Placed::Failed;
}

ExtractWriter::Placed ExtractWriter::placeLink(int parent, std::string& name, const std::string& path,
                                               std::string& error, const std::function<int(const std::string&)>& make)
{
    // An item already there is handled as for files: left alone, refused, renamed, or removed and
    // made anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (make(name) == 0)
            return Placed::Made;
        if (errno != EEXIST || attempt > 0)
            break;
        if (overwrite_ == ExistingFiles::Skip)
            return Placed::Skipped;
        if (overwrite_ == ExistingFiles::Refuse) {
            error = "File already exists: " + path;
            return Placed::Failed;
        }
        if (overwrite_ == ExistingFiles::Replace) {
            if (!replaceable(parent, name))
                break;
            const std::string temporary = makeUnderTemporaryName(make);
            if (temporary.empty() || !renameOver(parent, temporary, name))
                break;
            return Placed::Made;
        }
        std::string target = renameForExisting(parent, name, path);
        if (target.empty()) {
            error = lastError_;
            return Placed::Failed;
        }
        name = std::move(target);
    }
    return Placed::Failed;
}

void ExtractWriter::noteWrittenName(const std::string& itemKey, const std::string& ownName,
                                    const std::string& writtenName)
{
    if (writtenName == ownName)
        writtenNames_.erase(itemKey);
    else
        writtenNames_[itemKey] = writtenName;
}

void ExtractWriter::notePlacedLink(const std::vector<std::string>& comps, const std::string& placedName)
{
    std::vector<std::string> at = comps;
    at.back() = placedName;
    placedLinks_.push_back(std::move(at));
}

// The result is that of checking every link in the order they were made, removals taking effect
// at once, and repeating that until a pass removes nothing. A check depends only on the links its
// walk followed, so a link is checked again only when one of those was removed since, in the pass
// where a full repetition would have checked it: later in this pass when it comes after the
// removed link, in the next one otherwise. Every walk thus runs once, plus once per removal of a
// link it passed through.
std::vector<std::string> ExtractWriter::removeLinksLeadingOut()
{
    std::vector<std::string> removed;
    // Placed link path -> the links whose last walk followed it and kept them.
    std::unordered_map<std::string, std::vector<size_t>> dependents;
    std::set<size_t> pass;
    std::set<size_t> nextPass;
    for (size_t i = 0; i < placedLinks_.size(); ++i)
        pass.insert(pass.end(), i);
    std::vector<bool> gone(placedLinks_.size(), false);
    std::vector<std::string> followed;
    while (!pass.empty()) {
        while (!pass.empty()) {
            const size_t index = *pass.begin();
            pass.erase(pass.begin());
            if (gone[index])
                continue;
            const std::vector<std::string>& comps = placedLinks_[index];
            std::string target(kMaxLinkData, '\0');
            int parent = openDir(comps, comps.size() - 1, false);
            const ssize_t n =
                parent < 0 ? -1 : ::readlinkat(parent, comps.back().c_str(), target.data(), target.size());
            if (n < 0) {
                // A second name of a file, or gone: nothing that can lead anywhere.
                gone[index] = true;
                continue;
            }
            target.resize(static_cast<size_t>(n));
            std::vector<std::string> folder(comps.begin(), comps.end() - 1);
            int budget = kLinkBudget;
            followed.clear();
            if (n > 0 && static_cast<size_t>(n) < kMaxLinkData &&
                resolvesInside(folder, target, budget, 0, &followed)) {
                for (const std::string& path : followed)
                    dependents[path].push_back(index);
                continue;
            }
            // The walk may have trimmed the folder cache: the folder is opened again.
            parent = openDir(comps, comps.size() - 1, false);
            if (parent >= 0)
                ::unlinkat(parent, comps.back().c_str(), 0);
            const std::string path = joinComps(comps, comps.size());
            removed.push_back("Link points outside the destination: " + path);
            gone[index] = true;
            if (auto it = dependents.find(path); it != dependents.end()) {
                for (size_t dependent : it->second)
                    if (!gone[dependent])
                        (dependent > index ? pass : nextPass).insert(dependent);
                dependents.erase(it);
            }
        }
        std::swap(pass, nextPass);
    }
    placedLinks_.clear();
    return removed;
}

void ExtractWriter::finish()
{
    if (current_.active)
        end();
    if (!root_)
        return;
    for (const DeferredLink& link : links_) {
        if (link.dropped)
            continue;
        std::string error;
        if (!makeLink(link, error))
            finishErrors_.push_back(std::move(error));
    }
    links_.clear();
    pendingLinks_.clear();
    for (std::string& error : removeLinksLeadingOut())
        finishErrors_.push_back(std::move(error));

    std::stable_sort(dirs_.begin(), dirs_.end(),
                     [](const DeferredDir& a, const DeferredDir& b) { return a.comps.size() > b.comps.size(); });
    for (const DeferredDir& dir : dirs_) {
        if (!dir.hasMode && !dir.hasMTime)
            continue;
        int fd = openDir(dir.comps, dir.comps.size(), false);
        if (fd < 0)
            continue;
        // So that the user can list and remove what was extracted (a folder stored as 000
        // becomes 0700, as with the reference command).
        if (dir.hasMode)
            ::fchmod(fd, permissionBits(dir.mode) | S_IRWXU);
        applyTimes(fd, dir.hasMTime, dir.mtime);
    }
    dirs_.clear();
    closeDirCache();
}

}  // namespace brambole::engine
