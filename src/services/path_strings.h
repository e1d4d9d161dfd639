#pragma once

#include <QString>
#include <QStringList>

#include "model/number_characters.h"

// Names and paths as plain strings.
//
// Two families live here:
// - the name rules (extensions, volume suffixes, tar pairs, display truncation). They count and cut in
//   user-perceived characters (grapheme clusters), so a cut never splits an accented letter or an emoji,
//   and a "." carrying a combining mark is not a dot. "/" is an ordinary character to them: for a whole
//   path the last dot may lie in a folder name.
// - the path rules (parent, name, first level, components, joining). They split at every "/" code unit,
//   exactly where the file system splits, never resolve "." or ".." and never collapse repeated "/".
//   At most one trailing "/" is ignored where a function says so.
//
// All functions are pure (except the four kind tests, which look at the file system), keep no state and
// may be called from any thread.

// ---- name rules -----------------------------------------------------------------------------------------

// The extension of the split rule with its dot: "a.tar.gz" -> ".tar.gz", "x.7z.001" -> ".7z",
// "x.001" -> ".001", ".bashrc" -> ".bashrc", "file." -> "". Suffix text keeps its case.
QString fileExtension(const QString& text);
// The same without the dot.
QString fileExtensionNoDot(const QString& text);
// The name of the split rule: the text without the extension, its dot and a volume number
// ("x.tar.gz.001" -> "x", ".bashrc" -> "").
QString nameNoExtension(const QString& text);

// The last suffix alone: "a.tar.gz" -> ".gz" (a trailing dot gives "."); "" without a dot.
QString lastExtension(const QString& text);
// The text after the last dot; "" without a dot or when the text ends with one.
QString lastExtensionNoDot(const QString& text);
// The text before the last dot; the whole text when it holds none.
QString nameNoLastExtension(const QString& text);
// The text before the last dot, as the split rule cuts off a volume number; "" when it holds none.
QString getNameNoLastSuffix(const QString& strText);

// globalIsOnlyNumber (model/number_characters.h): false for "", true when every character is numeric.
inline bool isOnlyNumber(const QString& text) { return globalIsOnlyNumber(text); }
// True for "", and when every character is "." or numeric (".001", "2020.01.05").
bool isNumberExtension(const QString& text);

// Kind tests of a path: its extension (ignoring case) and an existing item that is not a folder.
bool isPDFFile(const QString& path);
bool isGIFFile(const QString& path);
bool isWebPFile(const QString& path);
bool isIcnsFile(const QString& path);

// Trimming. With lineFeed, spaces, tabs and line breaks; without, spaces and tabs only.
QString removeHeadAndTailSpace(const QString& text, bool lineFeed);
// With lineFeed: trimmed as above, then every U+0020 removed; without: only every U+0020 removed.
QString removeAllSpace(const QString& text, bool lineFeed);

enum class TruncationPosition { head = 0, middle = 1, tail = 2 };

// Shortens a text longer than `limit` characters for display. head: leader + last `limit` characters;
// tail: first `limit` characters + leader; middle: exactly `limit` characters, the head side keeping the
// extra one. A limit below the leader's length (middle) or below 0 (head, tail) keeps no characters.
QString truncated(const QString& text, int limit = 26, TruncationPosition position = TruncationPosition::middle,
                  const QString& leader = QStringLiteral("..."));

// True when an edited name is empty or nothing but its own extension (the rename is undone then).
bool globalIsNeedRestoreDefaultText(const QString& text);

// ---- path rules -----------------------------------------------------------------------------------------

// Appends a component in place: "" stays unchanged for an empty component; an empty text becomes "/" +
// component (or the component when it begins with "/"); otherwise "/" is added unless the text ends with
// one. The component is not examined: "a" + "/b" gives "a//b".
void appendPathComponent(QString& text, const QString& component);
// A copy with the component appended (same rule).
QString pathByAppendingComponent(QString text, const QString& component);
// Removes one trailing "/" in place; "" and "/" stay.
void removeLastPathSeparator(QString& text);

// The parent folder with its trailing "/", or "": "/a/b" -> "/a/", "/a" -> "/", "a" -> "", "/" -> "".
QString globalGetParentDirectoryPath(const QString& path);
// The text after the first "/": "top/sub/f" -> "sub/f", "/a/b" -> "a/b"; "/" and texts without "/" stay.
QString globalRemoveRootDirectory(const QString& path);
// The last component, one trailing "/" ignored: "/a/b/" -> "b", "/" -> "/", "a//" -> "".
QString globalGetNameOfFilePath(const QString& path);
// Clears `components`, then fills it with the path's components from the outermost in: "/a/b" -> a, b;
// "/" -> "/"; "a//b" -> a, "", b. A first component "." is dropped (only the first).
void globalGetDirectoryLevel(const QString& path, QStringList& components);
