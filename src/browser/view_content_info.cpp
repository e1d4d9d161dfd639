#include "browser/view_content_info.h"

#include "browser/archive_backend.h"
#include "services/file_removal.h"
#include "services/standard_folders.h"

namespace {

QString scratchFolder(const char* name)
{
    const QString root = globalGetTemporaryPath();
    return root.isEmpty() ? QString() : root + QLatin1String(name);
}

}  // namespace

bool ViewContentInfo::isArchiveFile() const
{
    return !strContentPath.isEmpty() && browserArchiveBackend().isArchiveFilePackage(strContentPath);
}

void ViewContentInfo::setTempTarPath(const QString& strPath)
{
    if (strPath == strTempTarPath)
        return;
    if (!strTempTarPath.isEmpty())
        globalDeleteFileOrDirectory(strTempTarPath);
    strTempTarPath = strPath;
}

void ViewContentInfo::clearup()
{
    strRootPath.clear();
    strSubPath.clear();
    strContentPath.clear();
    strTempViewRootPath.clear();
    strTempTarPath.clear();
    iContentSources = ContentSources::unknow;
}

QString g_strTempViewPath()
{
    static const QString path = scratchFolder("TempView");
    return path;
}

QString g_strTempTarPath()
{
    static const QString path = scratchFolder("TempTar");
    return path;
}
