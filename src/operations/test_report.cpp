/*
 * Maps format names and extensions through one table to a single extension, then uses it to judge
 * whether a file's extension fits a tested format and to build the fitting name. Both sides pass
 * the same mapping, so aliases such as "tgz" and "gzip" meet.
 */
#include "operations/test_report.h"

#include "services/path_strings.h"

#include <QStringList>

#include <initializer_list>

namespace {

struct Row {
    std::initializer_list<const char*> names;
    const char* extension;
};

// Every name in a row maps to that row's extension, matched without regard to case; a name in no
// row falls through to a dot and the name in lower case.
const Row kRows[] = {
    {{"zip"}, ".zip"},
    {{"7z"}, ".7z"},
    {{"gzip", "tar.gz", "tgz"}, ".tgz"},
    {{"bzip2", "tar.bz2", "tbz2"}, ".tbz2"},
    {{"xz", "tar.xz", "txz"}, ".txz"},
    {{"tar"}, ".tar"},
    {{"lz", "tar.lz", "lzip", "tlz"}, ".lz"},
    {{"lzma"}, ".lzma"},
    {{"rar", "rar5"}, ".rar"},
};

// A single compressed file keeps its own short extension: notes.gz is a fine gzip file.
struct PlainStream {
    const char* extension;
    const char* format;
};
// Checked before the table, because "gz" alone maps to ".gz" while "gzip" maps to ".tgz", so the
// two would never match.
const PlainStream kPlainStreams[] = {{"gz", "gzip"}, {"bz2", "bzip2"}, {"xz", "xz"}};

}  // namespace

QString getZipArchiveTypeExtension(const QString& strArchiveType)
{
    if (strArchiveType.isEmpty())
        return {};
    for (const Row& row : kRows)
        for (const char* name : row.names)
            if (strArchiveType.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return QLatin1String(row.extension);
    return u'.' + strArchiveType.toLower();
}

bool isArchiveExtensionFitting(const QString& strFilePath, const QString& strArchiveType)
{
    const QString extension = fileExtensionNoDot(globalGetNameOfFilePath(strFilePath));
    if (extension.isEmpty())
        return false;
    for (const PlainStream& plain : kPlainStreams)
        if (extension.compare(QLatin1String(plain.extension), Qt::CaseInsensitive) == 0
            && strArchiveType.compare(QLatin1String(plain.format), Qt::CaseInsensitive) == 0)
            return true;
    // Both sides are mapped the same way: "tgz" against "gzip" gives ".tgz" twice, while "dat"
    // against "zip" gives ".dat" and ".zip".
    return getZipArchiveTypeExtension(extension) == getZipArchiveTypeExtension(strArchiveType);
}

QString archiveNameWithTypeExtension(const QString& strFileName, const QString& strTypeExtension)
{
    if (strTypeExtension.compare(QLatin1String(".lz"), Qt::CaseInsensitive) == 0
        || strTypeExtension.compare(QLatin1String(".lzma"), Qt::CaseInsensitive) == 0)
        return strFileName + strTypeExtension;
    QString stem = nameNoExtension(strFileName);
    // When nameNoExtension gives nothing, the whole name is kept, so the result is never the bare
    // extension.
    if (stem.isEmpty())
        stem = strFileName;
    return stem + strTypeExtension;
}
