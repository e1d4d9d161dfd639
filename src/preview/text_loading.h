#pragma once

// Reading a text file for the preview: a bounded prefix, decoded by the first decoder that accepts it.
// Runs on a worker.

#include <QString>
#include <QStringList>

#include <atomic>

// The most of a file the text viewer shows; a longer file is cut there and says so.
inline constexpr qint64 kPreviewTextLimit = 2 * 1024 * 1024;

struct PreviewText {
    bool opened = false;  // false: the file could not be read (the viewer stays empty)
    bool cut = false;     // only the first `kPreviewTextLimit` bytes are shown
    QString text;
};

// Decoding order: strict UTF-8; then the encoding the charset detector finds for the file; then Latin-1,
// which takes any bytes. The text is shown as decoded: nothing in it is unescaped.
PreviewText loadPreviewText(const QString& strPath, qint64 limit = kPreviewTextLimit);

// The text cut into pieces for the viewer to take one at a time between events, each at most about
// `chunkChars` long and ending at a line's end where there is one. A line longer than `longestLine` is
// broken into lines of that length: one line of megabytes would be laid out as a whole, freezing the
// window, and the viewer wraps such a line anyway.
QStringList previewTextChunks(const QString& text, qsizetype chunkChars = 64 * 1024, qsizetype longestLine = 10000);

// The same decoding over bytes already read (`strPathForDetection` names the file the detector reads).
// `cut`: the bytes end where the reading stopped, so an incomplete last character is dropped.
QString decodePreviewBytes(const QByteArray& bytes, const QString& strPathForDetection, bool cut);
