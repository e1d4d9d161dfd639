// Frame and page tables of the multi-image source.

#include "preview/multi_frame_image.h"
#include "preview_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace preview_test;

namespace {

ImageOpenResult openPath(MultiFrameImage& source, const QString& path, const QString& password = {})
{
    ImageInfo info;
    info.strImagePath = path;
    info.strPassword = password;
    return source.initImage(info);
}

// A GIF whose logical screen and every frame are `side` pixels square, each frame holding only an LZW
// clear and end code: tiny on disk, `side`² × 4 bytes per decoded frame.
QString writeCraftedGif(const QString& path, int side, int frames)
{
    QByteArray gif("GIF89a");
    // Appends v as two bytes, low byte first, so a side of 2000 becomes 0xD0 then 0x07.
    auto u16 = [&](int v) { gif.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(side);
    u16(side);
    gif.append(char(0x80)).append(char(0)).append(char(0));  // a global table of two colours
    gif.append(QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray("\x21\xF9\x04\x00", 4));  // graphic control: a delay of 5 hundredths
        // A delay of 5 hundredths, which the memory-bound test reads back as 0.05 s for the last
        // frame.
        u16(5);
        gif.append(char(0)).append(char(0));
        gif.append(char(0x2C));
        // Each frame sits at the top-left corner and covers the whole side × side screen, so every
        // decoded frame is full size.
        u16(0);
        u16(0);
        u16(side);
        u16(side);
        gif.append(char(0));
        gif.append(QByteArray("\x02\x02\x44\x01\x00", 5));  // code size 2; clear, 0, end
    }
    gif.append(char(0x3B));
    return writeBytes(path, gif);
}

// An icon file of one red 32 × 32 image; empty when it could not be written.
QString writeRedIcon(const QString& path)
{
    // An ARGB32 image is 4 bytes a pixel, and 32 × 32 stays under the 110-pixel thumbnail limit,
    // so its thumbnail keeps its size.
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // Saving as ICNS fails when Qt has no writer for that format; callers assert on the empty path
    // instead of opening a file that was never written.
    return icon.save(path, "ICNS") ? path : QString();
}

// A PDF whose pages have the given sizes in points.
QString writePdfOfPageSizes(const QString& path, const QList<QSizeF>& sizes)
{
    QPdfWriter writer(path);
    // With no margins the page is exactly the requested size in points, which the thumbnail test
    // relies on.
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    for (qsizetype page = 0; page < sizes.size(); ++page) {
        // The size is set before the page is begun or started, so it applies to that page;
        // ExactMatch keeps sizes that are not a standard paper.
        writer.setPageSize(QPageSize(sizes.at(page), QPageSize::Point, {}, QPageSize::ExactMatch));
        // painter.begin opens the first page itself, so newPage is called only from the second
        // page on.
        if (page == 0)
            painter.begin(&writer);
        else
            writer.newPage();
        // Each page gets a small black square so that it has something drawn on it.
        painter.fillRect(QRect(0, 0, 20, 20), Qt::black);
    }
    painter.end();
    return path;
}

}  // namespace

