#include "engine/extract_writer.h"

#include "engine/entry_times.h"
#include "engine/extract_writer_helpers.h"
#include "engine/path_parts.h"
#include "engine/reparse_link.h"
#include "posix/creation_mask.h"
#include "posix/no_replace_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace brambole::engine {
namespace {

constexpr size_t kDirCacheLimit = 512;
// Bytes of folder paths the cache may hold, and the longest path of a folder on the way that is
// cached (the folder asked for always is).
constexpr size_t kDirCacheBytes = 16 * 1024 * 1024;
constexpr size_t kMaxCachedPath = PATH_MAX;

void applyTimes(int fd, const ExtractItem& item)
{
    if (item.hasMTime || item.hasATime)
        ::futimens(fd, storedTimes(item.hasATime, item.atime, item.hasMTime, item.mtime).data());
}

// Opens the folder `path`, making the folders it names that are missing, one at a time from the
// one before: a path of any depth can be made, where a walk by whole paths (the standard library's
// stops at a thousand missing folders) or the system's limit on a path's length would stop. The
// destination is the caller's choice and is taken as given, links included. On failure, `err` holds
// the reason the first folder that could not be made or opened gave.
UniqueFd openOrMakeFolders(const std::string& path, int& err)
{
    const int search = O_PATH | O_DIRECTORY | O_CLOEXEC;
    UniqueFd current(::open(!path.empty() && path.front() == '/' ? "/" : ".", search));
    std::vector<std::string_view> parts = splitPathParts(path);
    std::erase(parts, std::string_view());
    for (size_t i = 0; current && i < parts.size(); ++i) {
        const std::string name(parts[i]);
        // The folder itself is opened to be read; the ones on the way only to be passed through.
        const int flags = i + 1 == parts.size() ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : search;
        int next = ::openat(current.get(), name.c_str(), flags);
        if (next < 0 && errno == ENOENT) {
            if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                err = errno;
                return {};
            }
            next = ::openat(current.get(), name.c_str(), flags);
        }
        if (next < 0) {
            err = errno;
            return {};
        }
        current.reset(next);
    }
    if (!current) {
        err = errno;
        return {};
    }
    // A path of no names but the start ("/", "."): opened to be read as the others are.
    if (parts.empty())
        current.reset(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current)
        err = errno;
    return current;
}

}  // namespace

ExtractWriter::ExtractWriter(std::string destination, ExistingFiles overwrite)
    : destination_(std::move(destination)), overwrite_(overwrite), umask_(posix::processUmask())
{
}

// Permission bits only, under the user's mask as for any new file: set-user-id, set-group-id and
// sticky bits from an archive are not applied, and an archive cannot make files writable by others
// when the mask says otherwise. A folder's mode keeps the owner's read, write and search bits, also
// where a file stores it (a 7z item with data and a folder's mode word), as with the reference command.
mode_t ExtractWriter::permissionBits(uint32_t mode) const
{
    const mode_t bits = static_cast<mode_t>(mode & 0777) & ~umask_;
    return S_ISDIR(mode) ? bits | S_IRWXU : bits;
}

ExtractWriter::~ExtractWriter()
{
    if (current_.active)
        abort();
    // Stopped before finish() (a cancel): the hidden names held for hard links go.
    for (DeferredLink& link : links_)
        unpin(link);
    closeDirCache();
}

std::vector<std::string> ExtractWriter::safeComponents(std::string_view path)
{
    // Sized once: a path can hold tens of thousands of components, and every item of a deep tree
    // comes through here.
    std::vector<std::string> comps;
    comps.reserve(static_cast<size_t>(std::count(path.begin(), path.end(), '/')) + 1);
    forEachPathPart(path, [&](std::string_view comp) {
        if (!comp.empty() && comp != "." && comp != "..")
            comps.emplace_back(comp);
    });
    return comps;
}

