#include "operations/archive_open_failure.h"

#include "model/strings.h"
#include "services/file_queries.h"
#include "services/path_strings.h"

#include <QFileInfo>

QString archiveOpenFailureText(const QString& strArchivePath, bool bNotArchive, const UnreadableVolume& sVolume)
{
    const QFileInfo file(strArchivePath);
    if (file.isFile() && !sVolume.isEmpty())
        return localizedString(QStringLiteral("msg.openArchiveVolumeUnreadable"))
            .arg(globalGetNameOfFilePath(strArchivePath), globalGetNameOfFilePath(sVolume.strPath), sVolume.strReason);
    // A pipe, a socket or a device is never read as an archive, so nothing about its content is known.
    const char* key = !file.exists()                      ? "msg.openArchiveMissing"
                      : file.isDir()                      ? "msg.openArchiveIsFolder"
                      : !globalIsRegularFile(strArchivePath) ? "msg.openArchiveNotRegular"
                      : globalIsUnreadableFile(strArchivePath) ? "msg.openArchiveNoPermission"
                      : bNotArchive                       ? "msg.openArchiveNotArchive"
                                                          : "msg.openArchiveDamaged";
    return localizedString(QString::fromLatin1(key)).arg(globalGetNameOfFilePath(strArchivePath));
}
