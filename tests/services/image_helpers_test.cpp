/*
 * Checks the image helpers against images made on the spot: a tiny WebP encoded losslessly with
 * libwebp from a fixed RGBA buffer, PNGs saved by Qt, and damaged or misnamed copies written to
 * folders from makeScratchDir. The tests cover several things: WebP decoding picked by extension,
 * with straight alpha; null results for damaged, misnamed, empty or folder paths; decoded data
 * outliving the image that made it; the GIF name test; rotation sizes and direction; and
 * conversion to a separate premultiplied bitmap.
 */
#include "services/image_helpers.h"

#include "support/test_env.h"

#include <QFile>
#include <QImageWriter>

#include <webp/encode.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

QString scratch()
{
    return QString::fromStdString(brambole::test::makeScratchDir("images"));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE here returns only from this void helper, not from the calling test, so after a
    // failed open the test goes on with no file written.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// 2 × 1: a fully transparent white pixel and a half-transparent red one, encoded losslessly.
QByteArray transparentWebP()
{
    const std::uint8_t rgba[] = {255, 255, 255, 0, 200, 0, 0, 128};
    std::uint8_t* out = nullptr;
    // The stride is 8 bytes, which is 2 pixels × 4 bytes. The encoder allocates its output and
    // returns the size. The bytes are copied into the QByteArray before WebPFree releases that
    // buffer. A zero size gives an empty array.
    const std::size_t size = WebPEncodeLosslessRGBA(rgba, 2, 1, 8, &out);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
    WebPFree(out);
    return bytes;
}

TEST(ImageHelpers, WebPByExtensionInAnyCaseWithTransparencyKept)
{
    const QString dir = scratch();
    // Each spelling of the extension gets its own file, and every one must go through the WebP
    // decoder.
    for (const char* name : {"photo.webp", "photo.WEBP", "photo.WebP"}) {
        SCOPED_TRACE(name);
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        writeBytes(path, transparentWebP());
        const QImage image = imageAutoAnalyseFileFormat(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(2, 1));
        // A straight RGBA8888 format is what keeps pixel 1 at (200, 0, 0, 128). Premultiplied
        // storage would hold its red as 200 × 128 / 255 ≈ 100.
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // Not premultiplied: the red of a half-transparent pixel is not darkened.
        EXPECT_EQ(image.pixelColor(1, 0), QColor(200, 0, 0, 128));
    }
}

TEST(ImageHelpers, DamagedOrMisnamedFiles)
{
    const QString dir = scratch();
    QByteArray damaged = transparentWebP();
    // Halving the encoded bytes leaves a header with too little data. Both the WebP-only decoder
    // and the auto-detecting one must then give a null image.
    damaged.truncate(damaged.size() / 2);
    writeBytes(dir + QStringLiteral("/damaged.webp"), damaged);
    EXPECT_TRUE(imageFromWebPPath(dir + QStringLiteral("/damaged.webp")).isNull());
    EXPECT_TRUE(imageAutoAnalyseFileFormat(dir + QStringLiteral("/damaged.webp")).isNull());

    QImage png(3, 3, QImage::Format_RGB32);
    png.fill(Qt::green);
    // PNG bytes under a .webp name must come back null, since the name leads to the WebP decoder.
    // The same bytes under .png decode to 3 × 3.
    ASSERT_TRUE(png.save(dir + QStringLiteral("/really-png.webp"), "PNG"));
    EXPECT_TRUE(imageAutoAnalyseFileFormat(dir + QStringLiteral("/really-png.webp")).isNull());
    ASSERT_TRUE(png.save(dir + QStringLiteral("/picture.png"), "PNG"));
    EXPECT_EQ(imageAutoAnalyseFileFormat(dir + QStringLiteral("/picture.png")).size(), QSize(3, 3));

    // Empty paths and a folder path yield null images.
    EXPECT_TRUE(imageAutoAnalyseFileFormat(QString()).isNull());
    EXPECT_TRUE(imageFromWebPPath(QString()).isNull());
    EXPECT_TRUE(imageFromWebPPath(dir).isNull());
}

TEST(ImageHelpers, DecodedImageOutlivesCopiesAndEdits)
{
    const QString path = scratch() + QStringLiteral("/a.webp");
    writeBytes(path, transparentWebP());
    QImage copy;
    {
        const QImage image = imageFromWebPPath(path);
        // The copy shares the data of image. Leaving the block destroys image, so the read below
        // tests the data held by the copy alone.
        copy = image;
    }
    // The borrowed buffer is freed only with the last image sharing it; an edit detaches first.
    EXPECT_EQ(copy.pixelColor(1, 0), QColor(200, 0, 0, 128));
    // Writing makes the copy detach into its own buffer before pixel 0 changes.
    copy.setPixelColor(0, 0, Qt::black);
    EXPECT_EQ(copy.pixelColor(0, 0), QColor(Qt::black));
}

// Smooth drawing may shift a channel by a step or two.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2 &&
           qAbs(a.alpha() - b.alpha()) <= 2;
}

