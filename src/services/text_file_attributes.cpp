/*
 * Runs `/usr/bin/file` on a local file and turns its one-line MIME answer into attributes.
 * `attributesForItemAtURL` asks `magicStringForItemAtURL` first under a UTF-8 locale and falls
 * back to the C locale. It then parses "type/subtype; charset=name" from the answer, maps the
 * charset through `globalGetIanaCharsetEncoding`, and classifies the type with
 * `mimeTypeIsTextual`. The tool runs synchronously, so a call blocks until it ends or the time
 * limits below expire, once per locale tried.
 */
#include "services/text_file_attributes.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtDebug>

namespace {

const QString kFileTool = QStringLiteral("/usr/bin/file");
// A file on a stalled network mount must not hold the preview forever.
constexpr int kFileToolTimeLimitMs = 10000;

}  // namespace

std::optional<QLSFileAttributes> QLSFileAttributes::attributesForItemAtURL(const QUrl& url)
{
    if (url.fileName() == QLatin1String(".DS_Store")) {
        qInfo("Ignore the .DS_Store file.");
        return std::nullopt;
    }
    // The C locale is tried only when the first run gives no usable output at all; an answer that
    // merely fails the pattern below is not retried.
    std::optional<QString> magic = magicStringForItemAtURL(url, QStringLiteral("en_US.UTF-8"));
    if (!magic)
        magic = magicStringForItemAtURL(url, QStringLiteral("C"));
    if (!magic)
        return std::nullopt;

    // Takes the "type/subtype" just before "; charset=" and the run of non-space characters after
    // it, so "text/plain; charset=utf-8" gives "text/plain" and "utf-8". Static, so it is compiled
    // once.
    static const QRegularExpression pattern(QStringLiteral("(\\S+/\\S+); charset=(\\S+)"));
    const QRegularExpressionMatch match = pattern.match(*magic);
    if (!match.hasMatch())
        return std::nullopt;

    QLSFileAttributes attributes;
    attributes.mimeType = match.captured(1);
    // An unknown charset name still yields attributes, with fileEncoding left as invalid.
    attributes.fileEncoding = globalGetIanaCharsetEncoding(match.captured(2));
    attributes.isTextFile = mimeTypeIsTextual(attributes.mimeType);
    attributes.url = url;
    return attributes;
}

std::optional<QString> QLSFileAttributes::magicStringForItemAtURL(const QUrl& url, const QString& lcAll)
{
    // Only a file: URL has a local path; any other URL gives an empty string and the tool is not
    // run.
    const QString path = url.toLocalFile();
    if (path.isEmpty())
        return std::nullopt;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), lcAll);
    QProcess process;
    process.setProcessEnvironment(environment);
    // What the tool says besides its answer is not for the terminal Brambole was started from.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // "--" keeps a file named like an option ("-z", "--help") a file name.
    process.start(kFileTool, {QStringLiteral("--mime"), QStringLiteral("--brief"), QStringLiteral("--"), path});
    if (!process.waitForStarted(kFileToolTimeLimitMs))
        return std::nullopt;
    // A run past the limit is killed and given a second to end before the QProcess goes out of
    // scope.
    if (!process.waitForFinished(kFileToolTimeLimitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    const QByteArray output = process.readAllStandardOutput();
    // Decodes the whole output in one call. Any invalid UTF-8 sets the error flag and the answer
    // is discarded, not shown with replacement characters.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(output);
    if (utf8.hasError())
        return std::nullopt;
    return text.trimmed();
}

bool QLSFileAttributes::mimeTypeIsTextual(const QString& mimeType)
{
    const QStringList parts = mimeType.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return false;
    // A substring test on the type part. Types such as "application/json" are left to the database
    // lookup below.
    if (parts.at(0).contains(QLatin1String("text")))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    return type.isValid() && type.inherits(QStringLiteral("text/plain"));
}