bool ExtractWriter::open(std::string& error)
{
    int err = 0;
    root_ = openOrMakeFolders(destination_, err);
    if (!root_) {
        error = "Can not create output directory: " + destination_ + ": " + errnoText(err);
        return false;
    }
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
            // The reason stays in errno for the caller.
            const int err = errno;
            if (err == ELOOP || err == ENOTDIR) {
                // The folder in the way, then the item that was to go below it.
                const std::string item = joinComps(comps, comps.size());
                fail("Refusing to write through a link or a file: " + path + (item == path ? "" : " : " + item));
            } else {
                fail("Can not open folder " + path + ": " + errnoText(err));
            }
            errno = err;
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

ExtractWriter::Begin ExtractWriter::begin(const ExtractItem& item)
{
    if (current_.active)
        abort();
    lastError_.clear();
    // Nothing more after Quit, and no question.
    if (stopped_)
        return Begin::Stopped;
    startItem(item.index);
    std::vector<std::string> comps = safeComponents(item.path);

    if (item.isDir) {
        if (comps.empty())
            return Begin::Ok;  // the destination itself
        // A link of its name met earlier stands there in the archive's order, whatever the mode: the
        // folder fails, and the items below it with it, rather than the link being lost unseen.
        if (meetsWaitingLinkOnTheWay(comps, comps.size()))
            return Begin::Failed;
        if (openDir(comps, comps.size(), true) < 0)
            return Begin::Failed;
        // So that the user can list and remove what was extracted (a folder stored as 000 becomes
        // 0700, as with the reference command).
        folders_.note(comps, item.hasMode, permissionBits(item.mode) | S_IRWXU, item.hasMTime, item.mtime,
                      item.hasATime, item.atime);
        return Begin::Ok;
    }
    if (comps.empty()) {
        fail("Unusable item name: " + item.path);
        return Begin::Failed;
    }
    if (meetsWaitingLinkOnTheWay(comps, comps.size() - 1))
        return Begin::Failed;
    const int parent = openDir(comps, comps.size() - 1, true);
    if (parent < 0)
        return Begin::Failed;

    // The item's own path: RenameNew changes the last component to a free one.
    const std::string itemKey = joinComps(comps, comps.size());
    const std::string ownName = comps.back();
    if (const Begin met = meetWaitingLinks(parent, comps, incomingEntry(item)); met != Begin::Ok)
        return met;

    const bool link = item.isSymlink || !item.hardLinkTarget.empty();
    // A link is asked about when it is met, though it is made at the end: the question shows what
    // stands at its name then, in the archive's order, and its answer holds at the end.
    if (link && !itemAnswer_ && overwrite_ == ExistingFiles::Ask) {
        if (const std::optional<OverwriteEntry> existing =
                entryOnDisk(parent, comps.back(), joinComps(comps, comps.size()))) {
            const std::optional<ExistingFiles> answer = answerFor(*existing, incomingEntry(item));
            if (!answer)
                return Begin::Stopped;
            if (*answer == ExistingFiles::Skip)
                return Begin::Skipped;
        }
    }
    // A link takes its free name when it is met, as a file does: the items of one name are numbered in
    // the archive's order.
    if (link && overwrite_ == ExistingFiles::RenameNew &&
        entryOnDisk(parent, comps.back(), joinComps(comps, comps.size()))) {
        std::string freeName = freeNameBeside(parent, comps);
        if (freeName.empty()) {
            noteWrittenName(itemKey, ownName, {});
            fail("Can not find a free name for " + item.path);
            return Begin::Failed;
        }
        comps.back() = std::move(freeName);
    }
    if (link)
        noteWrittenName(itemKey, ownName, comps.back());

    if (!item.hardLinkTarget.empty() || (item.isSymlink && !item.symlinkTargetInData)) {
        DeferredLink deferred = deferredLink(item, std::move(comps));
        deferred.key = itemKey;
        deferred.answer = itemAnswer_;
        deferred.hard = !item.hardLinkTarget.empty();
        deferred.target = deferred.hard ? item.hardLinkTarget : item.symlinkTarget;
        if (deferred.hard)
            pinHardLinkTarget(deferred);
        deferLink(std::move(deferred));
        return Begin::Ok;
    }

    current_ = Current{};
    current_.item = item;
    current_.comps = std::move(comps);
    if (item.isSymlink) {
        current_.linkData = true;
        current_.key = itemKey;
        current_.answer = itemAnswer_;
        current_.active = true;
        return Begin::Ok;
    }

    std::string& name = current_.comps.back();
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(parent, name.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST) {
        const std::optional<ExistingFiles> mode =
            modeForExisting(parent, name, joinComps(current_.comps, current_.comps.size()), incomingEntry(item));
        if (!mode) {
            current_ = Current{};
            return Begin::Stopped;
        }
        if (mode == ExistingFiles::Skip)
            return Begin::Skipped;
        if (mode == ExistingFiles::Refuse) {
            fail("File already exists: " + item.path);
            return Begin::Failed;
        }
        if (mode == ExistingFiles::Replace) {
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
            std::string aside;
            // A free name is one no link waiting for the end takes either.
            std::string target = mode == ExistingFiles::RenameNew ? freeNameBeside(parent, current_.comps)
                                                                  : renameForExisting(parent, name, item.path, &aside);
            if (target.empty() && mode == ExistingFiles::RenameNew)
                fail("Can not find a free name for " + item.path);
            if (target.empty()) {
                noteWrittenName(itemKey, ownName, {});
                return Begin::Failed;
            }
            name = std::move(target);
            fd = ::openat(parent, name.c_str(), flags, 0666);
            if (!aside.empty()) {
                if (fd < 0) {
                    const int err = errno;
                    putBack(parent, aside, name, false);
                    errno = err;
                } else {
                    current_.parent.reset(::fcntl(parent, F_DUPFD_CLOEXEC, 0));
                    current_.asideName = std::move(aside);
                }
            }
        }
    }
    if (fd < 0) {
        fail("Can not open output file " + item.path + ": " + errnoText(errno));
        return Begin::Failed;
    }
    noteWrittenName(itemKey, ownName, name);
    // The file stands: the links of its name that waited for the end give way to it.
    dropWaitingLinks(current_.comps);
    struct stat st;
    if (::fstat(fd, &st) == 0)
        made_.insert(FileId{st.st_dev, st.st_ino});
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
    if (cur.linkData && cur.item.reparseData)
        return endReparseData(std::move(cur), complete);
    if (cur.linkData) {
        if (cur.writeFailed) {
            fail("Link target too long: " + cur.item.path);
            return false;
        }
        DeferredLink link = deferredLink(cur.item, std::move(cur.comps));
        link.key = std::move(cur.key);
        link.answer = cur.answer;
        link.target = std::move(cur.linkBuffer);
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
    applyTimes(fd, cur.item);
    if (!cur.asideName.empty() && (cur.writeFailed || !complete)) {
        cur.fd.reset();
        putBack(cur.parent.get(), cur.asideName, cur.comps.back(), true);
        return false;
    }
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

bool ExtractWriter::endReparseData(Current cur, bool complete)
{
    const std::optional<std::string> target =
        complete && !cur.writeFailed ? reparseLinkTarget(cur.linkBuffer) : std::nullopt;
    if (target) {
        DeferredLink link = deferredLink(cur.item, std::move(cur.comps));
        link.key = std::move(cur.key);
        link.answer = cur.answer;
        link.target = *target;
        deferLink(std::move(link));
        return true;
    }
    // No link: the bytes are the item's content, written as any file's (the reference command keeps
    // them too), so that an item that only bears the attribute loses nothing; the item is still told.
    ExtractItem item = std::move(cur.item);
    item.isSymlink = false;
    item.symlinkTargetInData = false;
    item.reparseData = false;
    bool written = false;
    switch (begin(item)) {
    case Begin::Ok:
        written = write(cur.linkBuffer.data(), cur.linkBuffer.size());
        written = end(complete && written) && written;
        break;
    case Begin::Skipped:
        // The user's entry of its name is kept: nothing of the item is used, as for a link skipped.
        return true;
    case Begin::Failed:
    case Begin::Stopped:
        return false;
    }
    if (written && complete && !cur.writeFailed)
        fail("Incorrect reparse stream : " + item.path);
    return false;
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
    if (!cur.asideName.empty()) {
        putBack(cur.parent.get(), cur.asideName, cur.comps.back(), true);
        return;
    }
    // The file was created by this writer (O_EXCL), so removing it touches nothing else.
    int parent = openDir(cur.comps, cur.comps.size() - 1, false);
    if (parent >= 0)
        ::unlinkat(parent, cur.comps.back().c_str(), 0);
}

void ExtractWriter::putBack(int parent, const std::string& aside, const std::string& name, bool madeNew)
{
    if (madeNew)
        ::unlinkat(parent, name.c_str(), 0);
    // Never over an entry that took the name meanwhile: the user's entry then keeps the free name.
    posix::renameNoReplaceAt(parent, aside.c_str(), parent, name.c_str());
}

void ExtractWriter::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (current_.active)
        end();
    if (!root_)
        return;
    // Stopped by the question: the links met before it are made where nothing stands, as that item and
    // those before it were written; no question is asked any more.
    const bool stoppedBefore = stopped_;
    if (stoppedBefore)
        overwrite_ = ExistingFiles::Skip;
    for (size_t index = 0; index < links_.size(); ++index) {
        if (stopped_ && !stoppedBefore)
            break;
        DeferredLink& link = links_[index];
        // A later file of its name took the place of a dropped link; one that would have been
        // refused is still told, so that a refused link never goes unseen.
        if (link.dropped) {
            LinkError error;
            if (!makeLink(link, error, false))
                finishErrors_.push_back(std::move(error));
            continue;
        }
        // Settled with the later link of its name that took its place.
        if (link.superseded)
            continue;
        settleLinkChain(index, stoppedBefore);
    }
    for (DeferredLink& link : links_)
        unpin(link);
    links_.clear();
    waitingLinks_.clear();
    if (!linksMayLeadOut_)
        for (LinkError& error : removeLinksLeadingOut())
            finishErrors_.push_back(std::move(error));
    placedLinks_.clear();
    applyLinkTimes();

    folders_.apply(root_.get());
    folders_.clear();
    closeDirCache();
}

}  // namespace brambole::engine
