/*
 * Copies a file, link or folder tree through directory descriptors. copyItem opens the two parent
 * folders, and below them a Copier walks with fstatat and openat, never following a link. Links
 * are copied as their text, regular files byte by byte into a file created exclusively, and
 * folders are made, filled child by child and only then given the original's mode and times. In
 * verify mode the copy is checked against the source and the first failure stops the walk;
 * otherwise failures go to onFailure when it is set, the walk goes on, and the first error is
 * returned.
 */
#include "services/item_copy.h"

#include "posix/folder_walk.h"
#include "services/file_system_calls.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace services {
namespace {

int copyBytes(int in, int out)
{
    char buffer[1 << 16];
    for (;;) {
        // A read interrupted by a signal is retried; 0 means the end of the input.
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // write may take only part of the buffer, so the rest is written until the whole block
        // read is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno != EINTR)
                return errno;
            done += w < 0 ? 0 : w;
        }
    }
}

// True when both open files hold the same bytes.
bool sameBytes(int a, int b)
{
    // Both files are read again from the start, since the copy left both offsets at the end.
    if (::lseek(a, 0, SEEK_SET) != 0 || ::lseek(b, 0, SEEK_SET) != 0)
        return false;
    char bufA[1 << 16];
    char bufB[1 << 16];
    for (;;) {
        const ssize_t na = ::read(a, bufA, sizeof bufA);
        if (na < 0)
            return false;
        ssize_t nb = 0;
        // The copy is read until it has as many bytes as this block of the original, so short
        // reads do not misalign the comparison.
        while (nb < na) {
            const ssize_t r = ::read(b, bufB + nb, size_t(na - nb));
            if (r <= 0)
                return false;
            nb += r;
        }
        if (std::memcmp(bufA, bufB, size_t(na)) != 0)
            return false;
        if (na == 0)
            return ::read(b, bufB, 1) == 0;
    }
}

// The original's permission bits and times on the open copy. Set-user-ID and set-group-ID stay only
// where the copy belongs to the same user or group: a copy made by another user (root above all) must
// not run as its maker.
void keepModeAndTimes(int fd, const struct stat& original)
{
    // 01777 keeps the permission bits and the sticky bit; the two ID bits are added back only
    // after the ownership check below.
    mode_t mode = original.st_mode & 01777;
    struct stat made;
    if (::fstat(fd, &made) == 0) {
        if ((original.st_mode & S_ISUID) && made.st_uid == original.st_uid)
            mode |= S_ISUID;
        if ((original.st_mode & S_ISGID) && made.st_gid == original.st_gid)
            mode |= S_ISGID;
    }
    ::fchmod(fd, mode);
    const timespec times[2] = {original.st_atim, original.st_mtim};
    ::futimens(fd, times);
}

class Copier {
public:
    explicit Copier(const ItemCopyOptions& options) : m_options(options) {}

