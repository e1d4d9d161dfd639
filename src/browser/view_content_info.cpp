#include "browser/view_content_info.h"

#include "browser/archive_backend.h"
#include "services/file_removal.h"
#include "services/path_strings.h"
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
    removeTempTar(strTempTarPath);
    strTempTarPath = strPath;
}

void ViewContentInfo::clearup()
{
    strRootPath.clear();
    strSubPath.clear();
    strContentPath.clear();
    strTempViewRootPath.clear();
    sWholeCopies.clear();
    strTempTarPath.clear();
    sArchiveIdentity = {};
    iContentSources = ContentSources::unknow;
}

void removeTempTar(const QString& strPath)
{
    if (strPath.isEmpty())
        return;
    forgetInnerTar(strPath);
    // Each listing unpacks its inner tar into a folder of its own under the tar scratch folder: that
    // folder goes with it. A tar anywhere else is only ever a file of ours, never its folder.
    const QString folder = globalGetParentDirectoryPath(strPath);
    const QString scratch = g_strTempTarPath();
    if (!scratch.isEmpty() && folder.startsWith(scratch + u'/') && folder.size() > scratch.size() + 1)
        globalDeleteFileOrDirectory(folder);
    else
        globalDeleteFileOrDirectory(strPath);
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
