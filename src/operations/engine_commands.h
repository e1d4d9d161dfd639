#pragma once

#include <QString>
#include <QStringList>

#include "model/operation_requests.h"

// The command lines the operations hand to the engine and to the lzip tool, as lists of strings.
// Every vector has the form: program, command, switches, "--", archive, names. After "--" the engine
// and the lzip tool take every string literally, so an archive or source whose name begins with "-"
// or holds wildcard characters can never turn into a switch or a pattern.
//
// A vector is built fresh for every command: the engine masks a password argument in place.

// Whether the format is a single stream that needs a tar of the sources first (xz, gzip, bzip2).
bool isNeedPackageToTar(CompressFormat format);

// "7z" "a" type [-mx=level] "-y" ["-mcl=off" "-mcu=on"] [-vSIZEunit] [-pPASSWORD ["-mhe"]] "--" archive inputs.
// The level is left out for tar; the zip switches only for zip; "-mhe" only for 7z with encrypted names.
QStringList buildAddCommand(const CompressFileInfo& info, const QString& archivePath, const QStringList& inputs);

// The temporary tar of the single-stream formats: "7z" "a" "-ttar" "--" tar sources. Without "-r":
// with it, a source's name would also match same-named files in the folders below the current one.
QStringList buildTarStepCommand(const QString& tarPath, const QStringList& sources);

// "7z" "l" [-pPASSWORD] "--" archive, and the same with "t".
QStringList buildListCommand(const UncompressFileInfo& info);
QStringList buildTestCommand(const UncompressFileInfo& info);

// "lunzip" "-k" "-f" "-d" "-o" folder "--" archive, and "lunzip" "-t" "--" archive.
QStringList buildLunzipExtractCommand(const QString& archivePath, const QString& destinationFolder);
QStringList buildLunzipTestCommand(const QString& archivePath);

// "7z" "x" [-pPASSWORD] "-oFOLDER" "-y" "--" archive entries. Entries are literal (after "--") and
// taken at their own depth (no "-r"): 'docs/a.txt' never also selects an 'a.txt' elsewhere, and
// names like "*.txt" or "-r" are plain names. "-y": within its folder the engine replaces files of
// the same name; the extract job hands it only folders that hold none of the user's files.
QStringList buildExtractCommand(const UncompressFileInfo& info);
