#pragma once

// A file's picture from the desktop's thumbnail machinery: the shared thumbnail cache that file
// managers fill, or a thumbnailer program that the system has installed for the file's type.
//
// Thumbnailers are outside programs reading the user's file: each runs from an argument list (never
// a shell), with its output in a private folder of its own, and is stopped at a time limit. Everything
// here blocks; call it on a worker, never on the GUI thread.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

struct ThumbnailSources {
    QString strCacheRoot;               // the "thumbnails" folder of the user's cache
    QStringList sThumbnailerFolders;    // folders of "*.thumbnailer" files, most important first
    QString strScratchRoot;             // where a run's private output folder is made
    int iTimeLimitMs = 10000;           // a thumbnailer still running after this is killed
    int iSize = 256;                    // the side asked of a thumbnailer ("%s")
};

// The user's cache, $XDG_DATA_HOME and every $XDG_DATA_DIRS folder, the application's private scratch.
ThumbnailSources defaultThumbnailSources();

// The file's URI as the thumbnail cache names it: "file://" and the absolute path's bytes with
// everything but letters, digits and "-_.!~*'()/&=:@+$," percent-encoded.
QString thumbnailUri(const QString& strPath);

// The cached thumbnail of the file ("large" first, then "normal"), but only one that records this
// file's URI and its present modification time; null otherwise.
QImage cachedThumbnail(const QString& strPath, const ThumbnailSources& sources);

// One installed thumbnailer ("[Thumbnailer Entry]" of a ".thumbnailer" file).
struct ThumbnailerEntry {
    QString strFile;
    QString strTryExec;
    QString strExec;
    QStringList sMimeTypes;
};

// Every readable entry of the folders; of two files with the same name the first folder's wins.
QList<ThumbnailerEntry> installedThumbnailers(const QStringList& folders);

// The program and its arguments for an Exec line: words split as a desktop entry splits them (double
// quotes group, a backslash escapes in them), then "%i" the input path, "%u" its URI, "%o" the output
// file, "%s" the size and "%%" a percent sign replaced inside each word. Nothing of a path is ever
// split or interpreted. Empty when the line names no program or its program word holds a field code.
QStringList thumbnailerCommand(const QString& strExec, const QString& strInputPath, const QString& strOutputPath,
                               int iSize);

// The installed thumbnailers for the file's type (by content and name) whose program is present.
QList<ThumbnailerEntry> thumbnailersFor(const QString& strPath, const ThumbnailSources& sources);

enum class ThumbnailerRun {
    made,      // a thumbnailer wrote a picture
    failed,    // one or more ran and none wrote a readable picture
    timedOut,  // the last one tried was stopped at the time limit
    none,      // none is installed for the file's type (or none of their programs exists)
};

// Runs the thumbnailers for the file's type (by content and name) in turn until one makes a picture.
QImage runThumbnailers(const QString& strPath, const ThumbnailSources& sources, ThumbnailerRun* pOutcome = nullptr);

// The cache first, then the thumbnailers; null when neither gives a picture.
QImage fileThumbnail(const QString& strPath, const ThumbnailSources& sources);
