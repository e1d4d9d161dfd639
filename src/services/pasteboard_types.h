#pragma once

// Pasteboard types and small conversions shared by the panes.
//
// Drag and drop and the clipboard carry file lists and file URLs as "text/uri-list" on this desktop (the
// one type file managers read and write), so both named types are that MIME type: a pane registered for
// either accepts what any file manager drops.

#include <QDateTime>
#include <QString>
#include <QUrl>

namespace PasteboardType {
// The type under which a list of file paths travels.
const QString& filenamesNewType();
// The type of a file URL.
const QString& safeFileURL();
}  // namespace PasteboardType

// Whole seconds between 1970-01-01 00:00:00 UTC and the moment, cut toward zero (-1.9 s gives -1).
qint64 secondStamp(double secondsSince1970);
qint64 secondStamp(const QDateTime& date);
// Milliseconds since then, rounded to the nearest, halves away from zero (1.5 ms gives 2, -1.5 ms -2).
qint64 millisecondStamp(double secondsSince1970);
qint64 millisecondStamp(const QDateTime& date);

// The MIME type of the URL's file-name extension (the text after the last dot of its last path
// component); "application/octet-stream" without an extension or for one the database does not know.
QString mimeType(const QUrl& url);