    int copy(int srcDir, const char* name, int dstDir, const char* copyName, const QString& relative)
    {
        struct stat st;
        if (::fstatat(srcDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(relative, errno);
        if (S_ISLNK(st.st_mode))
            return copyLink(srcDir, name, st, dstDir, copyName, relative);
        if (S_ISREG(st.st_mode))
            return copyFile(srcDir, name, dstDir, copyName, relative);
        if (S_ISDIR(st.st_mode))
            return copyFolder(srcDir, name, dstDir, copyName, relative);
        return fail(relative, ENOTSUP);
    }

private:
    int fail(const QString& relative, int error) const
    {
        // In verify mode nothing is reported per item; the error only travels back to the caller.
        if (!m_options.verify && m_options.onFailure)
            m_options.onFailure(relative, error);
        return error;
    }

    // The link's own text, not the path it resolves to.
    int copyLink(int srcDir, const char* name, const struct stat& st, int dstDir, const char* copyName,
                 const QString& relative)
    {
        // st_size is the length of the link's text; one byte more catches a link that grew since
        // fstatat, because a full buffer gives EAGAIN.
        std::string target(size_t(st.st_size) + 1, '\0');
        const ssize_t n = ::readlinkat(srcDir, name, target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size())
            return fail(relative, n < 0 ? errno : EAGAIN);
        target.resize(size_t(n));
        if (::symlinkat(target.c_str(), dstDir, copyName) != 0)
            return fail(relative, errno);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(dstDir, copyName, times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }

    int copyFile(int srcDir, const char* name, int dstDir, const char* copyName, const QString& relative)
    {
        // Non-blocking: a pipe put in the file's place meanwhile is refused below, not waited on.
        const fs::UniqueFd in(::openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (in.get() < 0)
            return fail(relative, errno);
        struct stat st;
        if (::fstat(in.get(), &st) != 0)
            return fail(relative, errno);
        if (!S_ISREG(st.st_mode))
            return fail(relative, ENOTSUP);
        // O_EXCL refuses to write into anything already at the copy's name, and 0600 keeps the new
        // file private until keepModeAndTimes sets the original's mode.
        const fs::UniqueFd out(::openat(dstDir, copyName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0)
            return fail(relative, errno);
        int err = copyBytes(in.get(), out.get());
        if (err == 0 && m_options.verify && !sameBytes(in.get(), out.get()))
            err = EIO;
        if (err == 0)
            keepModeAndTimes(out.get(), st);
        if (err == 0 && m_options.verify && ::fsync(out.get()) != 0)
            err = errno;
        if (err != 0) {
            ::unlinkat(dstDir, copyName, 0);
            return fail(relative, err);
        }
        return 0;
    }

    int copyFolder(int srcDir, const char* name, int dstDir, const char* copyName, const QString& relative)
    {
        const fs::UniqueFd in(::openat(srcDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return fail(relative, errno);
        struct stat st;
        if (::fstat(in.get(), &st) != 0)
            return fail(relative, errno);
        // Made 0700 so the folder stays writable while its contents are added, whatever the
        // original's mode.
        if (::mkdirat(dstDir, copyName, 0700) != 0)
            return fail(relative, errno);
        const fs::UniqueFd out(::openat(dstDir, copyName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (out.get() < 0)
            return fail(relative, errno);
        std::vector<std::string> names;
        int err = posix::listNames(in.get(), names);
        if (err != 0)
            fail(relative, err);
        for (const std::string& child : names) {
            if (err != 0 && m_options.verify)
                break;
            const QString childName = QFile::decodeName(child.c_str());
            // Each child keeps its own name in the copy, and its relative path, "a/b" under "a",
            // is what its failures are reported with.
            const int childErr = copy(in.get(), child.c_str(), out.get(), child.c_str(),
                                      relative.isEmpty() ? childName : relative + QLatin1Char('/') + childName);
            // Only the first error is kept; later ones are still reported but do not replace it.
            if (err == 0)
                err = childErr;
        }
        if (err == 0 && m_options.verify) {
            std::vector<std::string> copied;
            err = posix::listNames(out.get(), copied);
            // Verification here only compares the number of entries in the copy with the
            // original's list.
            if (err == 0 && copied.size() != names.size())
                err = EIO;
        }
        // Last, so that writing the contents does not change the folder's time again.
        keepModeAndTimes(out.get(), st);
        return err;
    }

    const ItemCopyOptions& m_options;
};

}  // namespace

int copyEntryAt(int srcDir, const char* name, int dstDir, const char* copy, const ItemCopyOptions& options)
{
    return Copier(options).copy(srcDir, name, dstDir, copy, QString());
}

int copyItem(const QString& from, const QString& to, const ItemCopyOptions& options)
{
    const QFileInfo source(fs::cleanPath(from));
    const QFileInfo target(fs::cleanPath(to));
    const fs::UniqueFd srcDir(::open(fs::nativePath(source.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // When both opens fail, the source folder's error is the one returned.
    int err = srcDir.get() < 0 ? errno : 0;
    const fs::UniqueFd dstDir(::open(fs::nativePath(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (err == 0 && dstDir.get() < 0)
        err = errno;
    if (err != 0) {
        if (!options.verify && options.onFailure)
            options.onFailure(QString(), err);
        return err;
    }
    return copyEntryAt(srcDir.get(), fs::nativePath(source.fileName()).constData(), dstDir.get(),
                       fs::nativePath(target.fileName()).constData(), options);
}

}  // namespace services
