#pragma once

// Whether a folder may be used for reading or writing, asked before an operation uses it.

#include "model/read_write_access.h"

#include <QString>

// True when the existing folder at the path allows the access. readOnly: the folder may be
// listed and entered. writeOnly and readAndWrite (the same test): it may also be written;
// when the permissions say no, a uniquely named probe file is created exclusively and removed
// again, so that a file system whose permission answer is too strict is still usable. False
// for an empty path and for anything that is not a folder. Shows and prints nothing.
bool globalCheckAccessPermission(const QString& strDirPath,
                                 ReadWriteAccess iReadWriteAccess = ReadWriteAccess::readAndWrite);

// The folder panels' answer whether an item may be chosen: false for "/" and for the system
// folders "/Applications", "/Library" and "/System" in any case mix; true for everything else,
// their contents included.
bool globalPanelShouldEnable(const QString& strPath);

// The first part of the probe file's name; a random suffix follows it.
inline constexpr char kAccessProbePrefix[] = ".BRAccessFileX01";
