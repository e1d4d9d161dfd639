#include "model/compress_format.h"

namespace {

struct FormatRow {
    const char* showName;
    const char* extensionNoDot;
    const char* typeName;
};

// Indexed by raw value.
constexpr FormatRow kFormats[] = {
    {"tar", "tar", "-ttar"},   {"zip", "zip", "-tzip"},     {"7z", "7z", "-t7z"},
    {"xz", "txz", "-txz"},     {"gzip", "tgz", "-tgzip"},   {"bzip2", "tbz2", "-tbzip2"},
};
static_assert(std::size(kFormats) == EnumeratableEnumType<CompressFormat>::allValues.size());

const FormatRow& row(CompressFormat format)
{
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
