#include "platform/access_query.h"

#include "platform/replaceable.h"

#include <QFile>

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
Replaceable<AccessQuery> g_query{g_kernelQuery};

}  // namespace

AccessQuery& accessQuery()
{
    return g_query.get();
}

void setAccessQuery(AccessQuery* replacement)
{
    g_query.replace(replacement);
}

}  // namespace platform
