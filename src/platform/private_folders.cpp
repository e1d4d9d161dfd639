/*
 * Walks the cleaned path from the root, creating each level in turn.
 */
#include "platform/private_folders.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace platform {

bool makePrivateFolders(const QString& path, QString* errorText)
{
    QString partial;
    for (const QString& part : QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        partial += QLatin1Char('/') + part;
        // An existing level counts as done. The umask may still narrow the 0700 mode. For example,
        // "/home/u/.cache/app" tries "/home", "/home/u", and so on.
        if (::mkdir(QFile::encodeName(partial).constData(), 0700) == 0 || errno == EEXIST)
            continue;
        if (errorText)
            *errorText = QStringLiteral("Cannot create %1: %2").arg(partial, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

}  // namespace platform
