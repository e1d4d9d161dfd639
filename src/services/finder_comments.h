#pragma once

// A file's comment, as the comment editor and the file rows show it. Comments are kept by the
// platform's comment store and read and written synchronously: a change returns whether the
// comment is really stored.

#include <QString>
#include <QUrl>

#include <optional>

// The comment of the item at a file URL; nothing for another kind of URL, or when it has none.
std::optional<QString> finderComment(const QUrl& url);

// Sets the comment of the item at a file URL at once (an empty text clears it). A URL that is
// not a file URL, or no value, changes nothing and gives false; a refusal is printed.
bool setFinderComment(const QUrl& url, const std::optional<QString>& comment);

// The comment editor's change: sets the comment of the item at the path. True only when the
// comment is stored; false (printed) when the item is missing or its file system keeps no comments.
bool executeUpdateCommentScript(const QString& strFilePath, const QString& strComment);

// The comment of the item at the path, or an empty text.
QString globalGetFinderComment(const QString& strFilePath);
