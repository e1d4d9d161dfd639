#include "services/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

QString globalGetUserDownloadsPath()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!path.isEmpty())
        return path;
    return QDir::homePath() + QStringLiteral("/Downloads");
}
