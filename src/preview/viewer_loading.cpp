#include "preview/viewer_loading.h"

#include "model/strings.h"
#include "preview/doc_text.h"
#include "preview/dynamic_image.h"
#include "preview/image_browser.h"
#include "preview/multi_frame_image.h"
#include "preview/pdf_loading.h"
#include "preview/postscript_picture.h"
#include "preview/text_loading.h"
#include "services/office_text.h"
#include "services/path_strings.h"
#include "services/thumbnails.h"

#include <QImageReader>
#include <QMimeDatabase>
#include <QPdfDocument>

namespace {

QString named(const char* key, const QString& strPath)
{
    return localizedString(QLatin1String(key)).arg(globalGetNameOfFilePath(strPath));
}

// A picture that did not decode: a thumbnailer may still draw it (EPS, camera formats); otherwise the
// pane says whether the format is unknown here or the file is damaged.
void explainPicture(const QString& strPath, ViewerArea::Loaded& loaded)
{
    loaded.thumbnail = fileThumbnail(strPath, defaultThumbnailSources());
    if (!loaded.thumbnail.isNull()) {
        loaded.viewer = PreviewViewer::thumbnail;
        return;
    }
    // A format this application reads, by content or by name, that still failed is a damaged file.
    QImageReader reader(strPath);
    reader.setDecideFormatFromContent(true);
    const bool known = reader.canRead()
                       || QImageReader::supportedImageFormats().contains(fileExtensionNoDot(strPath).toLower().toLatin1());
    loaded.viewer = PreviewViewer::message;
    loaded.message = named(known ? "msg.previewPictureDamaged" : "msg.previewPictureUnsupported", strPath);
}

// A type that is written as text but meant to be seen (PostScript, EPS) is shown as its picture when a
// thumbnailer of the desktop draws it, and as its text only when none can. Types of the text family
// itself stay text, whatever draws them.
bool drawPictureOfText(const QString& strPath, ViewerArea::Loaded& loaded)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(strPath);
    if (type.name().startsWith(QLatin1String("text/")) || !type.inherits(QStringLiteral("text/plain")))
        return false;
    const ThumbnailSources sources = defaultThumbnailSources();
    if (thumbnailersFor(strPath, sources).isEmpty())
        return false;
    loaded.thumbnail = fileThumbnail(strPath, sources);
    if (loaded.thumbnail.isNull())
        return false;
    loaded.viewer = PreviewViewer::thumbnail;
    return true;
}

// PostScript and EPS are drawn by Ghostscript; where it is missing the desktop's thumbnailer may; where
// neither draws them, their PostScript text is shown (never a binary EPS's raw bytes) under a line saying
// why.
void loadPostScript(const QString& strPath, const std::atomic_bool& cancel, const std::function<void()>& drawingStarts,
                    ViewerArea::Loaded& loaded)
{
    // The interpreter may take up to its time limit: the pane says meanwhile that the file is being drawn.
    drawingStarts();
    PostScriptPage page = drawPostScriptPage(strPath, cancel);
    if (page.iDrawing == PostScriptDrawing::drawn) {
        loaded.viewer = PreviewViewer::image;
        loaded.image = std::move(page.image);
        return;
    }
    if (page.iDrawing == PostScriptDrawing::cancelled)
        return;
    // The desktop's thumbnailers stand in only where Ghostscript is missing: they are interpreters too,
    // and after Ghostscript gave up on the file another would keep the preview waiting as long again.
    if (page.iDrawing == PostScriptDrawing::noRenderer && drawPictureOfText(strPath, loaded))
        return;
    bool cut = false;
    const QByteArray source = readPostScriptText(strPath, kPreviewTextLimit, &cut);
    if (source.isEmpty()) {
        loaded.viewer = PreviewViewer::message;
        loaded.message = named("msg.previewPostScriptUnreadable", strPath);
        return;
    }
    loaded.cut = cut;
    loaded.textChunks = previewTextChunks(decodePreviewBytes(source, QString(), cut));
    loaded.notice = named(page.iDrawing == PostScriptDrawing::noRenderer ? "msg.previewPostScriptNoRenderer"
                                                                          : "msg.previewPostScriptNotDrawn",
                          strPath);
}

void loadPdf(const QString& strPath, const std::atomic_bool& cancel, ViewerArea::Loaded& loaded)
{
    PdfForPreview opened = openPdfForPreview(strPath, cancel);
    switch (opened.iOpening) {
    case PdfOpening::ok:
        loaded.pdf = std::move(opened.pdf);
        loaded.frames = std::move(opened.pages);
        return;
    case PdfOpening::locked:
        loaded.message = named("msg.previewPdfLocked", strPath);
        loaded.offerUnlock = true;
        break;
    case PdfOpening::refused:
        loaded.message = named("msg.previewPdfRefused", strPath);
        loaded.offerUnlock = true;
        break;
    case PdfOpening::damaged:
        loaded.message = named("msg.previewPdfDamaged", strPath);
        break;
    }
    loaded.viewer = PreviewViewer::message;
}

}  // namespace

ViewerArea::Loaded loadForViewer(const QString& strPath, OperateFileType iType, const std::atomic_bool& cancel,
                                 const std::function<void()>& drawingStarts)
{
    ViewerArea::Loaded loaded;
    loaded.viewer = choosePreviewViewer(strPath, iType);
    switch (loaded.viewer) {
    case PreviewViewer::text: {
        if (isPostScriptFile(strPath)) {
            loadPostScript(strPath, cancel, drawingStarts, loaded);
            break;
        }
        if (drawPictureOfText(strPath, loaded))
            break;
        const PreviewText text = loadPreviewText(strPath);
        loaded.cut = text.cut;
        loaded.textChunks = previewTextChunks(text.text);
        break;
    }
    case PreviewViewer::doc:
        loaded.textChunks = previewTextChunks(convertWordDocumentToText(strPath));
        break;
    case PreviewViewer::image:
        loaded.frames = openFramesForBrowser(strPath);
        if (!loaded.frames)
            loaded.image = loadPreviewImage(strPath);
        if (!loaded.frames && loaded.image.isNull())
            explainPicture(strPath, loaded);
        break;
    case PreviewViewer::pdf:
        // Loaded here, not on the GUI thread: a large document takes long to open.
        loadPdf(strPath, cancel, loaded);
        break;
    case PreviewViewer::fileIcon:
        loaded.thumbnail = fileThumbnail(strPath, defaultThumbnailSources());
        if (!loaded.thumbnail.isNull())
            loaded.viewer = PreviewViewer::thumbnail;
        break;
    case PreviewViewer::office:
        loaded.thumbnail = fileThumbnail(strPath, defaultThumbnailSources());
        break;
    default:
        break;
    }
    return loaded;
}
