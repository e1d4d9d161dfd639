#pragma once

// A multi-image file served as a numbered series for an image browser: the frames of a GIF or an
// animated WebP with their display times, the images of an icon file, the pages of a PDF (a locked one
// with its password) with their text. Every index is checked; a request out of range gives nothing.
//
// Decoded frames are bounded: `readAllImagesOfGIF` keeps frames in memory only up to `kFrameMemoryBudget`
// bytes, and a frame past that is decoded again when it is asked for (in play order that costs one
// frame's decoding, not a pass from the first frame).
//
// After `initImage` the source may be read from several threads at once: every reading operation is
// const, and the decoders it shares are locked.

#include "preview/dynamic_image.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QImageReader;
class QPdfDocument;

enum class ImageOpenResult { ok, unsupported, unreadable, needsPassword, wrongPassword };

class MultiFrameImage {
public:
    static constexpr qint64 kFrameMemoryBudget = qint64(256) * 1024 * 1024;
    static constexpr int kThumbnailSide = 110;

    MultiFrameImage();
    ~MultiFrameImage();

    // Opens the file after releasing whatever an earlier one left, also when this one fails to open:
    // the type test first (`unsupported` when it fails; the file is not looked at then), then the
    // opening step of the type. The frame table comes from the file's structure; no frame is decoded
    // here but the first, to know that the file can be shown.
    ImageOpenResult initImage(const ImageInfo& sImageInfo);
    void clearup();

    ImageType getImageType() const { return m_iCurImageType; }
    const QString& path() const { return m_sImageInfo.strImagePath; }
    int getImageCount() const;
    // A frame's display time in seconds: its own delay, 0.1 s when it states none; 0 out of range.
    double getGifImageDurationTime(int iIndex) const;
    std::optional<ImageAttribute> getImageAttribute() const;
    // The thumbnail of a page for a PDF, of a frame or icon image otherwise.
    QImage getImageThumbnail(int iIndex) const;
    // The full-size page for a PDF, the frame or icon image otherwise.
    QImage getOriginalImage(int iIndex) const;
    std::optional<QString> getPDFFileContent(int iPageIndex) const;

    // Empties the kept frames, then, for a GIF file that exists (or an animated WebP) and could be
    // read, decodes its frames in one pass and keeps those that fit the memory budget.
    void readAllImagesOfGIF();
    QImage getGifImage(int iIndex) const;
    // Every frame or page from the first, its thumbnail (as getImageThumbnail gives it) handed over in
    // turn; the visitor returns false to stop. For the thumbnail strip: an animation is decoded in one
    // pass, where asking by number would decode a GIF from its start once per frame.
    void visitThumbnails(const std::function<bool(int iIndex, const QImage& thumbnail)>& visitor) const;
    // How many bytes the frames kept in memory take.
    qint64 storedFrameBytes() const { return m_storedBytes; }

private:
    // The kind by the path's extension alone, ignoring case: ".gif", ".pdf", ".icns", in that order, then
    // ".webp". The first match sets the type and answers true; an empty path or any other extension
    // answers false and leaves the type as it was. The file itself is not looked at.
    bool initImageType(const QString& strImagePath);
    // The frame table of a GIF from its blocks (each frame with its own delay) and the first frame
    // decoded, to know that the file can be shown. An empty path does nothing.
    ImageOpenResult initGIFImage(const QString& strFilePath);
    // The frame table of an animated (or still) WebP, as for a GIF.
    ImageOpenResult initWebPImage(const QString& strFilePath);
    // The images of an icon file, which carry no display times.
    ImageOpenResult initICNSImage(const QString& strFilePath);
    // The document, unlocked with the request's password whether or not the request says one is
    // needed; a locked document that the password does not open keeps nothing.
    ImageOpenResult initPDFDocument(const ImageInfo& sImageInfo);
    // The frame count (from the delays when given, else from the reader) once the first frame decodes.
    ImageOpenResult initFrameSource(const QString& strFilePath, std::optional<QList<double>> delays);

    // A frame or icon image at most 110 pixels on the longer side, never enlarged; null out of range.
    QImage getOtherImageThumbnail(int iIndex) const;
    // A page drawn 110 points on its longer side, the other side in the page's proportion.
    QImage getPDFImageThumbnail(int iIndex) const;
    // One frame or icon image decoded at its own size.
    QImage getOriginalImageOfOthers(int iIndex) const;
    // A page drawn at its size in points.
    QImage getOriginalImageOfPDFForPreview(int iIndex) const;
    // A page as an export writes it: the page image rendered anew into a bitmap of its own; null for
    // what is not a page of an open PDF.
    QImage getOriginalImageOfPDFForExport(int iIndex) const;
    // Lets the tests reach the private renderings.
    friend struct MultiFrameImagePeer;

    QImage renderPage(int iIndex, QSize size) const;
    QImage nextFrameInPlayOrder(int iIndex) const;

    ImageInfo m_sImageInfo;
    ImageType m_iCurImageType = ImageType::none;
    int m_frameCount = 0;
    // The file the frames are read from: the GIF, WebP or icon file that its opening step opened.
    QString m_strFramePath;
    QList<double> m_sGifFrameDurationTimes;
    QList<QImage> m_sImageArray;
    qint64 m_storedBytes = 0;
    bool m_framesRead = false;
    std::unique_ptr<QPdfDocument> m_sPDFDocument;
    // The document's renderer and the play-order reader are shared by every reading thread.
    mutable std::mutex m_decodeLock;
    mutable std::unique_ptr<QImageReader> m_playReader;
    mutable int m_playNext = 0;
};
