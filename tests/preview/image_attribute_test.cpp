// The attribute reader on what a picture file's own blocks say. GIF and icon files, whose Qt readers
// state no pixel format before decoding: a GIF is read by its blocks up to the first frame, an icon file
// by its first picture element; where Qt's reader gives a size, the viewer shows that size, so the
// reader's answer is held against it. The colour model PNG, JPEG and TIFF headers state; and what the
// bound on the walks through those headers leaves unfound in a file of nothing but blocks.

#include "preview/dynamic_image.h"
#include "preview_fixtures.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QProcess>
#include <QtEndian>

#include <zlib.h>

#include <gtest/gtest.h>

using namespace preview_test;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A profile of Qt's making under a name of the test's own.
QByteArray testProfile()
{
    QColorSpace space(QColorSpace::AdobeRgb);
    space.setDescription(QStringLiteral("Wide Test RGB"));
    return space.iccProfile();
}

QString writeProfile(const QString& path)
{
    return writeBytes(path, testProfile());
}

// The size Qt's reader gives the first picture, as the viewer shows it.
QSize shownSize(const QString& path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    return size.isValid() ? size : reader.read().size();
}

QByteArray bigEndian32(qsizetype value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(quint32(value), bytes.data());
    return bytes;
}

QByteArray icnsElement(const char* type, const QByteArray& data)
{
    return QByteArray(type, 4) + bigEndian32(8 + data.size()) + data;
}

QByteArray icnsFile(const QList<QByteArray>& elements)
{
    const QByteArray body = elements.join();
    return QByteArray("icns") + bigEndian32(8 + body.size()) + body;
}

QByteArray pngOf(QSize size, QImage::Format format)
{
    QImage image(size, format);
    image.fill(QColor(90, 90, 90));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// One channel of a 16x16 picture in the old run-length encoding: two runs of 128 literal bytes.
QByteArray literalChannel(char value)
{
    return (QByteArray(1, '\x7F') + QByteArray(128, value)).repeated(2);
}

// ImageMagick's own reading of a file, by `identify`'s format escapes, so that a fixture is known to hold
// what its row says.
QString identified(const QString& path, const char* escapes)
{
    QProcess identify;
    identify.start(QStringLiteral("/usr/bin/identify"), {QStringLiteral("-format"), QString::fromLatin1(escapes), path});
    identify.waitForFinished(30000);
    return QString::fromUtf8(identify.readAllStandardOutput()).simplified();
}

// Where the entry of `tag` lies in the first directory of a little-endian TIFF file; -1 when it has none.
qsizetype tiffEntry(const QByteArray& tiff, quint16 tag)
{
    if (!tiff.startsWith(QByteArray("II*\0", 4)))
        return -1;
    const qsizetype directory = qFromLittleEndian<quint32>(tiff.constData() + 4);
    if (directory + 2 > tiff.size())
        return -1;
    const int count = qFromLittleEndian<quint16>(tiff.constData() + directory);
    for (qsizetype entry = directory + 2; entry < directory + 2 + count * 12 && entry + 12 <= tiff.size(); entry += 12)
        if (qFromLittleEndian<quint16>(tiff.constData() + entry) == tag)
            return entry;
    return -1;
}

QByteArray withTiffPhotometric(QByteArray tiff, quint16 type, quint32 value)
{
    const qsizetype entry = tiffEntry(tiff, 262);
    if (entry < 0)
        return {};
    qToLittleEndian<quint16>(type, tiff.data() + entry + 2);
    qToLittleEndian<quint32>(value, tiff.data() + entry + 8);
    return tiff;
}

QByteArray withByte(QByteArray bytes, qsizetype at, char value)
{
    if (at >= bytes.size())
        return {};
    bytes[at] = value;
    return bytes;
}

}  // namespace