TEST(MultiFrameImage, GifAndWebPFrameTablesWithTheirDelays)
{
    const QString dir = scratchDir("frames");
    // Every frame has its own time: a GIF frame without a control block, or with a delay of 0, lasts
    // 0.1 s and never takes the delay of the frame before it.
    const QString handGif = writeHandGif(dir + QStringLiteral("/hand.gif"), QSize(40, 30), "red:20 green blue:0 white:50");
    const QString capitals = writeGif(dir + QStringLiteral("/ANIM.GIF"),
                                      "-size 40x30 -delay 20 xc:red -delay 0 xc:lime -delay 50 xc:blue xc:white");
    const QString webp = writeAnimatedWebP(dir + QStringLiteral("/anim.webp"), QSize(40, 30),
                                           {{Qt::red, 200}, {Qt::green, 70}, {Qt::blue, 500}, {Qt::white, 40}});
    // Delays are in seconds, one for each of the four frames.
    const struct {
        QString path;
        ImageType type;
        double delays[4];
    } cases[] = {
        {handGif, ImageType::GIF, {0.2, 0.1, 0.1, 0.5}},
        {capitals, ImageType::GIF, {0.2, 0.1, 0.5, 0.5}},
        {webp, ImageType::WebP, {0.2, 0.07, 0.5, 0.04}},
    };
    // For ANIM.GIF, white is expected at 0.5, the same as blue, because the delay set before blue
    // also applies to white. For the WebP file, each frame keeps its exact milliseconds, so 40 ms
    // gives 0.04 and not 0.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_FALSE(c.path.isEmpty());
        MultiFrameImage source;
        ASSERT_EQ(openPath(source, c.path), ImageOpenResult::ok);
        EXPECT_EQ(source.getImageType(), c.type);
        ASSERT_EQ(source.getImageCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(i), c.delays[i]) << i;
        // An index past the last frame or below zero has no duration and answers 0.0.
        EXPECT_EQ(source.getGifImageDurationTime(4), 0.0);
        EXPECT_EQ(source.getGifImageDurationTime(-1), 0.0);
        EXPECT_EQ(source.getOriginalImage(2).size(), QSize(40, 30));
        EXPECT_EQ(source.getOriginalImage(2).pixelColor(5, 5), QColor(Qt::blue));
        EXPECT_TRUE(source.getOriginalImage(4).isNull());
        // A thumbnail can be read before any frames are held in memory.
        EXPECT_EQ(source.getImageThumbnail(1).pixelColor(5, 5), QColor(Qt::green));
        EXPECT_TRUE(source.getGifImage(0).isNull()) << "frames are served from memory only once read";
        // The frames are decoded into memory here; getGifImage serves only what this call has
        // stored.
        source.readAllImagesOfGIF();
        EXPECT_EQ(source.getGifImage(1).pixelColor(5, 5), QColor(Qt::green));
        EXPECT_TRUE(source.getGifImage(-1).isNull());
        QList<QColor> visited;
        // Thumbnails must arrive in order from index 0, because each index is checked against the
        // number already seen.
        source.visitThumbnails([&](int index, const QImage& thumbnail) {
            EXPECT_EQ(index, visited.size());
            visited.append(thumbnail.pixelColor(5, 5));
            return true;
        });
        EXPECT_EQ(visited, (QList<QColor>{Qt::red, Qt::green, Qt::blue, Qt::white}));
        // clearup resets the source to its empty state: no frames, no type and no stored GIF
        // images.
        source.clearup();
        EXPECT_EQ(source.getImageCount(), 0);
        EXPECT_EQ(source.getImageType(), ImageType::none);
        EXPECT_TRUE(source.getGifImage(0).isNull());
    }
}

