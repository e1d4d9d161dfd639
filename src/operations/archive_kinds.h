#pragma once

#include <QStringList>

// The extension lists by which archives, compressed tars and lzip files are recognised. Every entry
// starts with a dot and is lower case; the tests of `ZipManager` compare them ignoring case and stop
// at the first match.

// Everything the application opens as an archive (".lzma" appears twice; the second never decides).
const QStringList& g_sArchiveSuffixes();
// Archives that hold a tar inside a compressed stream: the archive suffixes from ".tgz" on.
const QStringList& g_sTarCompressSuffixes();
// Files that go to the lzip tool.
const QStringList& g_sLzipSuffixes();

// Whether the file begins as an archive or a compressed stream of a common format does (7z, zip,
// rar, tar, gzip, bzip2, xz, lzip, zstd, cab, ar, cpio). Tells a damaged archive from a file that
// never was one when the engine could not open either. False when the file cannot be read.
bool hasArchiveSignature(const QString& path);