TEST(ImageAttribute, GifsAreRgbWithTheSizeAndProfileOfTheirFirstFrame)
{
    const QString dir = scratchDir("gif-attributes");
    const QString profile = writeProfile(dir + QStringLiteral("/wide.icc"));
    ASSERT_FALSE(profile.isEmpty());
    const std::string iccOption = " -profile '" + profile.toStdString() + "'";
    // A screen descriptor of 0x0 over a first frame at (2, 3): each side reaches to the frame's edge.
    QByteArray zeroScreen = fileBytes(writeHandGif(dir + QStringLiteral("/z.gif"), QSize(6, 4), "red"));
    ASSERT_EQ(zeroScreen.at(44), '\x2C');
    zeroScreen.replace(6, 4, QByteArray(4, '\0'));
    zeroScreen.replace(45, 4, QByteArray("\x02\x00\x03\x00", 4));
    const struct {
        const char* name;
        QString path;
        QSize size;
        const char* profileName;
    } cases[] = {
        {"still", writeHandGif(dir + QStringLiteral("/still.gif"), QSize(8, 8), "red"), {8, 8}, ""},
        {"a gray palette is still an RGB palette", writeGif(dir + QStringLiteral("/gray.gif"), "-size 5x3 xc:gray50"),
         {5, 3}, ""},
        {"animated", writeHandGif(dir + QStringLiteral("/anim.gif"), QSize(12, 7), "red:10 blue:10 green"), {12, 7}, ""},
        {"animated, later frames larger",
         writeGif(dir + QStringLiteral("/grows.gif"), "-size 30x20 xc:red -size 40x40 xc:blue"), {30, 20}, ""},
        {"profile, by ImageMagick", writeGif(dir + QStringLiteral("/icc.gif"), "-size 9x9 xc:red" + iccOption),
         {9, 9}, "Wide Test RGB"},
        {"animated with a profile, by ImageMagick",
         writeGif(dir + QStringLiteral("/icc-anim.gif"), "-size 9x9 xc:red xc:blue" + iccOption), {9, 9},
         "Wide Test RGB"},
        {"profile over several sub-blocks, before frames with delays",
         writeHandGif(dir + QStringLiteral("/icc-hand.gif"), QSize(8, 8), "red:5 blue:5", profile), {8, 8},
         "Wide Test RGB"},
        {"screen of 0x0", writeBytes(dir + QStringLiteral("/zero-screen.gif"), zeroScreen), {8, 7}, ""},
        {"named like a PNG: the content decides",
         writeHandGif(dir + QStringLiteral("/named.png"), QSize(3, 2), "blue"), {3, 2}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        ASSERT_GT(fileBytes(c.path).size(), 0);
        const auto attribute = DynamicImage::getImageAttribute(c.path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(QSize(int(attribute->iWidth), int(attribute->iHeight)), c.size);
        EXPECT_EQ(shownSize(c.path), c.size);
        EXPECT_EQ(attribute->strColorModel, QStringLiteral("RGB"));
        EXPECT_EQ(attribute->strProfileName, QString::fromLatin1(c.profileName));
    }
}

// The blocks up to the first frame must be whole; what follows them is not looked at.
TEST(ImageAttribute, AGifDamagedBeforeItsFirstFrameGivesNothing)
{
    const QString dir = scratchDir("gif-damage");
    const QString profile = writeProfile(dir + QStringLiteral("/wide.icc"));
    const QString junk = writeBytes(dir + QStringLiteral("/junk.icc"), QByteArray("not a profile ").repeated(40));
    const QByteArray plain = fileBytes(writeHandGif(dir + QStringLiteral("/plain.gif"), QSize(8, 8), "red"));
    const QByteArray withIcc = fileBytes(writeHandGif(dir + QStringLiteral("/icc.gif"), QSize(8, 8), "red", profile));
    const QByteArray withJunk = fileBytes(writeHandGif(dir + QStringLiteral("/junk.gif"), QSize(8, 8), "red", junk));
    // Header and screen (13 bytes), a palette of four colours, the loop block; then the profile's block,
    // then the first frame.
    const qsizetype lead = 44;
    const qsizetype frameAt = lead + (withIcc.size() - plain.size());
    ASSERT_EQ(plain.at(lead), '\x2C');
    ASSERT_EQ(withIcc.at(frameAt), '\x2C');
    const auto withComment = [&](qsizetype bytes) {
        QByteArray comment("\x21\xFE");
        const QByteArray subBlock = QByteArray(1, '\xFF') + QByteArray(255, 'c');
        comment += subBlock.repeated(bytes / 255 + 1) + QByteArray(1, '\0');
        return plain.left(lead) + comment + plain.mid(lead);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        bool described;
        const char* profileName;
    } cases[] = {
        {"cut in the screen descriptor", withIcc.left(10), false, ""},
        {"cut in the palette", withIcc.left(20), false, ""},
        {"cut in the profile", withIcc.left(lead + 100), false, ""},
        {"cut in the first frame's descriptor", withIcc.left(frameAt + 5), false, ""},
        {"cut in the first frame's pixels", withIcc.left(frameAt + 12), true, "Wide Test RGB"},
        {"no frame before the trailer", plain.left(lead) + "\x3B", false, ""},
        {"junk where a block should begin", plain.left(lead) + "junk", false, ""},
        {"a profile block that holds no profile", withJunk, true, ""},
        {"a comment before the first frame", withComment(300), true, ""},
        {"more before the first frame than any profile", withComment(18 * 1024 * 1024), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir + QStringLiteral("/case.gif"), c.bytes);
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_EQ(attribute.has_value(), c.described);
        if (!attribute)
            continue;
        EXPECT_EQ(attribute->iWidth, 8);
        EXPECT_EQ(attribute->iHeight, 8);
        EXPECT_EQ(attribute->strColorModel, QStringLiteral("RGB"));
        EXPECT_EQ(attribute->strProfileName, QString::fromLatin1(c.profileName));
    }
}

// An icon file is described by its first picture element, as Qt's reader shows it first.
TEST(ImageAttribute, IconFilesAreDescribedByTheirFirstPicture)
{
    const QString dir = scratchDir("icns-attributes");
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString byQt = dir + QStringLiteral("/qt.icns");
    ASSERT_TRUE(red.save(byQt, "ICNS"));
    const QByteArray version = icnsElement("icnV", QByteArray("\x42\x00\x00\x00", 4));
    const QByteArray rgb256 = icnsElement("ic08", pngOf(QSize(256, 256), QImage::Format_RGB32));
    const QByteArray rgb128 = icnsElement("ic07", pngOf(QSize(128, 128), QImage::Format_RGB32));
    const QByteArray gray128 = icnsElement("ic07", pngOf(QSize(128, 128), QImage::Format_Grayscale8));
    const QByteArray oldPixels = icnsElement("is32", literalChannel('\x20') + literalChannel('\x80') + literalChannel('\xE0'));
    const QByteArray oldMask = icnsElement("s8mk", QByteArray(256, '\xFF'));
    const QByteArray oneBit = icnsElement("ICN#", QByteArray(128, '\xAA') + QByteArray(128, '\xFF'));
    // Qt's reader holds both as a palette; only the PNG header tells them apart.
    const QString gray2BitsPng =
        writeConverted(dir + QStringLiteral("/gray.png"), "-size 128x128 gradient: -depth 2 -type Grayscale");
    const QString grayPalettePng = writeConverted(
        dir + QStringLiteral("/palette.png"), "-size 64x128 xc:gray50 -size 64x128 xc:gray20 +append -define png:format=png8");
    const QByteArray gray2Bits = icnsElement("ic07", fileBytes(gray2BitsPng));
    const QByteArray grayPalette = icnsElement("ic07", fileBytes(grayPalettePng));
    const struct {
        const char* name;
        QByteArray bytes;  // empty: the file Qt wrote
        QSize size;
        const char* model;
    } cases[] = {
        {"written by Qt (a table of contents, then a PNG)", {}, {32, 32}, "RGB"},
        {"PNG pictures after a version: the first counts", icnsFile({version, rgb256, rgb128}), {256, 256}, "RGB"},
        {"a gray PNG picture", icnsFile({gray128, rgb256}), {128, 128}, "Gray"},
        {"a 2-bit gray PNG picture after a version", icnsFile({version, gray2Bits}), {128, 128}, "Gray"},
        {"a PNG picture with a palette of grays", icnsFile({grayPalette}), {128, 128}, "RGB"},
        {"old run-length pixels and their mask", icnsFile({oldPixels, oldMask, rgb128}), {16, 16}, "RGB"},
        {"a 1-bit icon with its mask", icnsFile({oneBit}), {32, 32}, "RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.bytes.isEmpty() ? byQt : writeBytes(dir + QStringLiteral("/case.icns"), c.bytes);
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(QSize(int(attribute->iWidth), int(attribute->iHeight)), c.size);
        EXPECT_EQ(shownSize(path), c.size);
        EXPECT_EQ(attribute->strColorModel, QString::fromLatin1(c.model));
        EXPECT_TRUE(attribute->strProfileName.isEmpty());
    }

    QByteArray longerThanTheFile = icnsFile({rgb128});
    qToBigEndian<quint32>(quint32(rgb128.size() + 100), longerThanTheFile.data() + 12);
    QByteArray shorterThanItsHeader = icnsFile({rgb128});
    qToBigEndian<quint32>(4u, shorterThanItsHeader.data() + 12);
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"no picture, only a version", icnsFile({version, oldMask})},
        {"an element longer than the file", longerThanTheFile},
        {"an element shorter than its own header", shorterThanItsHeader},
        {"cut in the first element's header", icnsFile({rgb128}).left(12)},
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DynamicImage::getImageAttribute(writeBytes(dir + QStringLiteral("/damaged.icns"), c.bytes)));
    }

    // A PNG picture whose header is damaged tells what the same bytes tell as a PNG file.
    const QByteArray damagedPng = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40, 'x');
    const auto asIcon = DynamicImage::getImageAttribute(
        writeBytes(dir + QStringLiteral("/damaged.icns"), icnsFile({icnsElement("ic07", damagedPng), rgb128})));
    const auto asFile = DynamicImage::getImageAttribute(writeBytes(dir + QStringLiteral("/damaged.png"), damagedPng));
    ASSERT_EQ(asIcon.has_value(), asFile.has_value());
    if (asIcon) {
        EXPECT_EQ(asIcon->iWidth, asFile->iWidth);
        EXPECT_EQ(asIcon->strColorModel, asFile->strColorModel);
    }
}

