#include "services/cross_device_move.h"

#include "services/file_system_calls.h"
#include "services/renaming.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <climits>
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
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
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
    if (::lseek(a, 0, SEEK_SET) != 0 || ::lseek(b, 0, SEEK_SET) != 0)
        return false;
    char bufA[1 << 16];
    char bufB[1 << 16];
    for (;;) {
        const ssize_t na = ::read(a, bufA, sizeof bufA);
        if (na < 0)
            return false;
        ssize_t nb = 0;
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

// Copies the entry `name` of the folder srcDir to the new entry `copy` of dstDir, and checks it.
int copyEntry(int srcDir, const char* name, int dstDir, const char* copy)
{
    struct stat st;
    if (::fstatat(srcDir, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (S_ISLNK(st.st_mode)) {
        std::string target(size_t(st.st_size) + 1, '\0');
        const ssize_t n = ::readlinkat(srcDir, name, target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size())
            return n < 0 ? errno : EAGAIN;
        target.resize(size_t(n));
        if (::symlinkat(target.c_str(), dstDir, copy) != 0)
            return errno;
        ::utimensat(dstDir, copy, times, AT_SYMLINK_NOFOLLOW);
        return 0;
    }
    if (S_ISREG(st.st_mode)) {
        const fs::UniqueFd in(::openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return errno;
        const fs::UniqueFd out(::openat(dstDir, copy, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (out.get() < 0)
            return errno;
        if (const int err = copyBytes(in.get(), out.get()))
            return err;
        if (!sameBytes(in.get(), out.get()))
            return EIO;
        ::fchmod(out.get(), st.st_mode & 07777);
        ::futimens(out.get(), times);
        return ::fsync(out.get()) == 0 ? 0 : errno;
    }
    if (S_ISDIR(st.st_mode)) {
        const fs::UniqueFd in(::openat(srcDir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0)
            return errno;
        if (::mkdirat(dstDir, copy, 0700) != 0)
            return errno;
        const fs::UniqueFd out(::openat(dstDir, copy, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (out.get() < 0)
            return errno;
        std::vector<std::string> names;
        std::vector<std::string> copied;
        int err = fs::listNames(in.get(), names);
        for (const std::string& child : names) {
            if (err == 0)
                err = copyEntry(in.get(), child.c_str(), out.get(), child.c_str());
        }
        if (err == 0)
            err = fs::listNames(out.get(), copied);
        if (err == 0 && copied.size() != names.size())
            err = EIO;
        ::fchmod(out.get(), st.st_mode & 07777);
        ::futimens(out.get(), times);
        return err;
    }
    return ENOTSUP;  // devices, pipes and sockets are not moved between file systems
}

// The hidden name the copy is made under, beside the destination: ".<name>.moving-<random>". A name
// may have at most NAME_MAX bytes, so a long name is shortened (never inside a character) until the
// whole fits; the random part alone keeps it apart from the destination.
QString temporaryNameFor(const QString& name)
{
    const QString suffix = QStringLiteral(".moving-") + QString::number(QRandomGenerator::system()->generate64(), 36);
    QString kept = name;
    while (!kept.isEmpty() && fs::nativePath(QLatin1Char('.') + kept + suffix).size() > NAME_MAX)
        kept.chop(kept.size() >= 2 && kept.back().isLowSurrogate() && kept[kept.size() - 2].isHighSurrogate() ? 2 : 1);
    return QLatin1Char('.') + kept + suffix;
}

}  // namespace

int moveAcrossDevices(const QString& from, const QString& to)
{
    const QFileInfo source(fs::cleanPath(from));
    const QFileInfo target(fs::cleanPath(to));
    if (fs::entryExists(target.filePath()))
        return EEXIST;
    const fs::UniqueFd srcDir(::open(fs::nativePath(source.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const fs::UniqueFd dstDir(::open(fs::nativePath(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (srcDir.get() < 0 || dstDir.get() < 0)
        return errno;
    // A fresh hidden name beside the destination, so that a half-made copy never bears it.
    const QString temporary = target.path() + QLatin1Char('/') + temporaryNameFor(target.fileName());
    const QByteArray sourceName = fs::nativePath(source.fileName());
    const QByteArray temporaryName = fs::nativePath(QFileInfo(temporary).fileName());
    int err = copyEntry(srcDir.get(), sourceName.constData(), dstDir.get(), temporaryName.constData());
    if (err == 0)
        err = renameNoReplace(temporary, target.filePath());
    if (err != 0) {
        fs::removeItem(temporary);
        return err;
    }
    return fs::removeItem(source.filePath());
}

}  // namespace services
