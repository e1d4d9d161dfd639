// How an item meets an existing entry of its name: replaced through a hidden temporary entry
// beside it that is renamed over it once whole, settled by the rename modes, or by the answer to the
// overwrite question.

#include "engine/extract_writer.h"
#include "engine/extract_writer_helpers.h"
#include "posix/no_replace_rename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brambole::engine {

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

namespace {

bool isEmptyFolder(int parent, const std::string& name)
{
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

}  // namespace

bool ExtractWriter::replaceable(int parent, const std::string& name)
{
    // An empty folder gives way to a file, as with the reference command ("e" makes a folder of
    // one item's name and then meets a file of that name); a folder holding anything never does.
    struct stat st;
    return ::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
           isEmptyFolder(parent, name);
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
    // The two exchanged, then the old one removed: the name holds a whole entry throughout, as with
    // a rename over it, but ext4 writes a file out at once when it is renamed over another
    // (auto_da_alloc), which made replacing every file of a folder far slower than the reference
    // command's remove-then-create. An empty folder is removed the same way; one that holds
    // anything (it may have filled meanwhile) is put back.
    if (::renameat2(parent, temporary.c_str(), parent, name.c_str(), RENAME_EXCHANGE) == 0) {
        if (::unlinkat(parent, temporary.c_str(), 0) == 0 || errno != EISDIR ||
            ::unlinkat(parent, temporary.c_str(), AT_REMOVEDIR) == 0)
            return true;
        ::renameat2(parent, temporary.c_str(), parent, name.c_str(), RENAME_EXCHANGE);
        ::unlinkat(parent, temporary.c_str(), 0);
        errno = EISDIR;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        const int err = errno;
        ::unlinkat(parent, temporary.c_str(), 0);
        errno = err;
        return false;
    }
    // Without the exchange a file cannot be renamed over a folder: an empty one is removed first.
    bool renamed = ::renameat(parent, temporary.c_str(), parent, name.c_str()) == 0;
    if (!renamed && errno == EISDIR && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0)
        renamed = ::renameat(parent, temporary.c_str(), parent, name.c_str()) == 0;
    if (!renamed) {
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

std::string ExtractWriter::renameForExisting(int parent, const std::string& name, const std::string& path,
                                             std::string* movedAside)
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
    if (movedAside)
        *movedAside = freeName;
    return name;
}

std::optional<ExistingFiles> ExtractWriter::modeForExisting(int parent, const std::string& name,
                                                            const std::string& path, const OverwriteEntry& incoming)
{
    if (itemAnswer_)
        return itemAnswer_;
    if (overwrite_ != ExistingFiles::Ask)
        return overwrite_;
    std::optional<OverwriteEntry> existing = entryOnDisk(parent, name, path);
    if (!existing) {
        existing.emplace();
        existing->path = shownExistingPath(path);
    }
    return answerFor(*existing, incoming);
}

std::optional<OverwriteEntry> ExtractWriter::entryOnDisk(int parent, const std::string& name,
                                                         const std::string& path) const
{
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    OverwriteEntry existing;
    existing.path = shownExistingPath(path);
    existing.hasSize = true;
    existing.size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    existing.hasMTime = true;
    existing.mtime = st.st_mtim;
    return existing;
}

std::string ExtractWriter::shownExistingPath(const std::string& path) const
{
    // Shown as the reference command shows it: the destination as given, then the item's place.
    std::string folder = destination_;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? path : folder == "/" ? "/" + path : folder + "/" + path;
}

std::optional<ExistingFiles> ExtractWriter::answerFor(const OverwriteEntry& existing, const OverwriteEntry& incoming)
{
    if (itemAnswer_)
        return itemAnswer_;
    if (overwrite_ != ExistingFiles::Ask)
        return overwrite_;
    if (!question_)
        return ExistingFiles::Refuse;
    ExistingFiles answer = ExistingFiles::Ask;
    switch (question_->ask(existing, incoming)) {
    case OverwriteAnswer::Yes:
        answer = ExistingFiles::Replace;
        break;
    case OverwriteAnswer::No:
        answer = ExistingFiles::Skip;
        break;
    case OverwriteAnswer::YesToAll:
        answer = overwrite_ = ExistingFiles::Replace;
        break;
    case OverwriteAnswer::SkipAll:
        answer = overwrite_ = ExistingFiles::Skip;
        break;
    case OverwriteAnswer::AutoRenameAll:
        answer = overwrite_ = ExistingFiles::RenameNew;
        break;
    case OverwriteAnswer::Quit:
        stopped_ = true;
        return std::nullopt;
    }
    // The item may meet its name twice (a link waiting there, then the entry on disk), and an item begun
    // again (a RAR item the plug-in could not decode, read again by the second reader) comes back: it is
    // asked once. Another item of the same name is asked again, about what stands there then.
    itemAnswer_ = answer;
    if (itemIndex_)
        answered_[*itemIndex_] = answer;
    return answer;
}

void ExtractWriter::startItem(std::optional<uint32_t> index, std::optional<ExistingFiles> answer)
{
    itemIndex_ = index;
    itemAnswer_ = answer;
    if (!itemAnswer_ && index)
        if (auto it = answered_.find(*index); it != answered_.end())
            itemAnswer_ = it->second;
}

}  // namespace brambole::engine