// Each block a header walk passes costs a read from the file: a header of nothing but blocks is given up
// on, so that it cannot hold the caller (what lies after it is then not found: no size, model or profile),
// and one of as many blocks as a real file has is still read to its end.
TEST(ImageAttribute, HeaderWalksEndSoonOnFilesOfEndlessBlocks)
{
    const QString dir = scratchDir("endless-headers");
    const QByteArray profile = testProfile();
    const auto jpegSegment = [](char marker, const QByteArray& data) {
        QByteArray segment("\xFF");
        segment += marker;
        return segment + bigEndian32(data.size() + 2).mid(2) + data;
    };
    // A frame of four components (8x8, 8 bits), so that reaching it says "CMYK".
    const QByteArray cmykFrame = jpegSegment(
        '\xC0', QByteArray("\x08\x00\x08\x00\x08\x04", 6) + QByteArray("\x01\x11\x00\x02\x11\x00\x03\x11\x00\x04\x11\x00", 12));
    // The profile in 256 numbered parts, the most a JPEG can split it into.
    QByteArray profileParts;
    const qsizetype partSize = profile.size() / 256 + 1;
    for (int part = 0; part * partSize < profile.size(); ++part)
        profileParts += jpegSegment('\xE2', QByteArray("ICC_PROFILE\0", 12) + char(part + 1) + char(0)
                                                 + profile.mid(part * partSize, partSize));
    const auto pngChunk = [](const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        return bigEndian32(data.size()) + body
            + bigEndian32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    };
    const QByteArray pngHeader = QByteArray("\x89PNG\r\n\x1a\n")
        + pngChunk("IHDR", QByteArray("\0\0\0\x08\0\0\0\x08\x08\x02\0\0\0", 13));
    QByteArray compressedProfile(int(compressBound(uLong(profile.size()))), '\0');
    uLongf compressedSize = uLongf(compressedProfile.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressedProfile.data()), &compressedSize,
                       reinterpret_cast<const Bytef*>(profile.constData()), uLong(profile.size())), Z_OK);
    const QByteArray pngProfile = pngChunk("iCCP", QByteArray("icc\0\0", 5) + compressedProfile.left(compressedSize));
    // Eight red rows of eight pixels, each after its filter byte, so that Qt's reader finds the size.
    const QByteArray rows = (QByteArray(1, '\0') + QByteArray("\xFF\0\0", 3).repeated(8)).repeated(8);
    QByteArray pixels(int(compressBound(uLong(rows.size()))), '\0');
    uLongf pixelsSize = uLongf(pixels.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(pixels.data()), &pixelsSize,
                       reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size())), Z_OK);
    const QByteArray pngEnd = pngChunk("IDAT", pixels.left(int(pixelsSize))) + pngChunk("IEND", {});
    const QByteArray end = "\xFF\xD9";
    QByteArray wholeJpeg;
    {
        QBuffer buffer(&wholeJpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(&buffer, "JPEG"));
    }
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size;
        const char* model;
        const char* profileName;
    } cases[] = {
        {"a JPEG whose profile comes in 256 parts", "\xFF\xD8" + profileParts + cmykFrame + end, {8, 8}, "CMYK",
         "Wide Test RGB"},
        {"a JPEG of fill bytes", "\xFF\xD8" + QByteArray(2 * 1024 * 1024, '\xFF') + profileParts + cmykFrame + end,
         {0, 0}, "", ""},
        // Qt's own reader takes seconds over these, and then finds the size.
        {"a JPEG of many short comments", "\xFF\xD8" + jpegSegment('\xFE', "c").repeated(30000) + wholeJpeg.mid(2),
         {0, 0}, "", ""},
        {"a JPEG of empty segments",
         "\xFF\xD8" + jpegSegment('\xEF', {}).repeated(1024 * 1024) + profileParts + cmykFrame + end, {0, 0}, "", ""},
        {"a PNG whose profile follows a few chunks", pngHeader + pngChunk("prIv", {}).repeated(100) + pngProfile + pngEnd,
         {8, 8}, "RGB",
         "Wide Test RGB"},
        {"a PNG of empty chunks", pngHeader + pngChunk("prIv", {}).repeated(600 * 1024) + pngProfile + pngEnd, {8, 8},
         "RGB", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir + QStringLiteral("/endless"), c.bytes);
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(QSize(int(attribute->iWidth), int(attribute->iHeight)), c.size);
        EXPECT_EQ(attribute->strColorModel, QString::fromLatin1(c.model));
        EXPECT_EQ(attribute->strProfileName, QString::fromLatin1(c.profileName));
    }
}

