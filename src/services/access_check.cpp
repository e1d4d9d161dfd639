#include "services/access_check.h"

#include "platform/access_query.h"
#include "services/file_queries.h"
#include "services/file_removal.h"
#include "services/file_system_calls.h"
#include "services/path_strings.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using platform::AccessQuery;
using namespace services;

namespace {

// Creates an empty probe under a fresh random name and removes it again. An item that already
// bears a probe-like name is never touched: EEXIST simply draws another name.
bool probeAccepted(const QString& folder)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QLatin1String(kAccessProbePrefix) + QLatin1Char('-')
                           + QString::number(QRandomGenerator::system()->generate64(), 36);
        const QString probe = pathByAppendingComponent(folder, name);
        const int fd = ::open(fs::nativePath(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        ::close(fd);
        // The answer rests on the creation; a probe that cannot be removed goes to the Trash.
        if (!globalRemoveItem(probe))
            globalMoveToTrash(probe);
        return true;
    }
    return false;
}

}  // namespace

bool globalCheckAccessPermission(const QString& strDirPath, ReadWriteAccess iReadWriteAccess)
{
    if (strDirPath.isEmpty() || !globalIsLocalDirectoryPath(strDirPath))
        return false;
    AccessQuery& query = platform::accessQuery();
    // A folder is of use for reading only when it may be listed and entered.
    if (!query.allows(strDirPath, AccessQuery::MayRead | AccessQuery::MaySearch))
        return false;
    if (iReadWriteAccess == ReadWriteAccess::readOnly)
        return true;
    if (query.allows(strDirPath, AccessQuery::MayWrite | AccessQuery::MaySearch))
        return true;
    return probeAccepted(strDirPath);
}

bool globalPanelShouldEnable(const QString& strPath)
{
    const QString path = fs::cleanPath(strPath);
    for (const char* system : {"/Applications", "/Library", "/System"}) {
        if (path.compare(QLatin1String(system), Qt::CaseInsensitive) == 0)
            return false;
    }
    return path != QLatin1String("/");
}
