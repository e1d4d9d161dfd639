/*
 * Builds an output in a temporary file made by mkostemp in the target folder and written through
 * its descriptor. commit copies the input's owner, mode and times onto it, closes it and renames
 * it into place, and discard closes and removes it. create must come before write and commit, and
 * m_fd and m_tempPath are the state these calls share.
 */
#include "lunzip/output_file.h"

#include "engine/standard_streams.h"
#include "posix/no_replace_rename.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

bool OutputFile::create(const std::string& dir)
{
    // Discarding first lets one object be created again without leaving an earlier temporary file
    // behind.
    discard();
    std::string templ = dir;
    if (templ.empty() || templ.back() != '/')
        templ += '/';
    templ += ".lunzip-XXXXXX";
    // mkostemp replaces the XXXXXX in place, so the template's buffer must be writable.
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    m_fd = fd;
    m_tempPath = std::move(templ);
    return true;
}

bool OutputFile::write(const std::uint8_t* data, std::size_t size)
{
    // A short write counts as failure.
    return brambole::engine::writeAll(m_fd, data, size) == size;
}

OutputFile::Commit OutputFile::commit(const std::string& path, const struct stat& input, bool replace,
                                      bool& attributesCopied)
{
    attributesCopied = true;
    mode_t mode = input.st_mode & 07777;
    // fchmod comes after fchown, since a change of owner may clear set-ID bits.
    if (::fchown(m_fd, input.st_uid, input.st_gid) != 0) {
        // A user cannot give a file away: keep the group if possible, and never keep the special bits
        // on a file that now belongs to someone else than the input's owner.
        mode &= ~mode_t(S_ISUID | S_ISGID | S_ISVTX);
        (void)::fchown(m_fd, uid_t(-1), input.st_gid);
    }
    if (::fchmod(m_fd, mode) != 0)
        attributesCopied = false;
    const struct timespec times[2] = {input.st_atim, input.st_mtim};
    if (::futimens(m_fd, times) != 0)
        attributesCopied = false;

    // m_fd is cleared before closing, so the discard below cannot close the descriptor a second
    // time.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        // The unlink in discard may change errno, so close's errno is saved and restored.
        discard();
        errno = err;
        return Commit::closeFailed;
    }
    const int r = replace ? ::rename(m_tempPath.c_str(), path.c_str()) : posix::renameNoReplace(m_tempPath.c_str(), path.c_str());
    if (r != 0) {
        const int err = errno;
        discard();
        errno = err;
        // Only the no-replace rename reports an existing target as Commit::exists.
        return err == EEXIST && !replace ? Commit::exists : Commit::renameFailed;
    }
    // Clearing the path keeps a later discard, or the destructor, from unlinking anything.
    m_tempPath.clear();
    return Commit::done;
}

bool OutputFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    bool removed = true;
    if (!m_tempPath.empty()) {
        // A file that is already gone counts as removed.
        removed = ::unlink(m_tempPath.c_str()) == 0 || errno == ENOENT;
        m_tempPath.clear();
    }
    return removed;
}
