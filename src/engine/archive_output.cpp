/*
 * Writes one archive as temporary files beside its destination and gives them their real names
 * only on commit. create makes any missing folders and the first temporary file. write, seek and
 * setSize treat the volumes as one byte range, creating each volume on first use. commit closes
 * everything and renames without replacing. discard, or the destructor of an uncommitted output,
 * unlinks the temporary files and removes the folders this output made. At most 32 volumes are
 * kept open; the others are reopened by their temporary path.
 */
#include "engine/archive_output.h"

#include "engine/console.h"
#include "engine/path_parts.h"
#include "posix/no_replace_rename.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brambole::engine {
namespace {

// Volumes kept open at once; the rest are reopened by name when the writer seeks back to them.
constexpr size_t kMaxOpenVolumes = 32;

// Whatever follows the last slash, or the whole path when there is none: "a/b.zip" gives "b.zip".
std::string nameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The candidate is "folder/.<name>.<8 characters>.part", so the name is cut to 200 bytes, leaving
// room for the 15 added bytes.
UniqueFd createTempBeside(const std::string& path, std::string& tempPath)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string folder = folderOf(path);
    std::string name = nameOf(path);
    if (name.size() > 200)
        name.resize(200);
    // Only a name collision (EEXIST) leads to another try. Any other failure of open or getrandom
    // returns an empty descriptor at once, with errno as that call left it. After 100 collisions
    // errno is set to EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[8];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return UniqueFd();
        std::string suffix;
        for (unsigned char c : random)
            suffix += kAlphabet[c % (sizeof kAlphabet - 1)];
        std::string candidate = folder + "/." + name + "." + suffix + ".part";
        // O_EXCL makes the open fail when anything already has that name, so an existing file is
        // never reused.
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            tempPath = std::move(candidate);
            return UniqueFd(fd);
        }
        if (errno != EEXIST)
            return UniqueFd();
    }
    errno = EEXIST;
    return UniqueFd();
}

bool renameNoReplace(const std::string& from, const std::string& to)
{
    return posix::renameNoReplace(from.c_str(), to.c_str()) == 0;
}

ArchiveOutput::ArchiveOutput(std::string finalPath, uint64_t volumeSize)
    : finalPath_(std::move(finalPath)), folder_(folderOf(finalPath_)), volumeSize_(volumeSize)
{
}

ArchiveOutput::~ArchiveOutput()
{
    if (!committed_)
        discard();
}

std::string ArchiveOutput::volumeName(const std::string& base, size_t index)
{
    char number[32];
    // The index counts from 0 and the suffix from 1, with at least three digits: index 0 gives
    // ".001" and index 999 gives ".1000".
    std::snprintf(number, sizeof number, ".%03zu", index + 1);
    return base + number;
}

std::vector<std::string> ArchiveOutput::finalNames() const
{
    if (volumeSize_ == 0)
        return {finalPath_};
    std::vector<std::string> names;
    // With volumes there is always at least "name.001", even before any volume exists.
    for (size_t i = 0; i < std::max<size_t>(volumes_.size(), 1); ++i)
        names.push_back(volumeName(finalPath_, i));
    return names;
}

uint64_t ArchiveOutput::capacity() const
{
    // A single file has no limit, so in write the room left (cap - offset) always covers the whole
    // request.
    return volumeSize_ == 0 ? UINT64_MAX : volumeSize_;
}

bool ArchiveOutput::create(std::string& error)
{
    makeMissingFolders();
    return ensureVolume(0, error);
}

// A folder that cannot be made is not told here: creating the archive in it then fails with the
// reason the system gives for the file, as the reference command tells it.
void ArchiveOutput::makeMissingFolders()
{
    std::string prefix;
    const std::vector<std::string_view> parts = splitPathParts(folder_);
    // Folders are made from the outermost inward. Only a folder whose mkdir succeeded here is
    // recorded, so discard never removes one that was already there. The first failure other than
    // EEXIST stops the walk.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            prefix += '/';
        prefix += parts[i];
        if (parts[i].empty() || parts[i] == "." || parts[i] == "..")
            continue;
        if (::mkdir(prefix.c_str(), 0777) == 0)
            madeFolders_.push_back(prefix);
        else if (errno != EEXIST)
            return;
    }
}

