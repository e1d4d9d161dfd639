#pragma once

#include "model/enumeratable.h"

#include <QString>
#include <QtGlobal>

// The formats a compress or package request can write. The raw value is what the settings
// store under their "format" entry, so the order never changes.
enum class CompressFormat : quint64 { tar = 0, zip = 1, _7z = 2, xz = 3, gzip = 4, bzip2 = 5 };

template <>
struct EnumeratableEnumType<CompressFormat> {
    static constexpr std::array allValues{CompressFormat::tar,  CompressFormat::zip,  CompressFormat::_7z,
                                          CompressFormat::xz,   CompressFormat::gzip, CompressFormat::bzip2};
};

// Name shown in the format menus; plain text, the same in every language.
QString showName(CompressFormat format);
// Extension, with its dot, that a new archive of the format receives (".txz" for xz: the
// single-stream formats always hold a tar).
QString fileExtension(CompressFormat format);
QString fileExtensionNoDot(CompressFormat format);
// Whether a name's extension (without its dot, any case) already names the format: the format's own
// extension, or for the tar-holding streams their long and older forms ("tar.gz" for gzip, "tar.bz2"
// and "tbz" for bzip2, "tar.xz" for xz).
bool isExtensionOfFormat(const QString& extensionNoDot, CompressFormat format);
// The engine's archive-type switch for the format, such as "-t7z".
QString typeName(CompressFormat format);
