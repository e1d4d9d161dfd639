#include "services/file_opening.h"

#include "platform/file_opener.h"

void globalOpenLocalFile(const QString& strFilePath)
{
    platform::fileOpener().openFile(strFilePath);
}

void globalOpenWithPreviewApp(const QString& strFilePath)
{
    // This desktop has no one image and PDF viewer to name; its association picks the viewer.
    platform::fileOpener().openFile(strFilePath);
}

void globalConvertToURL(const QStringList& sPaths, QList<QUrl>& sUrls)
{
    sUrls.clear();
    for (const QString& path : sPaths) {
        if (!path.isEmpty())
            sUrls.append(QUrl::fromLocalFile(path));
    }
}
