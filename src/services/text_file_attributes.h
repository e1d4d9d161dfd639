#pragma once

// Whether a local file is text, and in which charset, as `/usr/bin/file` sees it. The preview shows a
// file in its text viewer when `isTextFile` is true.

#include "services/text_encoding.h"

#include <QString>
#include <QUrl>

#include <optional>

class QLSFileAttributes {
public:
    QUrl url;
    bool isTextFile = false;
    QString mimeType;
    // The reported charset as an encoding; `StringEncodings::invalid` when the name is unknown.
    StringEncoding fileEncoding = StringEncodings::invalid;

    // Asks the tool under LC_ALL "en_US.UTF-8", then "C"; no value for a ".DS_Store" file, when the tool
    // fails both times, or when its answer holds no "type/subtype; charset=name".
    static std::optional<QLSFileAttributes> attributesForItemAtURL(const QUrl& url);

    // `/usr/bin/file --mime --brief -- PATH` with LC_ALL set to the locale, run with an argument list and
    // a time limit; its trimmed output, or no value when it cannot run, runs too long, exits other than
    // normally with 0, or writes something that is not UTF-8.
    static std::optional<QString> magicStringForItemAtURL(const QUrl& url, const QString& lcAll);

    // "type/subtype" whose type part contains "text", or whose MIME type is known and conforms to plain
    // text (JSON, XML, shell scripts, ...). Anything without exactly one "/" is not textual.
    static bool mimeTypeIsTextual(const QString& mimeType);
};
