#pragma once

#include "browser/browser_fixtures.h"
#include "operations/operation_host.h"
#include "support/test_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QString>
#include <QStringEncoder>

#include <ostream>
#include <utility>
#include <vector>

#include <webp/encode.h>
#include <webp/mux.h>

#include <sys/stat.h>

namespace preview_test {

// The operations manager's host for jobs the pane starts: messages are kept for the test to read.
struct QuietHost : OperationHost {
    void revealFiles(const QStringList&) override {}
    void showMessage(const QString& text) override { messages << text; }
    QStringList messages;
};

inline QString scratchDir(const char* hint)
{
    return QString::fromStdString(brambole::test::makeScratchDir(hint));
}

inline QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

inline QByteArray encoded(const char* encoding, const QString& text)
{
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

inline QString writePicture(const QString& path, QSize size, const char* format = nullptr)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    painter.end();
    return image.save(path, format) ? path : QString();
}

// A picture from ImageMagick, in the format of the path's extension: `arguments` make the picture.
inline QString writeConverted(const QString& path, const std::string& arguments)
{
    const std::string command = "/usr/bin/convert " + arguments + " '" + path.toStdString() + "'";
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// A GIF of one or more frames from ImageMagick (Qt reads GIF but cannot write it).
inline QString writeGif(const QString& path, const std::string& frames = "-size 2x2 xc:red")
{
    return writeConverted(path, frames);
}

// A PDF of `pages` pages from Qt's PDF writer, each with a line of text.
inline QString writePdf(const QString& path, int pages = 1)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        QFont font = painter.font();
        font.setPointSize(28);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 3), Qt::AlignCenter,
                         QStringLiteral("Page %1").arg(page + 1));
        painter.fillRect(QRect(writer.width() / 4, writer.height() / 2, writer.width() / 2, writer.height() / 4),
                         QColor(200, 60, 60));
    }
    painter.end();
    return path;
}

// Mono 16-bit PCM at 8 kHz of the given length, silent.
inline QString writeWav(const QString& path, int seconds)
{
    const quint32 rate = 8000;
    const quint32 data = rate * 2 * quint32(seconds);
    QByteArray bytes;
    auto u32 = [&](quint32 v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    bytes.append("RIFF");
    u32(36 + data);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(data);
    bytes.append(QByteArray(int(data), '\0'));
    return writeBytes(path, bytes);
}

// An old Word document holding `text`, made by the fixture script.
inline QString writeWordDoc(const QString& path, const QString& text)
{
    const std::string command = std::string("python3 '") + BRAMBOLE_FIXTURE_SCRIPTS + "/make_word_doc.py' '"
        + path.toStdString() + "' '" + text.toStdString() + "'";
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// An office document (.docx, .odt, .xlsx, .pptx, .odp) whose first paragraph is the title, made by the
// fixture script with Python's zipfile.
inline QString writeOfficeDocument(const QString& path, const QStringList& paragraphs)
{
    std::string command = std::string("python3 '") + BRAMBOLE_FIXTURE_SCRIPTS + "/make_office_docs.py' '"
                          + path.toStdString() + "'";
    for (const QString& paragraph : paragraphs)
        command += " '" + paragraph.toStdString() + "'";
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// A PDF locked with a user password, two pages, made by the fixture script.
inline QString writeLockedPdf(const QString& path, const char* password)
{
    const std::string command = std::string("python3 '") + BRAMBOLE_FIXTURE_SCRIPTS + "/make_locked_pdf.py' '"
                                + path.toStdString() + "' " + password + " 'first page' 'second page'";
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// A GIF written by hand: "red:20" is a red frame shown 20 hundredths, "green" a frame without any
// graphic control block; with `profilePath`, that file's bytes embedded as its ICC profile before the
// first frame (see the script).
inline QString writeHandGif(const QString& path, QSize size, const std::string& frames, const QString& profilePath = {})
{
    const std::string icc = profilePath.isEmpty() ? std::string() : "--icc '" + profilePath.toStdString() + "' ";
    const std::string command = std::string("python3 '") + BRAMBOLE_FIXTURE_SCRIPTS + "/make_gif.py' " + icc + "'"
        + path.toStdString() + "' " + std::to_string(size.width()) + " " + std::to_string(size.height()) + " " + frames;
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// A PDF locked with `password`, one page per text (see the script).
inline QString writeLockedPdf(const QString& path, const QString& password, const std::string& texts)
{
    const std::string command = std::string("python3 '") + BRAMBOLE_FIXTURE_SCRIPTS + "/make_locked_pdf.py' '"
        + path.toStdString() + "' '" + password.toStdString() + "' " + texts;
    return brambole::test::runCommand(command) == 0 ? path : QString();
}

// An animated WebP of single-colour frames, each shown its own number of milliseconds.
inline QString writeAnimatedWebP(const QString& path, QSize size, const std::vector<std::pair<QColor, int>>& frames)
{
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return {};
    config.lossless = 1;
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(size.width(), size.height(), &options);
    int timestamp = 0;
    bool ok = encoder != nullptr;
    for (const auto& [colour, milliseconds] : frames) {
        QImage image(size, QImage::Format_RGBA8888);
        image.fill(colour);
        WebPPicture picture;
        ok = ok && WebPPictureInit(&picture);
        picture.use_argb = 1;
        picture.width = size.width();
        picture.height = size.height();
        ok = ok && WebPPictureImportRGBA(&picture, image.constBits(), int(image.bytesPerLine()))
            && WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
        WebPPictureFree(&picture);
        timestamp += milliseconds;
    }
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) && WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray bytes(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return ok ? writeBytes(path, bytes) : QString();
}

inline QString makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// A binary EPS: the DOS header (magic, then where the PostScript and the TIFF preview lie, then an
// empty checksum), the PostScript, then the preview's bytes.
inline QByteArray dosEps(const QByteArray& postscript, quint32 psOffset = 30)
{
    const QByteArray tiff = QByteArray("II*\0", 4) + QByteArray(40, '\x7F');
    QByteArray binary("\xC5\xD0\xD3\xC6", 4);
    for (quint32 value : {psOffset, quint32(postscript.size()), 0u, 0u, 30u + quint32(postscript.size()), quint32(tiff.size())})
        binary += QByteArray(reinterpret_cast<const char*>(&value), 4);
    return binary + QByteArray("\xFF\xFF", 2) + postscript + tiff;
}

}  // namespace preview_test
