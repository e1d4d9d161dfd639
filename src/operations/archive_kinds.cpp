#include "operations/archive_kinds.h"

#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

const QStringList& archiveSuffixes()
{
    static const QStringList list{
        ".zip", ".rar", ".7z", ".tar", ".lzma", ".dmg", ".msi", ".wim", ".iso",
        ".tgz", ".tlz", ".lz", ".txz", ".tbz2", ".tbz", ".xz", ".gz", ".bz", ".bz2", ".z",
        ".lzip", ".lzma", ".tar.gz", ".tar.xz", ".tar.bz2", ".tar.bz", ".tar.lz",
    };
    return list;
}

const QStringList& tarCompressSuffixes()
{
    static const QStringList list = archiveSuffixes().mid(archiveSuffixes().indexOf(".tgz"));
    return list;
}

const QStringList& lzipSuffixes()
{
    static const QStringList list{".tar.lz", ".tlz", ".lz", ".lzip"};
    return list;
}

namespace {

bool matchesList(const QString& extension, const QStringList& list)
{
    if (extension.isEmpty())
        return false;
    return list.contains(extension, Qt::CaseInsensitive);
}

}  // namespace

bool ZipManager::isArchiveFilePackage(const QString& strFilePath)
{
    if (strFilePath.isEmpty() || !globalIsLocalFilePath(strFilePath))
        return false;
    return matchesList(fileExtension(strFilePath), archiveSuffixes());
}

bool ZipManager::isArchiveFilePackageAnalyseExtension(const QString& strExtension)
{
    return matchesList(strExtension, archiveSuffixes());
}

bool ZipManager::isTarCompressFilePackage(const QString& strFilePath)
{
    return matchesList(fileExtension(strFilePath), tarCompressSuffixes());
}

bool ZipManager::isTarFilePackage(const QString& strFilePath)
{
    return fileExtension(strFilePath).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

bool ZipManager::isLZipFilePackage(const QString& strFilePath)
{
    return matchesList(fileExtension(strFilePath), lzipSuffixes());
}

bool ZipManager::isLzmaFilePackage(const QString& strFilePath)
{
    return fileExtension(strFilePath).compare(QLatin1String(".lzma"), Qt::CaseInsensitive) == 0;
}