// Bytes between segments that begin no marker are passed over to the next one, as the JPEG library, and so
// Qt's reader and ImageMagick, pass them over: a writer that leaves a few after a segment, or gives its Exif
// segment a length four bytes short, makes a picture every viewer shows.
TEST(ImageAttribute, JpegsWithStrayBytesBetweenSegmentsKeepTheirSizeAndModel)
{
    const QString dir = scratchDir("stray-bytes");
    const QString made = writeConverted(dir + QStringLiteral("/sound.jpg"), "-size 40x30 xc:red");
    ASSERT_FALSE(made.isEmpty());
    const QByteArray sound = fileBytes(made);
    ASSERT_TRUE(sound.startsWith("\xFF\xD8\xFF\xE0"));
    const qsizetype afterApp0 = 4 + qFromBigEndian<quint16>(sound.constData() + 4);
    // An Exif segment of an empty big-endian directory: the last four bytes of its data lie beyond the
    // length it states.
    const QByteArray exifData = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20);
    QByteArray shortExif("\xFF\xE1");
    shortExif += bigEndian32(exifData.size() + 2 - 4).mid(2) + exifData;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"sixteen bytes after the JFIF segment",
         sound.left(afterApp0) + QByteArray("0123456789abcdef") + sound.mid(afterApp0)},
        {"an Exif segment four bytes short", sound.left(afterApp0) + shortExif + sound.mid(afterApp0)},
        {"stray bytes holding a stuffed 0xFF 0x00",
         sound.left(afterApp0) + QByteArray("ab\xFF\0cd", 6) + sound.mid(afterApp0)},
        {"as written", sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeBytes(dir + QStringLiteral("/stray.jpg"), c.bytes);
        ASSERT_EQ(shownSize(path), QSize(40, 30));
        ASSERT_EQ(identified(path, "%wx%h %[colorspace]"), QStringLiteral("40x30 sRGB"));
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(QSize(int(attribute->iWidth), int(attribute->iHeight)), QSize(40, 30));
        EXPECT_EQ(attribute->strColorModel, QStringLiteral("RGB"));
    }
}