bool ArchiveOutput::ensureVolume(size_t index, std::string& error)
{
    // Volumes are created in order up to `index`, so a seek past several unwritten volumes still
    // leaves no gap in volumes_.
    while (volumes_.size() <= index) {
        const std::string real = volumeSize_ == 0 ? finalPath_ : volumeName(finalPath_, volumes_.size());
        Volume volume;
        volume.fd = createTempBeside(real, volume.tempPath);
        if (!volume.fd) {
            const int err = errno;
            error = "cannot open file\n" + real + "\n" + systemErrorText(err);
            // errno is saved before the text is built and restored afterwards, so the caller sees
            // the errno of the failed create, as the header promises.
            errno = err;
            return false;
        }
        volumes_.push_back(std::move(volume));
        ++openCount_;
    }
    return true;
}

int ArchiveOutput::volumeFd(size_t index, std::string& error)
{
    if (!ensureVolume(index, error))
        return -1;
    Volume& volume = volumes_[index];
    if (!volume.fd) {
        // At the limit, every other open volume is closed, not just one; each is reopened later by
        // its temporary path when it is needed again.
        if (openCount_ >= kMaxOpenVolumes) {
            for (size_t i = 0; i < volumes_.size(); ++i)
                if (i != index && volumes_[i].fd) {
                    volumes_[i].fd.reset();
                    --openCount_;
                }
        }
        int fd = ::open(volume.tempPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = "Can not reopen " + volume.tempPath + ": " + std::strerror(errno);
            return -1;
        }
        volume.fd.reset(fd);
        ++openCount_;
    }
    return volume.fd.get();
}

bool ArchiveOutput::write(const void* data, size_t size, std::string& error)
{
    const char* p = static_cast<const char*>(data);
    const uint64_t cap = capacity();
    // Example: volume size 100, position 250, 80 bytes. The first pass writes 50 bytes at offset
    // 50 of volume 2 (name.003). The second pass writes the remaining 30 at offset 0 of volume 3.
    // A short pwrite just loops with what is left, and EINTR retries the same chunk.
    while (size > 0) {
        const size_t index = volumeSize_ == 0 ? 0 : static_cast<size_t>(position_ / cap);
        const uint64_t offset = volumeSize_ == 0 ? position_ : position_ % cap;
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, cap - offset));
        const int fd = volumeFd(index, error);
        if (fd < 0)
            return false;
        ssize_t n = ::pwrite(fd, p, chunk, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = std::string("Can not write the archive: ") + std::strerror(errno);
            return false;
        }
        Volume& volume = volumes_[index];
        // The size only grows, so rewriting earlier bytes (a header after the seek back) never
        // shrinks a volume.
        volume.size = std::max<uint64_t>(volume.size, offset + static_cast<uint64_t>(n));
        p += n;
        size -= static_cast<size_t>(n);
        position_ += static_cast<uint64_t>(n);
        size_ = std::max(size_, position_);
    }
    return true;
}

bool ArchiveOutput::seek(int64_t offset, uint32_t origin, uint64_t& newPosition)
{
    int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(position_); break;
    case 2: base = static_cast<int64_t>(size_); break;
    default: return false;
    }
    // Only the position changes; no file is touched. A position past the end is allowed, and the
    // next write there creates any volumes between.
    if ((offset < 0 && base + offset < 0))
        return false;
    position_ = static_cast<uint64_t>(base + offset);
    newPosition = position_;
    return true;
}

bool ArchiveOutput::setSize(uint64_t size, std::string& error)
{
    const uint64_t cap = capacity();
    if (volumeSize_ == 0) {
        std::string ignored;
        int fd = volumeFd(0, ignored);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            error = std::string("Can not set the archive size: ") + std::strerror(errno);
            return false;
        }
        volumes_[0].size = size;
        size_ = size;
        return true;
    }
    // Volumes wholly past the new end are removed; the last one kept is cut or extended.
    size_t needed = size == 0 ? 1 : static_cast<size_t>((size + cap - 1) / cap);
    while (volumes_.size() > needed) {
        Volume& last = volumes_.back();
        if (last.fd) {
            last.fd.reset();
            --openCount_;
        }
        ::unlink(last.tempPath.c_str());
        volumes_.pop_back();
    }
    for (size_t i = 0; i < needed; ++i) {
        const uint64_t want = (i + 1 < needed || size % cap == 0) ? (size == 0 ? 0 : cap) : size % cap;
        if (i < volumes_.size() && volumes_[i].size == want)
            continue;
        const int fd = volumeFd(i, error);
        if (fd < 0)
            return false;
        if (::ftruncate(fd, static_cast<off_t>(want)) != 0) {
            error = std::string("Can not set the archive size: ") + std::strerror(errno);
            return false;
        }
        volumes_[i].size = want;
    }
    size_ = size;
    return true;
}

