#pragma once

// What the test action reports about a tested archive's name: whether the file's extension fits the
// format the engine found, and the name that would fit.

#include <QString>

// The extension of a format or extension name, with its dot, from one table used for both sides:
// "zip" -> ".zip", "gzip"/"tar.gz"/"tgz" -> ".tgz", "bzip2"/"tar.bz2"/"tbz2" -> ".tbz2",
// "xz"/"tar.xz"/"txz" -> ".txz", "lz"/"tar.lz"/"lzip"/"tlz" -> ".lz", "rar5" -> ".rar", ...; any
// other name in lower case after a dot; "" for "". Case is ignored.
QString getZipArchiveTypeExtension(const QString& strArchiveType);

// Whether the file's name fits the tested format: its extension (the one before a volume number)
// maps to the same extension as the format. A plain ".gz", ".bz2" or ".xz" fits its format too.
bool isArchiveExtensionFitting(const QString& strFilePath, const QString& strArchiveType);

// The name the file gets with its format's extension: for ".lz" and ".lzma" the whole name followed by
// it ("backup.tar" -> "backup.tar.lz"), else the name without its extension followed by it
// ("photo.dat" -> "photo.zip").
QString archiveNameWithTypeExtension(const QString& strFileName, const QString& strTypeExtension);
