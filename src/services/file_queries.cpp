#include "services/file_queries.h"

#include <QFile>

#include <sys/stat.h>

bool globalIsLocalFilePath(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}
