#pragma once

// Pasteboard types and small conversions shared by the panes.
//
// Drag and drop carries file lists and file URLs as "text/uri-list" on this desktop: the one type every
// file manager writes when files are dragged out of it and reads when files are dropped on it (Dolphin
// and Nautilus add types of their own beside it, which name the same files). So both named types are
// that MIME type, and both travel in its form: one URL a line. A pane that reads either takes what any
// file manager drops, and a file manager takes what a pane hands out under either.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

namespace PasteboardType {
// The type under which a list of file paths travels (the panes' drags out and drops in).
const QString& filenamesNewType();
// The type of file URLs (the empty pane's drop zone).
const QString& safeFileURL();

// The URLs that the data carries under the type, in their order; empty when it carries nothing under it.
// Lines that are empty or comments ("#") are passed over.
QList<QUrl> readUrls(const QMimeData* data, const QString& type);
// The URLs in the form the two types carry them: each URL encoded, ended by CR LF.
QByteArray urlListData(const QList<QUrl>& urls);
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
