/*
 * Maps each compress format to its shown name, extension and engine type switch through one table
 * indexed by the enumeration's raw value. The static assertion keeps the table exactly as long as
 * the list of cases.
 */
#include "model/compress_format.h"

#include <QStringList>

namespace {

struct FormatRow {
    const char* showName;
    const char* extensionNoDot;
    const char* typeName;
};

// Indexed by raw value.
constexpr FormatRow kFormats[] = {
    {"tar", "tar", "-ttar"},   {"zip", "zip", "-tzip"},     {"7z", "7z", "-t7z"},
    // These three compress a tar of the sources; the new archive's extension names that tar.
    {"xz", "txz", "-txz"},     {"gzip", "tgz", "-tgzip"},   {"bzip2", "tbz2", "-tbzip2"},
};
static_assert(std::size(kFormats) == EnumeratableEnumType<CompressFormat>::allValues.size());

const FormatRow& row(CompressFormat format)
{
    // Relies on raw values 0 to 5 in declaration order; e.g. gzip, raw 4, reads {"gzip", "tgz",
    // "-tgzip"}.
    return kFormats[rawValue(format)];
}

}  // namespace

QString showName(CompressFormat format)
{
    return QString::fromLatin1(row(format).showName);
}

QString fileExtension(CompressFormat format)
{
    return QLatin1Char('.') + fileExtensionNoDot(format);
}

QString fileExtensionNoDot(CompressFormat format)
{
    return QString::fromLatin1(row(format).extensionNoDot);
}

QString typeName(CompressFormat format)
{
    return QString::fromLatin1(row(format).typeName);
}

bool isExtensionOfFormat(const QString& extensionNoDot, CompressFormat format)
{
    // Starts from the format's own extension; e.g. for gzip, "TAR.GZ" matches "tar.gz" ignoring
    // case, while "gz" alone matches nothing.
    QStringList names{fileExtensionNoDot(format)};
    switch (format) {
    case CompressFormat::gzip: names << QStringLiteral("tar.gz"); break;
    case CompressFormat::bzip2: names << QStringLiteral("tar.bz2") << QStringLiteral("tbz") << QStringLiteral("tar.bz"); break;
    case CompressFormat::xz: names << QStringLiteral("tar.xz"); break;
    default: break;
    }
    // An empty extension never matches, whatever the list holds.
    return !extensionNoDot.isEmpty() && names.contains(extensionNoDot, Qt::CaseInsensitive);
}