TEST(MultiFrameImage, PdfPagesThumbnailsAndText)
{
    const QString dir = scratchDir("pages");
    const QString pdf = writePdf(dir + QStringLiteral("/paper.pdf"), 3);
    MultiFrameImage source;
    ASSERT_EQ(openPath(source, pdf), ImageOpenResult::ok);
    EXPECT_EQ(source.getImageType(), ImageType::PDF);
    ASSERT_EQ(source.getImageCount(), 3);
    // The attribute is optional and is asserted to be present before it is read.
    const auto attribute = source.getImageAttribute();
    ASSERT_TRUE(attribute);
    EXPECT_NEAR(attribute->iWidth, 419.5, 1.0);  // A5 in points
    EXPECT_TRUE(attribute->strColorModel.isEmpty());
    // Portrait A5: 110 high, 110 × 420 / 595 wide.
    EXPECT_EQ(source.getImageThumbnail(0).size(), QSize(78, 110));
    EXPECT_EQ(source.getImageThumbnail(0).pixelColor(1, 1), QColor(Qt::white)) << "paper is white, not transparent";
    EXPECT_TRUE(source.getImageThumbnail(3).isNull());
    EXPECT_TRUE(source.getImageThumbnail(-1).isNull());
    // Page indices start at 0, so index 1 is the second page, whose text is "Page 2".
    EXPECT_EQ(source.getPDFFileContent(1).value_or(QString()).trimmed(), QStringLiteral("Page 2"));
    // One past the last page gives an empty optional rather than an empty string.
    EXPECT_FALSE(source.getPDFFileContent(3));
    // A failed open leaves nothing of the earlier file.
    EXPECT_EQ(openPath(source, writeBytes(dir + QStringLiteral("/broken.pdf"), "%PDF-1.4 broken")),
              ImageOpenResult::unreadable);
    EXPECT_EQ(source.getImageCount(), 0);
    // The PDF is reopened so the unsupported open below also starts from a loaded document. x.png
    // is never written, because the extension alone decides that it is unsupported.
    ASSERT_EQ(openPath(source, pdf), ImageOpenResult::ok);
    EXPECT_EQ(openPath(source, dir + QStringLiteral("/x.png")), ImageOpenResult::unsupported);
    EXPECT_EQ(source.getImageCount(), 0);
    EXPECT_EQ(source.getImageType(), ImageType::none);
}

TEST(MultiFrameImage, LockedPdfOpensOnlyWithItsPassword)
{
    const QString dir = scratchDir("locked");
    const QString locked = writeLockedPdf(dir + QStringLiteral("/locked.pdf"), QStringLiteral("s3cret"), "'Page one' 'Page two'");
    const QString plain = writePdf(dir + QStringLiteral("/plain.pdf"), 3);
    const struct {
        QString password;
        ImageOpenResult result;
        int pages;
    } cases[] = {
        {QString(), ImageOpenResult::needsPassword, 0},
        {QStringLiteral("guess"), ImageOpenResult::wrongPassword, 0},
        {QStringLiteral("s3cret"), ImageOpenResult::ok, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        MultiFrameImage source;
        // An earlier document must not answer for a locked one that failed to open.
        ASSERT_EQ(openPath(source, plain), ImageOpenResult::ok);
        // The locked file has two pages, and the plain file it replaces has three.
        EXPECT_EQ(openPath(source, locked, c.password), c.result);
        EXPECT_EQ(source.getImageCount(), c.pages);
        // When the open fails, the text of page 1 must be empty, not the plain file's "Page 2".
        EXPECT_EQ(source.getPDFFileContent(1).value_or(QString()).trimmed(),
                  c.pages ? QStringLiteral("Page two") : QString());
        // Thumbnail 0 exists only when the locked document actually opened.
        EXPECT_EQ(source.getImageThumbnail(0).isNull(), c.pages == 0);
    }
}

TEST(MultiFrameImage, ManyLargeFramesStayWithinTheMemoryBound)
{
    // 40 frames of 2000 × 2000: 640 MB decoded, 1 KB on disk.
    const QString path = writeCraftedGif(scratchDir("crafted") + QStringLiteral("/many.gif"), 2000, 40);
    MultiFrameImage source;
    ASSERT_EQ(openPath(source, path), ImageOpenResult::ok);
    ASSERT_EQ(source.getImageCount(), 40);
    EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(39), 0.05);
    source.readAllImagesOfGIF();
    // The bytes kept after reading every frame must fit within the budget, and at least one frame
    // must still be kept.
    EXPECT_LE(source.storedFrameBytes(), MultiFrameImage::kFrameMemoryBudget);
    EXPECT_GT(source.storedFrameBytes(), 0);
    // A frame past the budget is decoded again when asked for, in play order or out of it.
    for (int index : {38, 39, 20})
        EXPECT_EQ(source.getGifImage(index).size(), QSize(2000, 2000)) << index;
    // The thumbnail pass holds one frame at a time.
    int visited = 0;
    // The callback returns false, without counting, for any thumbnail that is not 110 × 110. Since
    // visited starts at 0, ++visited is always non-zero and counts as true, so a count of 40 means
    // every frame matched.
    source.visitThumbnails([&](int, const QImage& thumbnail) { return thumbnail.size() == QSize(110, 110) && ++visited; });
    EXPECT_EQ(visited, 40);
}

