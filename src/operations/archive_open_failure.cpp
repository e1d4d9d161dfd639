#include "operations/archive_open_failure.h"

#include "model/strings.h"
#include "services/path_strings.h"

#include <QFileInfo>

QString archiveOpenFailureText(const QString& strArchivePath, bool bNotArchive)
{
    const QFileInfo file(strArchivePath);
    const char* key = !file.exists()  ? "msg.openArchiveMissing"
                      : file.isDir()  ? "msg.openArchiveIsFolder"
                      : bNotArchive   ? "msg.openArchiveNotArchive"
                                      : "msg.openArchiveDamaged";
    return localizedString(QString::fromLatin1(key)).arg(globalGetNameOfFilePath(strArchivePath));
}
