/*
 * Decides from a path's extension, compared without case against fixed suffix lists, which archive
 * kind a file is, and from a file's first 512 bytes whether it looks like an archive at all. The
 * compressed-tar list is the tail of the archive list from ".tgz", so the order of the main list
 * decides its content.
 */
#include "operations/archive_kinds.h"

#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QFile>
#include <QFileInfo>

const QStringList& g_sArchiveSuffixes()
{
    static const QStringList list{
        ".zip", ".rar", ".7z", ".tar", ".lzma", ".dmg", ".msi", ".wim", ".iso",
        ".tgz", ".tlz", ".lz", ".txz", ".tbz2", ".tbz", ".xz", ".gz", ".bz", ".bz2", ".z",
        ".lzip", ".lzma", ".tar.gz", ".tar.xz", ".tar.bz2", ".tar.bz", ".tar.lz",
    };
    return list;
}

const QStringList& g_sTarCompressSuffixes()
{
    // The tail from ".tgz" also takes ".xz", ".gz", ".z" and the second ".lzma", so those count as
    // compressed tars too.
    static const QStringList list = g_sArchiveSuffixes().mid(g_sArchiveSuffixes().indexOf(".tgz"));
    return list;
}

const QStringList& g_sLzipSuffixes()
{
    static const QStringList list{".tar.lz", ".tlz", ".lz", ".lzip"};
    return list;
}

namespace {

bool matchesList(const QString& extension, const QStringList& list)
{
    // A path without an extension is never an archive by name.
    if (extension.isEmpty())
        return false;
    return list.contains(extension, Qt::CaseInsensitive);
}

}  // namespace

bool ZipManager::isArchiveFilePackage(const QString& strFilePath)
{
    // Paths that globalIsLocalFilePath rejects are refused before their extension is looked at.
    if (strFilePath.isEmpty() || !globalIsLocalFilePath(strFilePath))
        return false;
    return matchesList(fileExtension(strFilePath), g_sArchiveSuffixes());
}

// Compares the given extension directly with the list, so it must carry the leading dot as the
// entries do.
bool ZipManager::isArchiveFilePackageAnalyseExtension(const QString& strExtension)
{
    return matchesList(strExtension, g_sArchiveSuffixes());
}

bool ZipManager::isTarCompressFilePackage(const QString& strFilePath)
{
    return matchesList(fileExtension(strFilePath), g_sTarCompressSuffixes());
}

bool ZipManager::isTarFilePackage(const QString& strFilePath)
{
    return fileExtension(strFilePath).compare(QLatin1String(".tar"), Qt::CaseInsensitive) == 0;
}

bool ZipManager::isLZipFilePackage(const QString& strFilePath)
{
    return matchesList(fileExtension(strFilePath), g_sLzipSuffixes());
}

bool ZipManager::isLzmaFilePackage(const QString& strFilePath)
{
    return fileExtension(strFilePath).compare(QLatin1String(".lzma"), Qt::CaseInsensitive) == 0;
}

bool hasArchiveSignature(const QString& path)
{
    // A FIFO or a device would block the read or never end it: only regular files are looked at.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 512 bytes are read; a shorter file still matches any signature that fits within what
    // it has.
    const QByteArray head = file.read(512);
    struct Signature {
        qsizetype offset;
        QByteArrayView bytes;
    };
    static const Signature kSignatures[] = {
        {0, QByteArrayView("7z\xBC\xAF\x27\x1C", 6)}, {0, QByteArrayView("PK\x03\x04", 4)},
        {0, QByteArrayView("PK\x05\x06", 4)},           {0, QByteArrayView("PK\x07\x08", 4)},
        {0, QByteArrayView("Rar!\x1A\x07", 6)},         {0, QByteArrayView("\x1F\x8B", 2)},
        {0, QByteArrayView("BZh", 3)},                   {0, QByteArrayView("\xFD" "7zXZ\x00", 6)},
        {0, QByteArrayView("LZIP", 4)},                  {0, QByteArrayView("\x28\xB5\x2F\xFD", 4)},
        {0, QByteArrayView("MSCF", 4)},                  {0, QByteArrayView("!<arch>", 7)},
        {0, QByteArrayView("07070", 5)},                 {257, QByteArrayView("ustar", 5)},
    };
    // A signature is compared at its offset only when the head reaches past its end: the tar mark
    // at 257 needs at least 262 bytes.
    for (const Signature& signature : kSignatures)
        if (head.size() >= signature.offset + signature.bytes.size()
            && QByteArrayView(head).sliced(signature.offset, signature.bytes.size()) == signature.bytes)
            return true;
    return false;
}
