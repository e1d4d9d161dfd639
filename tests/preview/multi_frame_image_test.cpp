// Frame and page tables of the multi-image source.

#include "preview/multi_frame_image.h"
#include "preview_fixtures.h"

#include <gtest/gtest.h>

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
    auto u16 = [&](int v) { gif.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(side);
    u16(side);
    gif.append(char(0x80)).append(char(0)).append(char(0));  // a global table of two colours
    gif.append(QByteArray("\xFF\x00\x00\x00\x00\xFF", 6));
    for (int i = 0; i < frames; ++i) {
        gif.append(QByteArray("\x21\xF9\x04\x00", 4));  // graphic control: a delay of 5 hundredths
        u16(5);
        gif.append(char(0)).append(char(0));
        gif.append(char(0x2C));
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

}  // namespace

TEST(MultiFrameImage, GifAndWebPFrameTablesWithTheirDelays)
{
    const QString dir = scratchDir("frames");
    // GIF: the middle frame states no delay and lasts 0.1 s. ImageMagick writes an animated WebP's
    // durations reliably only when they are all the same.
    const std::string varied = "-size 40x30 -delay 20 xc:red -delay 0 xc:green -delay 50 xc:blue";
    const std::string even = "-size 40x30 -delay 20 xc:red xc:green xc:blue";
    const struct {
        const char* name;
        const std::string& frames;
        double delays[3];
    } cases[] = {
        {"anim.gif", varied, {0.2, 0.1, 0.5}},
        {"ANIM.GIF", varied, {0.2, 0.1, 0.5}},
        {"anim.webp", even, {0.2, 0.2, 0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeGif(dir + u'/' + QLatin1String(c.name), c.frames);
        ASSERT_FALSE(path.isEmpty());
        MultiFrameImage source;
        ASSERT_EQ(openPath(source, path), ImageOpenResult::ok);
        ASSERT_EQ(source.getImageCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(i), c.delays[i]) << i;
        EXPECT_EQ(source.getGifImageDurationTime(3), 0.0);
        EXPECT_EQ(source.getGifImageDurationTime(-1), 0.0);
        EXPECT_EQ(source.getOriginalImage(2).size(), QSize(40, 30));
        EXPECT_EQ(source.getOriginalImage(2).pixelColor(5, 5).blue(), 255);
        EXPECT_TRUE(source.getOriginalImage(3).isNull());
        EXPECT_TRUE(source.getGifImage(0).isNull()) << "frames are served from memory only once read";
        source.readAllFrames();
        EXPECT_EQ(source.getGifImage(1).pixelColor(5, 5).green(), source.getOriginalImage(1).pixelColor(5, 5).green());
        EXPECT_TRUE(source.getGifImage(-1).isNull());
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
    const auto attribute = source.getImageAttribute();
    ASSERT_TRUE(attribute);
    EXPECT_NEAR(attribute->iWidth, 419.5, 1.0);  // A5 in points
    EXPECT_TRUE(attribute->strColorModel.isEmpty());
    // Portrait A5: 110 high, 110 × 420 / 595 wide.
    EXPECT_EQ(source.getImageThumbnail(0).size(), QSize(78, 110));
    EXPECT_TRUE(source.getImageThumbnail(3).isNull());
    EXPECT_TRUE(source.getImageThumbnail(-1).isNull());
    EXPECT_EQ(source.getPDFFileContent(1).value_or(QString()).trimmed(), QStringLiteral("Page 2"));
    EXPECT_FALSE(source.getPDFFileContent(3));
    // A failed open leaves nothing of the earlier file.
    EXPECT_EQ(openPath(source, writeBytes(dir + QStringLiteral("/broken.pdf"), "%PDF-1.4 broken")),
              ImageOpenResult::unreadable);
    EXPECT_EQ(source.getImageCount(), 0);
    EXPECT_EQ(openPath(source, dir + QStringLiteral("/x.png")), ImageOpenResult::unsupported);
}

TEST(MultiFrameImage, ManyLargeFramesStayWithinTheMemoryBound)
{
    // 120 frames of 3000 × 3000: 4.3 GB decoded, 2 KB on disk.
    const QString path = writeCraftedGif(scratchDir("crafted") + QStringLiteral("/many.gif"), 3000, 120);
    MultiFrameImage source;
    ASSERT_EQ(openPath(source, path), ImageOpenResult::ok);
    ASSERT_EQ(source.getImageCount(), 120);
    EXPECT_DOUBLE_EQ(source.getGifImageDurationTime(119), 0.05);
    source.readAllFrames();
    EXPECT_LE(source.storedFrameBytes(), MultiFrameImage::kFrameMemoryBudget);
    EXPECT_GT(source.storedFrameBytes(), 0);
    // A frame past the budget is decoded again when asked for.
    EXPECT_EQ(source.getGifImage(119).size(), QSize(3000, 3000));
}
