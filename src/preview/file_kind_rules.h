#pragma once

// The second opinion on a file's kind, asked when its extension names no known type: well-known names
// without an extension, configuration and source suffixes that the type database does not call text,
// and Windows programs and code libraries, which are shown by their icon only.

#include "services/file_kind.h"

#include <QString>

// `text`, `library`, `exe` or `unknow`, from the name and its extension alone (no file is read).
FileType judgeFileTypeByExtension(const QString& strPath);