TEST(MultiFrameImage, ThumbnailsAndFullSizeImagesOfEachKind)
{
    const QString dir = scratchDir("thumbnails");
    const QString icns = writeRedIcon(dir + QStringLiteral("/icon.icns"));
    ASSERT_FALSE(icns.isEmpty());
    const QString pdf = writePdfOfPageSizes(dir + QStringLiteral("/mixed.pdf"),
                                            {QSizeF(612, 792), QSizeF(792, 612), QSizeF(612, 612)});
    // Frames and icon images come down to 110 pixels on the longer side and are never enlarged; a page
    // is drawn 110 points on its longer side.
    const struct {
        QString path;
        int index;
        QSize thumbnail;
        QSize original;
    } cases[] = {
        {writeGif(dir + QStringLiteral("/wide.gif"), "-size 300x200 xc:red"), 0, {110, 73}, {300, 200}},
        {writeGif(dir + QStringLiteral("/tall.gif"), "-size 80x440 xc:red"), 0, {20, 110}, {80, 440}},
        {writeGif(dir + QStringLiteral("/small.gif"), "-size 40x30 xc:red"), 0, {40, 30}, {40, 30}},
        {icns, 0, {32, 32}, {32, 32}},
        {pdf, 0, {85, 110}, {612, 792}},
        {pdf, 1, {110, 85}, {792, 612}},
        {pdf, 2, {110, 110}, {612, 612}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.path + QStringLiteral(" #%1").arg(c.index)).toStdString());
        ASSERT_FALSE(c.path.isEmpty());
        MultiFrameImage source;
        ASSERT_EQ(openPath(source, c.path), ImageOpenResult::ok);
        EXPECT_EQ(source.getImageThumbnail(c.index).size(), c.thumbnail);
        EXPECT_EQ(source.getOriginalImage(c.index).size(), c.original);
        // getImageCount() is one past the last valid index, so both -1 and the count must give
        // null images.
        for (int outside : {-1, source.getImageCount()}) {
            EXPECT_TRUE(source.getImageThumbnail(outside).isNull()) << outside;
            EXPECT_TRUE(source.getOriginalImage(outside).isNull()) << outside;
        }
        // The strip shows the same thumbnails.
        QSize inStrip;
        source.visitThumbnails([&](int index, const QImage& thumbnail) {
            if (index == c.index)
                inStrip = thumbnail.size();
            // The callback returns true only for indices before c.index, so the pass is asked to
            // stop once the wanted thumbnail has been seen.
            return index < c.index;
        });
        EXPECT_EQ(inStrip, c.thumbnail);
    }
}

// Only a GIF that exists has its frames kept; every reading starts by dropping the frames kept before.
TEST(MultiFrameImage, ReadAllImagesOfGIFKeepsOnlyAGifsFrames)
{
    const QString dir = scratchDir("gif-frames");
    const QString icns = writeRedIcon(dir + QStringLiteral("/icon.icns"));
    ASSERT_FALSE(icns.isEmpty());
    MultiFrameImage source;
    ASSERT_EQ(openPath(source, icns), ImageOpenResult::ok);
    // The file holds icon images and no GIF frames, so nothing is stored.
    source.readAllImagesOfGIF();
    EXPECT_TRUE(source.getGifImage(0).isNull());

    const QString gif = writeGif(dir + QStringLiteral("/two.gif"), "-size 8x8 xc:red xc:blue");
    ASSERT_EQ(openPath(source, gif), ImageOpenResult::ok);
    source.readAllImagesOfGIF();
    EXPECT_EQ(source.getGifImage(1).pixelColor(1, 1), QColor(Qt::blue));
    // After the file is deleted, reading again first drops the two stored frames, and the missing
    // file gives nothing to replace them.
    ASSERT_TRUE(QFile::remove(gif));
    source.readAllImagesOfGIF();
    for (int index : {0, 1})
        EXPECT_TRUE(source.getGifImage(index).isNull()) << index;
}

