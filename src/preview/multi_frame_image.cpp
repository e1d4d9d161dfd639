/*
 * Opening picks a type from the extension, then that type's step either loads a PDF document or,
 * once the first frame decodes, records the frame file, the frame count and the delays. Reading
 * works on demand: a frame or icon image is decoded with a fresh reader on each call, and a page
 * is rendered under the decode lock and put on white. For playback, readAllImagesOfGIF keeps
 * frames within the memory budget, and later frames come from one shared reader that moves forward
 * in play order. initImage always starts with clearup, so a failed open leaves no earlier file
 * behind.
 */
#include "preview/multi_frame_image.h"

#include "preview/frame_tables.h"
#include "services/image_helpers.h"
#include "services/path_strings.h"

#include <QImageReader>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>

namespace {

// A decoded frame brought down to the thumbnail side; a smaller one is kept as it is.
QImage thumbnailOfFrame(const QImage& frame)
{
    constexpr int side = MultiFrameImage::kThumbnailSide;
    // Frames already within the side are returned unscaled, never enlarged.
    if (frame.width() <= side && frame.height() <= side)
        return frame;
    // expandedTo stops a thin frame from losing a side: 1000x2 scales to 110x0, which becomes
    // 110x1, while 400x200 gives 110x55.
    const QSize size = frame.size().scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

MultiFrameImage::MultiFrameImage() = default;
MultiFrameImage::~MultiFrameImage() = default;

ImageOpenResult MultiFrameImage::initImage(const ImageInfo& sImageInfo)
{
    // Nothing of an earlier file survives a new request, whether this one opens or not.
    clearup();
    m_sImageInfo = sImageInfo;
    // A failed type test returns before the file is read, but m_sImageInfo already holds the new
    // request.
    if (!initImageType(sImageInfo.strImagePath))
        return ImageOpenResult::unsupported;
    switch (m_iCurImageType) {
    case ImageType::PDF: return initPDFDocument(sImageInfo);
    case ImageType::GIF: return initGIFImage(sImageInfo.strImagePath);
    case ImageType::ICNS: return initICNSImage(sImageInfo.strImagePath);
    case ImageType::WebP: return initWebPImage(sImageInfo.strImagePath);
    case ImageType::none: break;
    }
    return ImageOpenResult::unsupported;
}

bool MultiFrameImage::initImageType(const QString& strImagePath)
{
    if (strImagePath.isEmpty())
        return false;
    const QString extension = fileExtension(strImagePath);
    const struct {
        const char* extension;
        ImageType type;
    } kinds[] = {{".gif", ImageType::GIF}, {".pdf", ImageType::PDF}, {".icns", ImageType::ICNS}, {".webp", ImageType::WebP}};
    for (const auto& kind : kinds) {
        if (extension.compare(QLatin1String(kind.extension), Qt::CaseInsensitive) == 0) {
            m_iCurImageType = kind.type;
            return true;
        }
    }
    return false;
}

ImageOpenResult MultiFrameImage::initGIFImage(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return ImageOpenResult::unreadable;
    return initFrameSource(strFilePath, readGifFrameDelays(strFilePath));
}

ImageOpenResult MultiFrameImage::initWebPImage(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return ImageOpenResult::unreadable;
    return initFrameSource(strFilePath, readWebPFrameDelays(strFilePath));
}

ImageOpenResult MultiFrameImage::initICNSImage(const QString& strFilePath)
{
    if (strFilePath.isEmpty())
        return ImageOpenResult::unreadable;
    return initFrameSource(strFilePath, std::nullopt);
}

ImageOpenResult MultiFrameImage::initFrameSource(const QString& strFilePath, std::optional<QList<double>> delays)
{
    QImageReader reader(strFilePath);
    reader.setDecideFormatFromContent(true);
    // GIF and WebP take the count from their delay list and never ask the reader; an empty list
    // gives 0 and so unreadable. Without delays, the count comes from the reader only when it can
    // read the file.
    const int count = delays ? int(delays->size()) : (reader.canRead() ? reader.imageCount() : 0);
    // Reading the first frame only proves the file can be shown; this reader is then dropped.
    if (count < 1 || reader.read().isNull())
        return ImageOpenResult::unreadable;
    // An icon file has no delays, so the duration list stays empty and every duration query gives
    // 0.
    if (delays)
        m_sGifFrameDurationTimes = std::move(*delays);
    m_frameCount = count;
    m_strFramePath = strFilePath;
    return ImageOpenResult::ok;
}

ImageOpenResult MultiFrameImage::initPDFDocument(const ImageInfo& sImageInfo)
{
    if (sImageInfo.strImagePath.isEmpty())
        return ImageOpenResult::unreadable;
    auto pdf = std::make_unique<QPdfDocument>();
    // The password is set before loading, whether or not the document needs one.
    pdf->setPassword(sImageInfo.strPassword);
    pdf->load(sImageInfo.strImagePath);
    if (pdf->error() == QPdfDocument::Error::IncorrectPassword)
        return sImageInfo.strPassword.isEmpty() ? ImageOpenResult::needsPassword : ImageOpenResult::wrongPassword;
    if (pdf->status() != QPdfDocument::Status::Ready)
        return ImageOpenResult::unreadable;
    // The member is set only for a document in the Ready state, so callers test it for null.
    m_sPDFDocument = std::move(pdf);
    return ImageOpenResult::ok;
}

void MultiFrameImage::clearup()
{
    // Takes the lock because the document and the play-order reader it frees are the ones readers
    // use under it.
    const std::lock_guard lock(m_decodeLock);
    m_iCurImageType = ImageType::none;
    m_frameCount = 0;
    m_strFramePath.clear();
    m_sGifFrameDurationTimes.clear();
    m_sImageArray.clear();
    m_storedBytes = 0;
    m_framesRead = false;
    m_sPDFDocument.reset();
    m_playReader.reset();
    m_playNext = 0;
}

int MultiFrameImage::getImageCount() const
{
    if (m_iCurImageType == ImageType::PDF)
        return m_sPDFDocument ? m_sPDFDocument->pageCount() : 0;
    return m_frameCount;
}

double MultiFrameImage::getGifImageDurationTime(int iIndex) const
{
    // Out of range, and for every index of an icon file, the result is 0.0.
    return iIndex >= 0 && iIndex < m_sGifFrameDurationTimes.size() ? m_sGifFrameDurationTimes.at(iIndex) : 0.0;
}

std::optional<ImageAttribute> MultiFrameImage::getImageAttribute() const
{
    if (m_iCurImageType == ImageType::PDF) {
        if (!m_sPDFDocument || m_sPDFDocument->pageCount() < 1)
            return std::nullopt;
        const QSizeF size = m_sPDFDocument->pagePointSize(0);
        // The attribute is the first page's size in points; the two other fields stay empty.
        return ImageAttribute{size.width(), size.height(), {}, {}};
    }
    if (m_frameCount == 0)
        return std::nullopt;
    // A zero frame count means nothing opened, because initFrameSource sets the count only on
    // success.
    return DynamicImage::getImageAttribute(m_strFramePath);
}

QImage MultiFrameImage::getOriginalImageOfOthers(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_frameCount)
        return {};
    // The reader is local to the call, so concurrent calls share no decoder and take no lock.
    QImageReader reader(m_strFramePath);
    reader.setDecideFormatFromContent(true);
    // Formats that can jump go straight to the frame; the others are read up to it, one at a time.
    if (!reader.jumpToImage(iIndex)) {
        for (int skip = 0; skip < iIndex; ++skip)
            if (reader.read().isNull())
                return {};
    }
    return reader.read();
}

QImage MultiFrameImage::renderPage(int iIndex, QSize size) const
{
    // Callers have already checked that m_sPDFDocument exists and the index is in range; an empty
    // size stops here before rendering.
    if (size.isEmpty())
        return {};
    QImage rendered;
    {
        const std::lock_guard lock(m_decodeLock);
        // The lock is held only for the render; compositing onto white happens outside it.
        rendered = m_sPDFDocument->render(iIndex, size);
    }
    if (rendered.isNull())
        return {};
    // The renderer leaves the paper transparent; a page is shown and saved on white, as printed.
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return page;
}

QImage MultiFrameImage::getImageThumbnail(int iIndex) const
{
    return m_iCurImageType == ImageType::PDF ? getPDFImageThumbnail(iIndex) : getOtherImageThumbnail(iIndex);
}

QImage MultiFrameImage::getOtherImageThumbnail(int iIndex) const
{
    return thumbnailOfFrame(getOriginalImageOfOthers(iIndex));
}

QImage MultiFrameImage::getPDFImageThumbnail(int iIndex) const
{
    if (!m_sPDFDocument || iIndex < 0 || iIndex >= m_sPDFDocument->pageCount())
        return {};
    // Each page in its own proportion: a document may mix portrait and landscape pages.
    const QSizeF page = m_sPDFDocument->pagePointSize(iIndex);
    const qreal width = page.width();
    const qreal height = page.height();
    if (width <= 0 || height <= 0)
        return {};
    // The longer side gets 110 and the other is rounded, with at least 1: a 612x792 portrait page
    // gives 85x110, and an 842x595 landscape page gives 110x78.
    const QSize size = width >= height ? QSize(kThumbnailSide, qMax(1, qRound(kThumbnailSide * height / width)))
                                       : QSize(qMax(1, qRound(kThumbnailSide * width / height)), kThumbnailSide);
    return renderPage(iIndex, size);
}

QImage MultiFrameImage::getOriginalImage(int iIndex) const
{
    return m_iCurImageType == ImageType::PDF ? getOriginalImageOfPDFForPreview(iIndex)
                                             : getOriginalImageOfOthers(iIndex);
}

QImage MultiFrameImage::getOriginalImageOfPDFForPreview(int iIndex) const
{
    if (!m_sPDFDocument || iIndex < 0 || iIndex >= m_sPDFDocument->pageCount())
        return {};
    // One pixel per point, rounded: a 612x792 page gives a 612x792 image.
    return renderPage(iIndex, m_sPDFDocument->pagePointSize(iIndex).toSize());
}

QImage MultiFrameImage::getOriginalImageOfPDFForExport(int iIndex) const
{
    const QImage page = getOriginalImageOfPDFForPreview(iIndex);
    // A null page stays null.
    return page.isNull() ? QImage() : globalConvertToCGImage(page);
}

std::optional<QString> MultiFrameImage::getPDFFileContent(int iPageIndex) const
{
    if (!m_sPDFDocument || iPageIndex < 0 || iPageIndex >= m_sPDFDocument->pageCount())
        return std::nullopt;
    return m_sPDFDocument->getAllText(iPageIndex).text();
}

void MultiFrameImage::readAllImagesOfGIF()
{
    // Reset first, so an unplayable file ends with no kept frames and m_framesRead false, and
    // getGifImage then returns null.
    m_sImageArray.clear();
    m_storedBytes = 0;
    m_framesRead = false;
    // An animated WebP is played as a GIF is; an icon file's images are not kept.
    const bool playable = m_iCurImageType == ImageType::WebP
                          || (m_iCurImageType == ImageType::GIF && isGIFFile(m_sImageInfo.strImagePath));
    if (!playable || m_frameCount == 0)
        return;
    // Set before decoding, so frames past an early stop are still served, by decoding them again.
    m_framesRead = true;
    // One pass over the file; frames stop being kept once the budget is spent.
    QImageReader reader(m_strFramePath);
    reader.setDecideFormatFromContent(true);
    for (int index = 0; index < m_frameCount; ++index) {
        const QImage frame = reader.read();
        // Stopping rather than skipping keeps the stored frames a prefix from frame 0, which
        // getGifImage relies on. With frames of 1,000,000 bytes, 268 fit the 268,435,456-byte
        // budget.
        if (frame.isNull() || m_storedBytes + frame.sizeInBytes() > kFrameMemoryBudget)
            break;
        m_storedBytes += frame.sizeInBytes();
        m_sImageArray.append(frame);
    }
}

QImage MultiFrameImage::getGifImage(int iIndex) const
{
    if (!m_framesRead || iIndex < 0 || iIndex >= m_frameCount)
        return {};
    // Past the budget a frame is decoded again rather than kept.
    return iIndex < m_sImageArray.size() ? m_sImageArray.at(iIndex) : nextFrameInPlayOrder(iIndex);
}

QImage MultiFrameImage::nextFrameInPlayOrder(int iIndex) const
{
    // A GIF cannot jump to a frame: its frames build on each other. Playback asks for the frames in
    // order, so one reader kept where the last request left it decodes each frame once per round.
    const std::lock_guard lock(m_decodeLock);
    // The reader is rebuilt when there is none yet or when an earlier frame is asked for, as when
    // playback loops; later frames just read on.
    if (!m_playReader || iIndex < m_playNext) {
        m_playReader = std::make_unique<QImageReader>(m_strFramePath);
        m_playReader->setDecideFormatFromContent(true);
        m_playNext = 0;
    }
    QImage frame;
    // Reads forward through the asked frame and drops the ones before it: with m_playNext at 5,
    // asking for 7 reads 5, 6 and 7 and leaves 8. Asking for 7 again then starts over from frame
    // 0.
    while (m_playNext <= iIndex) {
        frame = m_playReader->read();
        ++m_playNext;
        if (frame.isNull()) {
            // A failed read drops the reader, so the next request starts from the beginning.
            m_playReader.reset();
            return {};
        }
    }
    return frame;
}

void MultiFrameImage::visitThumbnails(const std::function<bool(int, const QImage&)>& visitor) const
{
    // PDF pages and icon images are fetched by index, and each icon call opens a reader of its
    // own.
    if (m_iCurImageType == ImageType::PDF || m_iCurImageType == ImageType::ICNS) {
        for (int index = 0; index < getImageCount(); ++index)
            if (!visitor(index, getImageThumbnail(index)))
                return;
        return;
    }
    // An animation's frames build on one another: one pass decodes each once, where asking for
    // them by number would decode from the first frame every time.
    QImageReader reader(m_strFramePath);
    reader.setDecideFormatFromContent(true);
    // A frame that fails to read reaches the visitor as a null image, because thumbnailOfFrame
    // passes a null image through unchanged.
    for (int index = 0; index < m_frameCount; ++index)
        if (!visitor(index, thumbnailOfFrame(reader.read())))
            return;
}