// The colour model is the one the stored picture is in, as its header states it, not the pixel format Qt
// decodes it to: CMYK and Lab become RGB pixels, gray with alpha colour ones, few-bit gray a palette. A
// palette is named by the space of its colours, RGB, even when they are all gray. Formats without such
// a header go by Qt's reader, gray for those that are gray or bilevel by definition.
TEST(ImageAttribute, ColourModelIsTheOneTheFileStates)
{
    const QString dir = scratchDir("colour-models");
    const struct {
        const char* file;
        std::string convert;   // what makes the picture, 8x8, in ImageMagick's arguments
        const char* escapes;   // what ImageMagick reads back from it...
        const char* stored;    // ...and must find
        const char* model;
    } cases[] = {
        {"gray-alpha.png", "-size 8x8 xc:gray50 -alpha set -channel A -evaluate set 50% +channel -type GrayscaleAlpha",
         "%[png:IHDR.color_type] %[png:IHDR.bit_depth]", "4 (GrayAlpha) 8", "Gray"},
        {"gray-2-bits.png", "-size 8x8 gradient: -depth 2 -type Grayscale", "%[png:IHDR.color_type] %[png:IHDR.bit_depth]",
         "0 (Grayscale) 2", "Gray"},
        {"gray-16-bits.png", "-size 8x8 gradient: -depth 16 -type Grayscale",
         "%[png:IHDR.color_type] %[png:IHDR.bit_depth]", "0 (Grayscale) 16", "Gray"},
        {"gray-palette.png", "-size 4x8 xc:gray50 -size 4x8 xc:gray20 +append -define png:format=png8",
         "%[png:IHDR.color_type] %[png:PLTE.number_colors] %[type]", "3 (Indexed) 2 Grayscale", "RGB"},
        {"rgb.png", "-size 8x8 xc:red -define png:format=png24", "%[png:IHDR.color_type]", "2 (Truecolor)", "RGB"},
        {"rgba.png", "-size 8x8 xc:red -define png:format=png32", "%[png:IHDR.color_type]", "6 (RGBA)", "RGB"},
        // ImageMagick stores CMYK as YCCK, which its Adobe segment tells.
        {"cmyk.jpg", "-size 8x8 xc:red -colorspace CMYK", "%[colorspace] %[jpeg:colorspace]", "CMYK 4", "CMYK"},
        {"gray.jpg", "-size 8x8 xc:gray50 -type Grayscale", "%[colorspace] %[jpeg:colorspace]", "Gray 1", "Gray"},
        {"rgb.jpg", "-size 8x8 xc:red", "%[colorspace] %[jpeg:colorspace]", "sRGB 2", "RGB"},
        {"cmyk.tif", "-size 8x8 xc:red -colorspace CMYK", "%[tiff:photometric] %[tiff:endian]", "separated lsb", "CMYK"},
        {"cmyk-big-endian.tif", "-size 8x8 xc:red -colorspace CMYK -define tiff:endian=msb",
         "%[tiff:photometric] %[tiff:endian]", "separated msb", "CMYK"},
        {"lab.tif", "-size 8x8 xc:red -colorspace Lab", "%[tiff:photometric]", "CIELAB", "Lab"},
        {"black-is-zero.tif", "-size 8x8 xc:gray50 -type Grayscale", "%[tiff:photometric]", "min-is-black", "Gray"},
        {"white-is-zero.tif", "-size 8x8 xc:white -monochrome -define quantum:polarity=min-is-white",
         "%[tiff:photometric]", "min-is-white", "Gray"},
        {"palette.tif", "-size 8x8 xc:red -type Palette", "%[tiff:photometric]", "palette", "RGB"},
        {"ycbcr.tif", "-size 8x8 xc:red -colorspace YCbCr", "%[tiff:photometric]", "YCBCR", "RGB"},
        {"rgb.tif", "-size 8x8 xc:red -type TrueColor", "%[tiff:photometric]", "RGB", "RGB"},
        {"gray-palette.bmp", "-size 8x8 gradient: -type Palette", "%m %r %z", "BMP PseudoClass Gray 4", "RGB"},
        {"black-white.bmp", "-size 8x8 gradient: -monochrome", "%m %r %z", "BMP PseudoClass Gray 1", "RGB"},
        {"rgb.bmp", "-size 8x8 xc:red -type TrueColor", "%m %r", "BMP DirectClass sRGB", "RGB"},
        {"gray.xpm", "-size 8x8 gradient:", "%m %r", "XPM PseudoClass Gray", "RGB"},
        {"gray.pgm", "-size 8x8 gradient:", "%m %r", "PGM DirectClass Gray", "Gray"},
        {"black-white.pbm", "-size 8x8 gradient: -monochrome", "%m %r", "PBM DirectClass Gray", "Gray"},
        // An XBM's defines are named after its file, as ImageMagick writes them (older releases keep a
        // '-' there, which no C name holds and Qt's reader refuses): this name is one of C already.
        {"black_white.xbm", "-size 8x8 gradient: -monochrome", "%m", "XBM", "Gray"},
        {"black-white.wbmp", "-size 8x8 gradient: -monochrome", "%m", "WBMP", "Gray"},
        {"rgb.ppm", "-size 8x8 xc:red", "%m %r", "PPM DirectClass sRGB", "RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = writeConverted(dir + u'/' + QString::fromLatin1(c.file), c.convert);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(identified(path, c.escapes), QString::fromLatin1(c.stored));
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(QSize(int(attribute->iWidth), int(attribute->iHeight)), QSize(8, 8));
        EXPECT_EQ(attribute->strColorModel, QString::fromLatin1(c.model));
    }

    // What the header alone says: a picture cut after it keeps its model, one whose header is cut or
    // holds what its format does not allow has none.
    const QByteArray grayAlpha = fileBytes(dir + QStringLiteral("/gray-alpha.png"));
    const QByteArray cmykJpeg = fileBytes(dir + QStringLiteral("/cmyk.jpg"));
    const QByteArray labTiff = fileBytes(dir + QStringLiteral("/lab.tif"));
    const qsizetype frame = cmykJpeg.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    ASSERT_EQ(cmykJpeg.at(frame + 9), 4);
    const qsizetype adobe = cmykJpeg.indexOf("\xFF\xEE");
    ASSERT_TRUE(adobe > 0 && cmykJpeg.mid(adobe + 4, 5) == "Adobe");
    ASSERT_EQ(cmykJpeg.at(adobe + 15), 2);  // the transform: YCCK
    const qsizetype adobeEnd = adobe + 2 + qFromBigEndian<quint16>(cmykJpeg.constData() + adobe + 2);
    const QByteArray withoutAdobe = cmykJpeg.left(adobe) + cmykJpeg.mid(adobeEnd);
    const qsizetype photometric = tiffEntry(labTiff, 262);
    ASSERT_GT(photometric, 0);
    const qsizetype directory = qFromLittleEndian<quint32>(labTiff.constData() + 4);
    QByteArray withoutPhotometric = labTiff;
    qToLittleEndian<quint16>(65000, withoutPhotometric.data() + photometric);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* model;
    } variants[] = {
        {"PNG cut after its header chunk", grayAlpha.left(33), "Gray"},
        {"PNG cut in its header chunk", grayAlpha.left(20), ""},
        {"PNG of a colour type that does not exist", withByte(grayAlpha, 25, 5), ""},
        {"PNG of gray and alpha in 4 bits", withByte(grayAlpha, 24, 4), ""},
        {"JPEG cut after its frame header", cmykJpeg.left(frame + 22), "CMYK"},
        {"JPEG cut in its frame header", cmykJpeg.left(frame + 9), ""},
        {"JPEG cut before its frame header", cmykJpeg.left(frame), ""},
        {"JPEG of two components", withByte(cmykJpeg, frame + 9, 2), ""},
        {"JPEG of four components without an Adobe segment", withoutAdobe, "CMYK"},
        {"TIFF cut before its directory", labTiff.left(directory), ""},
        {"TIFF cut in its directory", labTiff.left(photometric + 6), ""},
        {"TIFF without a photometric interpretation", withoutPhotometric, ""},
        {"TIFF of ICC L*a*b*", withTiffPhotometric(labTiff, 3, 9), "Lab"},
        {"TIFF of ITU L*a*b*", withTiffPhotometric(labTiff, 3, 10), "Lab"},
        {"TIFF of CIE L*a*b* stored as a long", withTiffPhotometric(labTiff, 4, 8), "Lab"},
        {"TIFF of a photometric interpretation of no listed model", withTiffPhotometric(labTiff, 3, 32844), ""},
    };
    for (const auto& c : variants) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const auto attribute = DynamicImage::getImageAttribute(writeBytes(dir + QStringLiteral("/variant"), c.bytes));
        ASSERT_TRUE(attribute);
        EXPECT_EQ(attribute->strColorModel, QString::fromLatin1(c.model));
    }
}