bool ArchiveOutput::commit(bool replaceExisting, std::string& error)
{
    if (volumes_.empty() && !ensureVolume(0, error))
        return false;
    // An update removes the old archive once the new one has its name, so the new one must be on
    // disk first. A new archive replaces nothing: a crash loses only the archive being made, and the
    // reference command does not wait for the disk either.
    struct stat existing;
    const bool syncFirst = replaceExisting && volumeSize_ == 0 && ::lstat(finalPath_.c_str(), &existing) == 0;
    for (Volume& volume : volumes_) {
        if (!volume.fd)
            continue;
        // EINVAL from fsync is taken as success, since it marks a file that cannot be synced.
        // EINTR from close still counts as closed, because the descriptor is released either way.
        const bool synced = !syncFirst || ::fsync(volume.fd.get()) == 0 || errno == EINVAL;
        const bool closed = ::close(volume.fd.release()) == 0 || errno == EINTR;
        if (!synced || !closed) {
            error = std::string("Can not write the archive: ") + std::strerror(errno);
            return false;
        }
    }
    openCount_ = 0;
    const std::vector<std::string> names = finalNames();

    if (replaceExisting && volumeSize_ == 0) {
        struct stat st;
        if (::lstat(finalPath_.c_str(), &st) == 0) {
            // Move the old archive aside under a fresh name, put the new one in place, then drop
            // the old one; a failure in between puts the old one back.
            std::string aside;
            // The temporary file is used only to find a name not in use; it is closed and unlinked
            // so that the old archive can be renamed to it.
            UniqueFd placeholder = createTempBeside(finalPath_, aside);
            if (!placeholder) {
                error = "Can not update " + finalPath_ + ": " + std::strerror(errno);
                return false;
            }
            placeholder.reset();
            ::unlink(aside.c_str());
            // The updated archive keeps the old one's permissions.
            ::chmod(volumes_[0].tempPath.c_str(), st.st_mode & 0777);
            if (!renameNoReplace(finalPath_, aside)) {
                error = "Can not update " + finalPath_ + ": " + std::strerror(errno);
                return false;
            }
            // If the rename fails, committed_ stays false, so the destructor still unlinks the new
            // temporary file once the old archive is back.
            if (!renameNoReplace(volumes_[0].tempPath, finalPath_)) {
                error = "Can not update " + finalPath_ + ": " + std::strerror(errno);
                renameNoReplace(aside, finalPath_);
                return false;
            }
            ::unlink(aside.c_str());
            committed_ = true;
            volumes_.clear();
            return true;
        }
    }

    for (size_t i = 0; i < volumes_.size(); ++i) {
        // Because renameNoReplace never replaces, EEXIST here means a file of this name was
        // already there.
        if (!renameNoReplace(volumes_[i].tempPath, names[i])) {
            const int err = errno;
            error = (err == EEXIST ? "The file already exists: " : "Can not create ") + names[i];
            if (err != EEXIST)
                error += std::string(": ") + std::strerror(err);
            // Undo the names already given, so that a failed command leaves no volume behind.
            for (size_t j = 0; j < i; ++j)
                ::unlink(names[j].c_str());
            // The volumes already renamed are dropped from the list, since their temporary names
            // no longer exist. Then discard unlinks the rest and removes the made folders, and
            // committed_ keeps the destructor from discarding a second time.
            volumes_.erase(volumes_.begin(), volumes_.begin() + static_cast<std::ptrdiff_t>(i));
            discard();
            committed_ = true;
            return false;
        }
    }
    committed_ = true;
    volumes_.clear();
    return true;
}

bool ArchiveOutput::makeOwnerExecutable(std::string& error)
{
    struct stat st;
    const int fd = volumeFd(0, error);
    if (fd < 0)
        return false;
    // The mode is set on the open temporary file and carries over through the rename. The special
    // bits (07777) are kept, and only the owner's rwx is added.
    if (::fstat(fd, &st) != 0 || ::fchmod(fd, (st.st_mode & 07777) | S_IRWXU) != 0) {
        error = std::string("Can not make the archive executable: ") + std::strerror(errno);
        return false;
    }
    return true;
}

void ArchiveOutput::discard()
{
    for (Volume& volume : volumes_) {
        volume.fd.reset();
        ::unlink(volume.tempPath.c_str());
    }
    // Clearing the list along with the count keeps a later write or ensureVolume from reusing
    // paths that were unlinked.
    volumes_.clear();
    openCount_ = 0;
    // The folders this archive made go with it, deepest first; one that holds something by now is
    // someone else's and stays.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
        ::rmdir(folder->c_str());
    madeFolders_.clear();
}

}  // namespace brambole::engine
