#include "platform/access_query.h"

#include <QFile>

#include <atomic>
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
};

KernelAccessQuery g_kernelQuery;
std::atomic<AccessQuery*> g_query{nullptr};

}  // namespace

AccessQuery& accessQuery()
{
    AccessQuery* q = g_query.load();
    return q ? *q : g_kernelQuery;
}

void setAccessQuery(AccessQuery* replacement)
{
    g_query.store(replacement);
}

}  // namespace platform
