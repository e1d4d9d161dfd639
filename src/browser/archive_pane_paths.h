#pragma once

// Small path helpers that the archive pane's files share.

#include "services/path_strings.h"

#include <QString>

namespace archive_pane {

inline const QString kUntitled = QStringLiteral("Untitled");

inline QString withoutTrailingSlash(QString path)
{
    removeLastPathSeparator(path);
    return path;
}

}  // namespace archive_pane
