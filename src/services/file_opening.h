#pragma once

// Handing local files to other applications.

#include <QList>
#include <QStringList>
#include <QUrl>

// Opens the file in the application the desktop associates with it. A failure shows nothing.
void globalOpenLocalFile(const QString& strFilePath);

// Opens an image or PDF in the desktop's viewer for it (the associated application, as above).
void globalOpenWithPreviewApp(const QString& strFilePath);

// Replaces sUrls with one file URL per non-empty path, in order.
void globalConvertToURL(const QStringList& sPaths, QList<QUrl>& sUrls);