// Gives the tests direct access to each opening step and to the export render, outside initImage.
struct MultiFrameImagePeer {
    static QImage exportPage(const MultiFrameImage& source, int index)
    {
        return source.getOriginalImageOfPDFForExport(index);
    }
    static bool initImageType(MultiFrameImage& source, const QString& path) { return source.initImageType(path); }
    static ImageOpenResult initGIFImage(MultiFrameImage& source, const QString& path) { return source.initGIFImage(path); }
    static ImageOpenResult initICNSImage(MultiFrameImage& source, const QString& path) { return source.initICNSImage(path); }
    static ImageOpenResult initPDFDocument(MultiFrameImage& source, const QString& path, const QString& password)
    {
        ImageInfo info;
        info.strImagePath = path;
        info.strPassword = password;
        return source.initPDFDocument(info);
    }
};

// The type comes from the extension alone, in any letter case, the first match of ".gif", ".pdf" and
// ".icns" (then ".webp"); a path that matches none leaves the type as it was.
TEST(MultiFrameImage, TypeTestByExtension)
{
    const struct {
        const char* path;
        bool matches;
        ImageType type;
    } cases[] = {
        {"/x/anim.gif", true, ImageType::GIF},
        {"/x/ANIM.GIF", true, ImageType::GIF},
        {"/x/paper.Pdf", true, ImageType::PDF},
        {"/x/app.icns", true, ImageType::ICNS},
        {"/x/anim.webp", true, ImageType::WebP},
        {"/x/missing/never.gif", true, ImageType::GIF},  // the file is not looked at
        {"/x/photo.png", false, ImageType::ICNS},
        {"/x/gif", false, ImageType::ICNS},
        {"/x/paper.pdf.zip", false, ImageType::ICNS},
        {"", false, ImageType::ICNS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MultiFrameImage source;
        // ICNS is set first, so every case that does not match must leave the type at ICNS.
        ASSERT_TRUE(MultiFrameImagePeer::initImageType(source, QStringLiteral("/before/icon.icns")));
        // The paths are only tested, never opened, so a path that does not exist still matches by
        // its extension.
        EXPECT_EQ(MultiFrameImagePeer::initImageType(source, QString::fromUtf8(c.path)), c.matches);
        EXPECT_EQ(source.getImageType(), c.type);
        EXPECT_EQ(source.getImageCount(), 0) << "the type test opens nothing";
    }
}

// Each opening step on its own: what it opens serves the count and the images; a path it cannot read,
// or an empty one, opens nothing.
TEST(MultiFrameImage, EachOpeningStep)
{
    const QString dir = scratchDir("opening-steps");
    const QString icns = writeRedIcon(dir + QStringLiteral("/icon.icns"));
    ASSERT_FALSE(icns.isEmpty());
    const QString gif = writeGif(dir + QStringLiteral("/three.gif"), "-size 8x8 -delay 0 xc:red -delay 30 xc:lime xc:blue");
    const QString locked = writeLockedPdf(dir + QStringLiteral("/locked.pdf"), QStringLiteral("s3cret"), "'One' 'Two'");
    const QString missing = dir + QStringLiteral("/missing");
    using Peer = MultiFrameImagePeer;
    const struct {
        const char* step;
        const char* typedAs;
        std::function<ImageOpenResult(MultiFrameImage&)> run;
        ImageOpenResult result;
        int count;
    } cases[] = {
        {"GIF", "x.gif", [&](MultiFrameImage& s) { return Peer::initGIFImage(s, gif); }, ImageOpenResult::ok, 3},
        {"GIF, no file", "x.gif", [&](MultiFrameImage& s) { return Peer::initGIFImage(s, missing + ".gif"); },
         ImageOpenResult::unreadable, 0},
        {"GIF, empty path", "x.gif", [&](MultiFrameImage& s) { return Peer::initGIFImage(s, {}); }, ImageOpenResult::unreadable, 0},
        {"icon file", "x.icns", [&](MultiFrameImage& s) { return Peer::initICNSImage(s, icns); }, ImageOpenResult::ok, 1},
        {"icon file, no file", "x.icns", [&](MultiFrameImage& s) { return Peer::initICNSImage(s, missing + ".icns"); },
         ImageOpenResult::unreadable, 0},
        {"PDF with its password", "x.pdf", [&](MultiFrameImage& s) { return Peer::initPDFDocument(s, locked, "s3cret"); },
         ImageOpenResult::ok, 2},
        {"PDF with another password", "x.pdf", [&](MultiFrameImage& s) { return Peer::initPDFDocument(s, locked, "guess"); },
         ImageOpenResult::wrongPassword, 0},
        {"PDF without a password", "x.pdf", [&](MultiFrameImage& s) { return Peer::initPDFDocument(s, locked, {}); },
         ImageOpenResult::needsPassword, 0},
        {"PDF, empty path", "x.pdf", [&](MultiFrameImage& s) { return Peer::initPDFDocument(s, {}, {}); },
         ImageOpenResult::unreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        MultiFrameImage source;
        // The type is set first from a bare name, and that file is never read. Each step then runs
        // with the type it belongs to, while the step itself opens the real path.
        ASSERT_TRUE(Peer::initImageType(source, QString::fromLatin1(c.typedAs)));
        // A step that fails leaves a count of 0, and then thumbnail 0 must be null.
        EXPECT_EQ(c.run(source), c.result);
        EXPECT_EQ(source.getImageCount(), c.count);
        EXPECT_EQ(source.getImageThumbnail(0).isNull(), c.count == 0);
    }
    // A GIF's frames keep their own delays; a frame that states none, or 0, lasts 0.1 s.
    MultiFrameImage source;
    // Red has a delay of 0, which becomes 0.1 s. Lime is set to 30, so 0.3 s. Blue has no delay of
    // its own after lime's and is expected at 0.3 s as well.
    ASSERT_TRUE(Peer::initImageType(source, gif));
    ASSERT_EQ(Peer::initGIFImage(source, gif), ImageOpenResult::ok);
    EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(0), 0.1);
    EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(1), 0.3);
    EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(2), 0.3);
    // Index 3 is past the three frames, so its duration is 0.0.
    EXPECT_EQ(source.getGifImageDurationTime(3), 0.0);
}

