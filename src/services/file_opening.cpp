#include "services/file_opening.h"

#include "platform/file_opener.h"
#include "services/standard_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A file is told by the name the user knows it by: an entry of an archive is opened from the program's
// own copy in its scratch or cache folder (a viewing copy, or the one handed out to another program), whose path
// is no name of the user's; a file of the user's by its path.
void openNamed(const QString& strFilePath)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString scratch = globalGetTemporaryPath();
    const bool ownCopy = (!cache.isEmpty() && strFilePath.startsWith(QDir::cleanPath(cache) + u'/')) ||
                         (!scratch.isEmpty() && strFilePath.startsWith(scratch));
    platform::fileOpener().openFile(strFilePath, ownCopy ? QFileInfo(strFilePath).fileName() : QString());
}

}  // namespace

void globalOpenLocalFile(const QString& strFilePath)
{
    openNamed(strFilePath);
}

void globalOpenWithPreviewApp(const QString& strFilePath)
{
    // This desktop has no one image and PDF viewer to name; its association picks the viewer.
    openNamed(strFilePath);
}

void globalConvertToURL(const QStringList& sPaths, QList<QUrl>& sUrls)
{
    sUrls.clear();
    for (const QString& path : sPaths) {
        if (!path.isEmpty())
            sUrls.append(QUrl::fromLocalFile(path));
    }
}
