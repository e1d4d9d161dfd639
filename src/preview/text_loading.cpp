#include "preview/text_loading.h"

#include "services/text_encoding.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QString> strictUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A cut can split the last character: the decoders are tried on the bytes less up to three at the end,
// the longest of a multi-byte character that any supported encoding has there.
template <typename Decode>
std::optional<QString> decodeAllowingCut(QByteArrayView bytes, bool cut, Decode decode)
{
    const int tries = cut ? 4 : 1;
    for (int drop = 0; drop < tries && drop <= bytes.size(); ++drop)
        if (auto text = decode(bytes.first(bytes.size() - drop)))
            return text;
    return std::nullopt;
}

}  // namespace

QString decodePreviewBytes(const QByteArray& bytes, const QString& strPathForDetection, bool cut)
{
    if (auto text = decodeAllowingCut(bytes, cut, strictUtf8))
        return *text;
    const StringEncoding detected = globalDetectTextCharsetEncodingUseUcharset(strPathForDetection);
    if (detected != StringEncodings::unknown) {
        auto decodeDetected = [detected](QByteArrayView part) { return globalDecodeText(part, detected); };
        if (auto text = decodeAllowingCut(bytes, cut, decodeDetected))
            return *text;
    }
    return QString::fromLatin1(bytes);
}

PreviewText loadPreviewText(const QString& strPath, qint64 limit)
{
    PreviewText result;
    if (strPath.isEmpty())
        return result;
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return result;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return result;
    }
    // One byte more than is shown tells whether the file goes on, whatever its size claims.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qint64 filled = 0;
    bool failed = false;
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        filled += n;
    }
    ::close(fd);
    if (failed)
        return result;
    result.opened = true;
    result.cut = filled > limit;
    bytes.truncate(qMin(filled, limit));
    result.text = decodePreviewBytes(bytes, strPath, result.cut);
    return result;
}

QStringList previewTextChunks(const QString& text, qsizetype chunkChars, qsizetype longestLine)
{
    QStringList chunks;
    QString current;
    qsizetype lineLength = 0;
    // Pieces end only where a line does.
    auto flushIfFull = [&] {
        if (current.size() >= chunkChars) {
            chunks.append(std::move(current));
            current.clear();
        }
    };
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype newline = text.indexOf(QLatin1Char('\n'), at);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        const qsizetype contentEnd = newline < 0 ? end : newline;
        // Copies the line in pieces, breaking it where it grows past the longest line.
        while (at < end) {
            // The line's own newline never counts towards its length.
            const qsizetype take = at >= contentEnd ? end - at : qMin(contentEnd - at, longestLine - lineLength);
            current += QStringView(text).mid(at, take);
            at += take;
            lineLength += take;
            if (at < contentEnd && lineLength >= longestLine) {
                current += QLatin1Char('\n');
                lineLength = 0;
                flushIfFull();
            }
        }
        if (newline >= 0)
            lineLength = 0;
        flushIfFull();
    }
    if (!current.isEmpty())
        chunks.append(std::move(current));
    return chunks;
}