TEST(MultiFrameImage, PdfPageForExportIsThePageRenderedAnew)
{
    const QString dir = scratchDir("export");
    MultiFrameImage source;
    ASSERT_EQ(openPath(source, writePdf(dir + QStringLiteral("/paper.pdf"), 2)), ImageOpenResult::ok);
    const QImage page = source.getOriginalImage(1);
    // The export is rendered again from the document rather than copied from the displayed page,
    // so it is compared with that page for size, format and pixels.
    const QImage exported = MultiFrameImagePeer::exportPage(source, 1);
    ASSERT_FALSE(exported.isNull());
    EXPECT_EQ(exported.size(), page.size());
    EXPECT_EQ(exported.format(), QImage::Format_ARGB32_Premultiplied);
    // Once converted to the displayed page's format, the premultiplied export must match it pixel
    // for pixel.
    EXPECT_EQ(exported.convertToFormat(page.format()), page);
    for (int index : {-1, 2})
        EXPECT_TRUE(MultiFrameImagePeer::exportPage(source, index).isNull()) << index;

    // A GIF opened on the same source replaces the PDF, so no page can be exported.
    ASSERT_EQ(openPath(source, writeGif(dir + QStringLiteral("/anim.gif"))),
              ImageOpenResult::ok);
    EXPECT_TRUE(MultiFrameImagePeer::exportPage(source, 0).isNull());  // no page of a PDF
}
