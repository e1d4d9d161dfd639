#include "preview/postscript_picture.h"

#include "preview/helper_program.h"
#include "services/limited_run.h"
#include "services/standard_folders.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRendererTimeLimitMs = 10000;
// The drawing's longer side in pixels: enough for the pane and the Quick Look window.
constexpr double kLongerSidePixels = 1000.0;
constexpr int kPageDotsPerInch = 96;
// What is read of the PostScript to find its bounding box: the DSC comments sit at its head.
constexpr qint64 kHeaderBytes = 64 * 1024;

// The DOS EPS header: a magic number, then where the PostScript section lies (little-endian), then
// where the Windows metafile and TIFF previews lie, and a checksum.
constexpr char kDosEpsMagic[] = "\xC5\xD0\xD3\xC6";
constexpr qint64 kDosEpsHeaderSize = 30;

HelperProgram& renderer()
{
    static HelperProgram program(QStringLiteral("gs"));
    return program;
}

// An EPS says so on its first line ("%!PS-Adobe-3.0 EPSF-3.0"); a DOS EPS file always holds one.
bool isEncapsulated(const QByteArray& head)
{
    return head.left(head.indexOf('\n')).contains("EPSF");
}

// The drawing's size in points from its "%%BoundingBox:" comment; invalid without one (or with
// "(atend)", which would need the whole file read).
QSizeF boundingBoxSize(const QByteArray& head)
{
    static const QRegularExpression box(
        QStringLiteral("^%%BoundingBox:[ \\t]*(-?[0-9.]+)[ \\t]+(-?[0-9.]+)[ \\t]+(-?[0-9.]+)[ \\t]+(-?[0-9.]+)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(head));
    if (!match.hasMatch())
        return {};
    const double width = match.captured(3).toDouble() - match.captured(1).toDouble();
    const double height = match.captured(4).toDouble() - match.captured(2).toDouble();
    return width > 0 && height > 0 ? QSizeF(width, height) : QSizeF();
}

// Ghostscript reads "%" in an output file name as a page-number field; "%%" is a plain "%".
QString outputFileArgument(const QString& path)
{
    QString escaped = path;
    escaped.replace(u'%', QStringLiteral("%%"));
    return QStringLiteral("-sOutputFile=") + escaped;
}

}  // namespace

void setPostScriptRendererProgram(const QString& program)
{
    renderer().setStandIn(program);
}

bool isPostScriptFile(const QString& strPath)
{
    return QMimeDatabase().mimeTypeForFile(strPath).inherits(QStringLiteral("application/postscript"));
}

QByteArray readPostScriptText(const QString& strPath, qint64 limit, bool* cut)
{
    *cut = false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    qint64 start = 0;
    qint64 length = file.size();
    const QByteArray header = file.read(kDosEpsHeaderSize);
    if (header.startsWith(QByteArray(kDosEpsMagic, 4))) {
        if (header.size() < kDosEpsHeaderSize)
            return {};
        start = qFromLittleEndian<quint32>(header.constData() + 4);
        length = qFromLittleEndian<quint32>(header.constData() + 8);
        if (start < kDosEpsHeaderSize || start + length > file.size())
            return {};
    }
    if (!file.seek(start))
        return {};
    *cut = length > limit;
    return file.read(std::min(length, limit));
}

PostScriptPage drawPostScriptPage(const QString& strPath, const std::atomic_bool& cancel)
{
    PostScriptPage page;
    const QString program = renderer().path();
    if (program.isEmpty()) {
        page.iDrawing = PostScriptDrawing::noRenderer;
        return page;
    }
    bool cut = false;
    const QByteArray head = readPostScriptText(strPath, kHeaderBytes, &cut);
    const QString root = globalGetTemporaryPath();
    if (head.isEmpty() || root.isEmpty())
        return page;
    // A folder of this drawing alone in the private temporary folder: the interpreter writes nothing
    // anywhere else.
    QTemporaryDir scratch(root + QStringLiteral("PreviewPostScript-XXXXXX"));
    if (!scratch.isValid())
        return page;
    const QString output = scratch.filePath(QStringLiteral("page.png"));

    QStringList arguments{QStringLiteral("-q"),           QStringLiteral("-dSAFER"),
                          QStringLiteral("-dBATCH"),      QStringLiteral("-dNOPAUSE"),
                          QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
                          QStringLiteral("-sDEVICE=png16m"), QStringLiteral("-dTextAlphaBits=4"),
                          QStringLiteral("-dGraphicsAlphaBits=4")};
    int dotsPerInch = kPageDotsPerInch;
    if (isEncapsulated(head)) {
        // The drawing alone, cropped to its box, whatever its size on paper.
        arguments << QStringLiteral("-dEPSCrop");
        const QSizeF box = boundingBoxSize(head);
        if (box.isValid())
            dotsPerInch = std::clamp(int(std::lround(kLongerSidePixels * 72.0 / std::max(box.width(), box.height()))), 12, 600);
    }
    arguments << QStringLiteral("-r%1").arg(dotsPerInch) << outputFileArgument(output)
              // After "--" the next argument is the file to run, whatever it looks like.
              << QStringLiteral("--") << QFileInfo(strPath).absoluteFilePath();

    switch (runWithTimeLimit(program, arguments, kRendererTimeLimitMs, &cancel)) {
    case LimitedRunEnd::finished:
        break;
    case LimitedRunEnd::notStarted:
        page.iDrawing = PostScriptDrawing::noRenderer;
        return page;
    case LimitedRunEnd::cancelled:
        page.iDrawing = PostScriptDrawing::cancelled;
        return page;
    case LimitedRunEnd::failed:
    case LimitedRunEnd::timedOut:
        return page;
    }
    QImageReader reader(output, "png");
    page.image = reader.read();
    if (!page.image.isNull())
        page.iDrawing = PostScriptDrawing::drawn;
    return page;
}