TEST(ImageHelpers, GifTestAndRotations)
{
    struct Case {
        const char* path;
        bool gif;
    };
    // Only a name ending in .gif, in any case, counts. A .gif before another suffix does not, nor
    // does an empty path or a bare "gif" with no dot.
    for (const Case& c : {Case{"a.gif", true}, Case{"b.GIF", true}, Case{"c.gif.png", false}, Case{"", false},
                          Case{"gif", false}}) {
        EXPECT_EQ(globalIsGifImage(QString::fromLatin1(c.path)), c.gif) << c.path;
    }

    QImage wide(200, 100, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // A quarter turn swaps width and height: 200 × 100 becomes 100 × 200 for both imageRotated and
    // rotatedImage.
    EXPECT_EQ(imageRotated(wide, 90).size(), QSize(100, 200));
    EXPECT_EQ(rotatedImage(wide, 90).size(), QSize(100, 200));
    QImage square(100, 100, QImage::Format_ARGB32);
    square.fill(Qt::red);
    // At 45° the bounding box of a 100 × 100 square is 100 × √2 ≈ 141.4 on each side, which comes
    // out as 141.
    EXPECT_EQ(imageRotated(square, 45).size(), QSize(141, 141));
    // The receiver is left as it was.
    EXPECT_EQ(wide.size(), QSize(200, 100));
    // A quarter turn counter-clockwise brings the right end to the top.
    QImage marked(2, 1, QImage::Format_ARGB32);
    marked.setPixelColor(0, 0, Qt::blue);
    marked.setPixelColor(1, 0, Qt::yellow);
    const QImage turned = imageRotated(marked, 90);
    ASSERT_EQ(turned.size(), QSize(1, 2));
    // The 2 × 1 strip becomes 1 × 2, with yellow from x = 1 in the top row and blue in the bottom
    // row. The check uses near() so smoothing does not fail it.
    EXPECT_TRUE(near(turned.pixelColor(0, 0), Qt::yellow));
    EXPECT_TRUE(near(turned.pixelColor(0, 1), Qt::blue));
}

}  // namespace

TEST(ImageHelpers, ConvertToCGImageRendersAnOwnBitmap)
{
    EXPECT_TRUE(globalConvertToCGImage(QImage()).isNull());

    QImage source(3, 2, QImage::Format_RGBA8888);
    source.fill(QColor(255, 0, 0, 128));
    source.setPixelColor(2, 1, QColor(0, 0, 255, 0));
    source.setDevicePixelRatio(2.0);
    const QImage bitmap = globalConvertToCGImage(source);
    EXPECT_EQ(bitmap.size(), source.size());
    // The result must be a new premultiplied ARGB32 buffer (a different bits pointer) with the
    // same size and device pixel ratio.
    EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(bitmap.devicePixelRatio(), 2.0);
    EXPECT_NE(bitmap.constBits(), source.constBits());
    EXPECT_EQ(bitmap.pixelColor(0, 0).alpha(), 128);  // transparency kept, not laid over a colour
    // The pixel is stored premultiplied at alpha 128, and pixelColor converts back to straight
    // colour, so red still reads as 255.
    EXPECT_EQ(bitmap.pixelColor(0, 0).red(), 255);
    EXPECT_EQ(bitmap.pixelColor(2, 1).alpha(), 0);
}
