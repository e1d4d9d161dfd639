#include "platform/access_query.h"

#include "platform/replaceable.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

class KernelAccessQuery final : public AccessQuery {
public:
    bool allows(const QString& path, int rights) override
    {
        if (path.isEmpty())
            return false;
        // AT_EACCESS: the effective ids decide, as they do for the open() that follows.
        const QByteArray native = QFile::encodeName(path);
        return ::faccessat(AT_FDCWD, native.constData(), rights & (R_OK | W_OK | X_OK), AT_EACCESS) == 0;
    }

    bool refusesReading(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        // The open itself, not access(): the access check can say otherwise (a sandbox that answers it
        // "not permitted" for every path, a C library that judges by the mode bits alone where the
        // kernel lacks the check) while the open, which the reader makes next, goes through.
        // Non-blocking, so that a FIFO put in the file's place is not waited on.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return false;
        }
        return errno == EACCES || errno == EPERM;
    }
};

KernelAccessQuery g_kernelQuery;
Replaceable<AccessQuery> g_query{g_kernelQuery};

}  // namespace

bool AccessQuery::refusesReading(const QString& path)
{
    return QFileInfo::exists(path) && !allows(path, MayRead);
}

AccessQuery& accessQuery()
{
    return g_query.get();
}

void setAccessQuery(AccessQuery* replacement)
{
    g_query.replace(replacement);
}

}  // namespace platform
