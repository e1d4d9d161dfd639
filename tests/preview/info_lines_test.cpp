// The information block's texts and the bounded readers behind the viewers.

#include "itemviews/outline_model.h"
#include "itemviews/share_services.h"
#include "preview/dynamic_image.h"
#include "preview/file_kind_rules.h"
#include "preview/info_lines.h"
#include "preview/preview_controller.h"
#include "preview/text_loading.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"
#include "services/file_kind.h"
#include "services/path_strings.h"
#include "services/size_text.h"

#include <QColorSpace>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

using namespace preview_test;

namespace {

// The spy is made before previewFile, so an answer given during the call is caught; otherwise it
// waits up to 20 seconds and returns a marker text that no expected value matches.
QString waitForMoreInfo(PreviewController& pane, const QString& path, OperateFileType type,
                        const TreeItemPtr& item = nullptr)
{
    QSignalSpy ready(&pane, &PreviewController::moreInfoReady);
    pane.previewFile(path, type, item);
    if (ready.isEmpty() && !ready.wait(20000))
        return QStringLiteral("<no answer>");
    return pane.moreInfoText();
}

}  // namespace

// Lengths show as hours, minutes and seconds, each at least two digits, with hours not capped
// (360000 s is 100:00:00) and fractions dropped (1.9 s is 00:00:01); zero, negative, NaN and
// infinite lengths all give 00:00:00.
TEST(PreviewInfoLines, LengthTexts)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {65, "00:01:05"},  {3600, "01:00:00"}, {360000, "100:00:00"}, {0, "00:00:00"}, {-5, "00:00:00"},
        {1.9, "00:00:01"}, {std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "00:00:00"}, {-std::numeric_limits<double>::infinity(), "00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(mediaInfoLine(c.seconds, std::nullopt), QString::fromLatin1(c.text));
    }
    // A picture size comes first, as width x height, joined to the length by ' | '.
    EXPECT_EQ(mediaInfoLine(10, QSize(1920, 1080)), QStringLiteral("1920x1080 | 00:00:10"));
}

TEST(PreviewInfoLines, PictureLineLeavesOutWhatIsAbsent)
{
    const QString size = globalConvertSize(2048);
    // The parts present are joined by ' | ', with the size text last.
    EXPECT_EQ(imageInfoLine({40, 30, QStringLiteral("RGB"), QStringLiteral("sRGB")}, 2048),
              QStringLiteral("40x30 | RGB | sRGB | ") + size);
    // A width of 0 drops the dimensions and an empty profile drops its part; for zero bytes the
    // line is exactly 'RGB | ', and an all-empty attribute gives an empty line.
    EXPECT_EQ(imageInfoLine({0, 30, QStringLiteral("RGB"), {}}, 0), QStringLiteral("RGB | "));
    EXPECT_EQ(imageInfoLine({}, 0), QString());
}

// Names without an extension, such as Makefile, LICENSE and ReadMe, count as text, and extensions
// match in any case (.A, .Dll, .DYLIB, .EXE); Makefile.am, a.tar.gz and an empty name are all
// unknown.
TEST(PreviewInfoLines, KindRulesByName)
{
    const struct {
        const char* name;
        FileType kind;
    } cases[] = {
        {"Makefile", FileType::text},     {"LICENSE", FileType::text},     {"ReadMe", FileType::text},
        {"README.md", FileType::text},    {"Makefile.am", FileType::unknow}, {"a.tar.gz", FileType::unknow},
        {"libz.A", FileType::library},    {"codec.Dll", FileType::library}, {"x.DYLIB", FileType::library},
        {"setup.EXE", FileType::exe},     {"", FileType::unknow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeFileTypeByExtension(QString::fromLatin1(c.name)), c.kind);
    }
    // globalGetPathType is the second rule, and it takes M3U8 in capitals as audio-visual.
    EXPECT_EQ(globalGetPathType(QStringLiteral("clip.M3U8")), FileType::audiovisual);
    // No name is a script or a folder to either rule: a script reads as text.
    for (const char* name : {"run.sh", "tool.py", "build.BAT", "job.pl", "/tmp/", "dir.d", "x.folder"}) {
        SCOPED_TRACE(name);
        for (const FileType kind : {globalGetPathType(QString::fromLatin1(name)), judgeFileTypeByExtension(QString::fromLatin1(name))}) {
            EXPECT_NE(kind, FileType::script);
            EXPECT_NE(kind, FileType::floder);
        }
    }
    EXPECT_EQ(globalGetPathType(QStringLiteral("run.sh")), FileType::text);
}

TEST(PreviewInfoLines, NameKindAndDatesOfLocalItems)
{
    const QString dir = scratchDir("name-kind-dates");
    const QString file = writeBytes(dir + QStringLiteral("/notes.txt"), QByteArray(1500, 'x'));
    // The stamp is set in local time and expected back as year-month-day hours:minutes:seconds.
    const QDateTime stamp(QDate(2023, 3, 4), QTime(5, 6, 7));
    {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QDir(dir).mkpath(QStringLiteral("sub"));
    struct Case {
        const char* name;
        QString path;
        OperateFileType type;
        QString kind;
        QString modified;
    };
    // A file's kind is its type description, ' - ', then its size; a folder's kind is the
    // description alone.
    const Case cases[] = {
        {"file: kind, then its size", file, OperateFileType::LocalNormalFile,
         globalGetTypeDescription(file) + QStringLiteral(" - ") + globalConvertSize(1500),
         QStringLiteral("2023-03-04 05:06:07")},
        {"folder: the kind alone", dir + QStringLiteral("/sub"), OperateFileType::LocalDirectory,
         globalGetTypeDescription(dir + QStringLiteral("/sub")), {}},
        // Nothing to read: no kind text, no size, no dates.
        {"gone", dir + QStringLiteral("/gone.txt"), OperateFileType::Unknow, QString(), QStringLiteral("")},
    };
    PreviewController pane;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pane.previewFile(c.path, c.type);
        EXPECT_EQ(pane.nameText(), globalGetNameOfFilePath(c.path));
        EXPECT_EQ(pane.kindText(), c.kind);
        // The folder case gives a null string, which skips this check, while the gone case gives a
        // non-null empty string, so its modified text must be empty.
        if (!c.modified.isNull()) {
            EXPECT_EQ(pane.modifiedText(), c.modified);
        }
        // Only the gone case has an empty kind, and for it the created text must be empty too.
        if (c.kind.isEmpty()) {
            EXPECT_TRUE(pane.createdText().isEmpty());
        }
    }
}

TEST(PreviewInfoLines, FolderTotalsEveryFileBelowOnAWorker)
{
    const QString dir = scratchDir("folder-size");
    QDir(dir).mkpath(QStringLiteral("a/b"));
    writeBytes(dir + QStringLiteral("/one"), QByteArray(100, 'x'));
    writeBytes(dir + QStringLiteral("/.hidden"), QByteArray(20, 'x'));
    writeBytes(dir + QStringLiteral("/a/b/deep"), QByteArray(3, 'x'));
    // A link counts as itself: the big file it points at is not counted twice.
    const QString big = writeBytes(scratchDir("outside") + QStringLiteral("/big"), QByteArray(100000, 'x'));
    ASSERT_EQ(::symlink(QFile::encodeName(big).constData(), QFile::encodeName(dir + QStringLiteral("/link")).constData()), 0);
    // Expected total: 100 + 20 + 3 = 123 for the plain, hidden and nested files, plus the link
    // itself, whose size is the byte length of the path it holds; the 100,000-byte target outside
    // the folder is not counted.
    const qint64 linkSize = QFile::encodeName(big).size();
    EXPECT_EQ(calculateSizeForLocalDirectory(dir), 123 + linkSize);
    // With the cancel flag already set, the walk gives up and reports 0.
    std::atomic_bool cancelled{true};
    EXPECT_EQ(calculateSizeForLocalDirectory(dir, &cancelled), 0);

    PreviewController pane;
    // The pane reports the same total through moreInfoReady, and unlike a file's, a folder's kind
    // text has no ' - ' size part; an empty folder reports a size of 0.
    EXPECT_EQ(waitForMoreInfo(pane, dir, OperateFileType::LocalDirectory), globalConvertSize(123 + linkSize));
    EXPECT_FALSE(pane.kindText().contains(QStringLiteral(" - ")));
    EXPECT_EQ(waitForMoreInfo(pane, scratchDir("empty"), OperateFileType::LocalDirectory), globalConvertSize(0));

    // Far deeper than a recursion or one descriptor per level allows: 10,000 levels, a file at the bottom.
    const QString deep = scratchDir("deep");
    writeBytes(deep + QStringLiteral("/top"), QByteArray(20, 'x'));
    // Each level is made and opened relative to the one above through that level's descriptor,
    // which is then closed, so no long path is ever formed and at most two descriptors are open at
    // once; a failure leaves level negative and ends the loop.
    int level = ::open(QFile::encodeName(deep).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < 10000 && level >= 0; ++i) {
        const int below = ::mkdirat(level, "d", 0700) == 0 ? ::openat(level, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(level);
        level = below;
    }
    ASSERT_GE(level, 0);
    // O_EXCL makes the bottom file a new one; its 7 bytes plus the 20 of top give the 27 expected.
    const int bottom = ::openat(level, "bottom", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ::close(level);
    ASSERT_GE(bottom, 0);
    ASSERT_EQ(::write(bottom, "1234567", 7), 7);
    ::close(bottom);
    EXPECT_EQ(calculateSizeForLocalDirectory(deep), 27);
    EXPECT_EQ(waitForMoreInfo(pane, deep, OperateFileType::LocalDirectory), globalConvertSize(27));
    // Path-based removal gives up on such a tree; the tests' removal goes down it by descriptors.
    EXPECT_TRUE(brambole::test::removeScratchTree(deep.toStdString()));
}

TEST(PreviewInfoLines, ArchiveFolderUsesTheRecordedSizes)
{
    // Folders' own recorded sizes are not added: root's 7 is left out, which gives 1000 + 24 =
    // 1024 from the two files. A folder with no children reports its own recorded 7.
    auto root = std::make_shared<TreeItem>(browser_test::row(QStringLiteral("docs"), OperateFileType::ArchiveSubDir, 7,
                                                 QStringLiteral("2024-05-06 07:08:09")));
    auto sub = addChildItem(root, browser_test::row(QStringLiteral("docs/sub"), OperateFileType::ArchiveSubDir, 0));
    addChildItem(sub, browser_test::row(QStringLiteral("docs/sub/a"), OperateFileType::ArchiveSubFile, 1000));
    addChildItem(root, browser_test::row(QStringLiteral("docs/b"), OperateFileType::ArchiveSubFile, 24));
    EXPECT_EQ(calculateSizeForArchiveDirectory(root), 1024);
    auto lone = std::make_shared<TreeItem>(browser_test::row(QStringLiteral("empty"), OperateFileType::ArchiveSubDir, 7));
    EXPECT_EQ(calculateSizeForArchiveDirectory(lone), 7);

    PreviewController pane;
    // Given the tree item, the pane has these texts at once, with no signal to wait for, and takes
    // both dates from the record; passing nullptr instead leaves the size and modified texts
    // empty.
    pane.previewFile(QStringLiteral("docs"), OperateFileType::ArchiveSubDir, root);
    EXPECT_EQ(pane.moreInfoText(), globalConvertSize(1024));
    EXPECT_EQ(pane.kindText(), g_strFolderLocalizedString());
    EXPECT_EQ(pane.modifiedText(), QStringLiteral("2024-05-06 07:08:09"));
    EXPECT_EQ(pane.createdText(), QStringLiteral("2024-05-06 07:08:09"));
    pane.previewFile(QStringLiteral("docs"), OperateFileType::ArchiveSubDir, nullptr);
    EXPECT_TRUE(pane.moreInfoText().isEmpty());
    EXPECT_TRUE(pane.modifiedText().isEmpty());
}

// An archive entry is previewed from a copy extracted just now; its dates are the entry's, not the copy's.
TEST(PreviewInfoLines, ArchiveEntryDatesAreTheRecordedOnes)
{
    const QString copy = scratchDir("entry") + QStringLiteral("/notes.txt");
    writeBytes(copy, "words\n");
    const QString recorded = QStringLiteral("2001-02-03 04:05:06");
    auto entry = std::make_shared<TreeItem>(browser_test::row(QStringLiteral("docs/notes.txt"),
                                                              OperateFileType::ArchiveSubFile, 6, recorded));
    PreviewController pane;
    pane.previewFile(copy, OperateFileType::ArchiveSubFile, entry);
    EXPECT_EQ(pane.modifiedText(), recorded);
    EXPECT_EQ(pane.createdText(), recorded);
    // Without a record the copy's modification date stands for both.
    pane.previewFile(copy, OperateFileType::ArchiveSubFile, nullptr);
    EXPECT_FALSE(pane.modifiedText().isEmpty());
    EXPECT_EQ(pane.createdText(), pane.modifiedText());
}

TEST(PreviewInfoLines, PictureAndMediumLines)
{
    const QString dir = scratchDir("lines");
    const QString png = writePicture(dir + QStringLiteral("/p.png"), QSize(40, 30));
    const QString webp = writePicture(dir + QStringLiteral("/P.WEBP"), QSize(31, 17), "WEBP");
    const QString wav = writeWav(dir + QStringLiteral("/s.wav"), 3);
    PreviewController pane;
    // Here only the start of the line is checked: the dimensions and an RGB model.
    EXPECT_TRUE(waitForMoreInfo(pane, png, OperateFileType::LocalNormalFile).startsWith(QStringLiteral("40x30 | RGB | ")));
    // The model the file states, which Qt's reader would give as RGB pixels.
    const QString cmyk = writeConverted(dir + QStringLiteral("/c.jpg"), "-size 12x9 xc:red -colorspace CMYK");
    // The JPEG states CMYK and no profile name is expected, so the line is dimensions, model and
    // size only.
    EXPECT_EQ(waitForMoreInfo(pane, cmyk, OperateFileType::LocalNormalFile),
              QStringLiteral("12x9 | CMYK | ") + globalConvertSize(QFileInfo(cmyk).size()));
    // WebP: the size from the header, no colour model or profile.
    EXPECT_EQ(waitForMoreInfo(pane, webp, OperateFileType::LocalNormalFile),
              QStringLiteral("31x17 | ") + globalConvertSize(QFileInfo(webp).size()));
    // A WAV gives only its length, three seconds, with no picture size.
    EXPECT_EQ(waitForMoreInfo(pane, wav, OperateFileType::LocalNormalFile), QStringLiteral("00:00:03"));
    // GIF and icon files: their readers in Qt name no pixel format before decoding.
    const QString gif = writeHandGif(dir + QStringLiteral("/g.gif"), QSize(8, 8), "red:10 blue:10");
    EXPECT_EQ(waitForMoreInfo(pane, gif, OperateFileType::LocalNormalFile),
              QStringLiteral("8x8 | RGB | ") + globalConvertSize(QFileInfo(gif).size()));
    const QString icns = writePicture(dir + QStringLiteral("/i.icns"), QSize(32, 32), "ICNS");
    EXPECT_EQ(waitForMoreInfo(pane, icns, OperateFileType::LocalNormalFile),
              QStringLiteral("32x32 | RGB | ") + globalConvertSize(QFileInfo(icns).size()));
    // A missing file, a text file and an empty path all give no attribute.
    EXPECT_FALSE(DynamicImage::getImageAttribute(dir + QStringLiteral("/missing.webp")));
    EXPECT_FALSE(DynamicImage::getImageAttribute(writeBytes(dir + QStringLiteral("/t.txt"), "text")));
    EXPECT_FALSE(DynamicImage::getImageAttribute(QString()));
}

// A picture with a palette is named by the space its palette's colours are in, RGB, whatever they are;
// a gray picture of few bits, which Qt's reader holds as a palette too, is gray. Made with Python, so
// that no Qt writer decides what the files hold.
TEST(PreviewInfoLines, ColourModelOfPalettePictures)
{
    const QString dir = scratchDir("palette");
    // Every palette case expects RGB, even one whose palette holds only grays, while colour type 0
    // at 1 and 4 bits expects Gray.
    const struct {
        const char* name;
        int bitDepth;
        int colourType;  // 0 gray, 3 palette
        const char* palette;
        const char* model;
    } cases[] = {
        {"red-blue.png", 1, 3, "ff0000 0000ff", "RGB"},
        {"black-white.png", 1, 3, "000000 ffffff", "RGB"},
        {"grays.png", 2, 3, "000000 555555 aaaaaa ffffff", "RGB"},
        {"one-green.png", 4, 3, "000000 808080 00ff00", "RGB"},
        {"bilevel.png", 1, 0, "", "Gray"},
        {"gray4.png", 4, 0, "", "Gray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + u'/' + QString::fromLatin1(c.name);
        // The script writes an 8 by 8 PNG from its arguments: path, bit depth, colour type and the
        // palette's hex colours. A palette chunk is added only when colours are given, and every
        // row holds the same bytes.
        const std::string command = "python3 -c 'import struct, sys, zlib\n"
                                    "path, depth, kind, colours = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4].split()\n"
                                    "w = h = 8\n"
                                    "def chunk(t, d): return struct.pack(\">I\", len(d)) + t + d + struct.pack(\">I\", zlib.crc32(t + d))\n"
                                    "row = b\"\\0\" + bytes([0x11]) * ((w * depth + 7) // 8)\n"
                                    "png = b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, h, depth, kind, 0, 0, 0))\n"
                                    "if colours: png += chunk(b\"PLTE\", b\"\".join(bytes.fromhex(c) for c in colours))\n"
                                    "open(path, \"wb\").write(png + chunk(b\"IDAT\", zlib.compress(row * h)) + chunk(b\"IEND\", b\"\"))' '"
            + path.toStdString() + "' " + std::to_string(c.bitDepth) + " " + std::to_string(c.colourType) + " '"
            + c.palette + "'";
        ASSERT_EQ(brambole::test::runCommand(command), 0);
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        // A width of 8 shows that the header was read before the model is compared.
        EXPECT_EQ(attribute->iWidth, 8);
        EXPECT_EQ(attribute->strColorModel, QString::fromLatin1(c.model));
    }
}

TEST(PreviewInfoLines, LongTextIsCutWithANoteAndNeverUnescaped)
{
    const QString dir = scratchDir("long-text");
    // Past the limit a multi-byte character is split by the cut: the part before it still decodes as UTF-8.
    QByteArray bytes(kPreviewTextLimit - 1, 'a');
    bytes += QStringLiteral("\u00e9 tail").toUtf8();
    const QString path = writeBytes(dir + QStringLiteral("/long.txt"), bytes);
    const PreviewText text = loadPreviewText(path);
    EXPECT_TRUE(text.opened);
    EXPECT_TRUE(text.cut);
    EXPECT_EQ(text.text.size(), kPreviewTextLimit - 1);

    // Text in a single-byte Cyrillic encoding that contains %41 and a bare % must come back with
    // those characters as written, not decoded as percent escapes.
    const QString escaped = writeBytes(dir + QStringLiteral("/escaped.txt"),
                                       encoded("windows-1251", QStringLiteral("Цена 100%41 скидка 20% сегодня, "
                                                                              "русский текст для определения кодировки")));
    EXPECT_TRUE(loadPreviewText(escaped).text.startsWith(QStringLiteral("Цена 100%41 скидка 20%")));

    PreviewController pane;
    QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
    pane.previewFile(path, OperateFileType::LocalNormalFile);
    ASSERT_TRUE(ready.wait(20000));
    ASSERT_NE(pane.viewerArea()->cutNote(), nullptr);
    EXPECT_FALSE(pane.viewerArea()->cutNote()->text().isEmpty());
    // The spy is made before isTextComplete is checked, so completion between the check and the
    // wait is not lost.
    QSignalSpy complete(pane.viewerArea(), &ViewerArea::textComplete);
    if (!pane.viewerArea()->isTextComplete()) {
        ASSERT_TRUE(complete.wait(20000));
    }
    // The one long line arrives broken into lines of at most 10,000 characters.
    EXPECT_EQ(pane.viewerArea()->textView()->document()->characterCount() - 1,
              kPreviewTextLimit - 1 + (kPreviewTextLimit - 2) / 10000);
}

TEST(PreviewInfoLines, HugePictureIsDecodedScaled)
{
    // Past the readers' allocation limit in pixels, but small on disk.
    const QString dir = scratchDir("huge");
    // A 9000 by 9000 picture at 8 bits per channel with identical rows, compressed at the fastest
    // setting, keeps the file small on disk.
    const int side = 9000;
    const std::string command = "python3 -c 'import struct, sys, zlib\n"
                                "w = h = int(sys.argv[2])\n"
                                "def chunk(t, d): return struct.pack(\">I\", len(d)) + t + d + struct.pack(\">I\", zlib.crc32(t + d))\n"
                                "z = zlib.compressobj(1)\n"
                                "row = b\"\\0\" + b\"\\x80\" * (w * 3)\n"
                                "data = b\"\".join(z.compress(row) for _ in range(h)) + z.flush()\n"
                                "open(sys.argv[1], \"wb\").write(b\"\\x89PNG\\r\\n\\x1a\\n\" + chunk(b\"IHDR\", struct.pack(\">IIBBBBB\", w, h, 8, 2, 0, 0, 0)) + chunk(b\"IDAT\", data) + chunk(b\"IEND\", b\"\"))' '"
        + dir.toStdString() + "/huge.png' " + std::to_string(side);
    ASSERT_EQ(brambole::test::runCommand(command), 0);
    // loadPreviewImage gives a square of kScaledDecodeSide on a side, while the attribute still
    // reads the full width of 9000 from the header.
    const QImage image = loadPreviewImage(dir + QStringLiteral("/huge.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(kScaledDecodeSide, kScaledDecodeSide));
    const auto attribute = DynamicImage::getImageAttribute(dir + QStringLiteral("/huge.png"));
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->iWidth, side);
}

TEST(PreviewInfoLines, TextIsFedInPiecesWithOverlongLinesBroken)
{
    const struct {
        QString text;
        QStringList chunks;
    } cases[] = {
        {QStringLiteral("ab\ncd\n"), {QStringLiteral("ab\ncd\n")}},
        {QStringLiteral("abcdefg"), {QStringLiteral("abc\ndef\ng")}},
        {QStringLiteral("abc\nabcd\n"), {QStringLiteral("abc\nabc\nd\n")}},
        {QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The third argument is the longest line allowed and the second the size the pieces aim
        // for. With 3, abcdefg becomes abc, def and g; in the third case only the overlong line is
        // broken, and empty text gives no pieces.
        EXPECT_EQ(previewTextChunks(c.text, 100, 3), c.chunks);
    }
    // Pieces end at a line's end once they are long enough, and together give the whole text.
    const QStringList pieces = previewTextChunks(QStringLiteral("aa\nbb\ncc\n"), 4, 10);
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("aa\nbb\n"), QStringLiteral("cc\n")}));
}

TEST(PreviewInfoLines, RotatedVideoReportsItsSizeAsShown)
{
    const struct {
        int degrees;
        QSize shown;
    } cases[] = {{0, {1920, 1080}}, {90, {1080, 1920}}, {180, {1920, 1080}}, {270, {1080, 1920}},
                 {-90, {1080, 1920}}, {450, {1080, 1920}}, {45, {1920, 1080}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(shownPictureSize(QSize(1920, 1080), c.degrees), c.shown);
    }
    EXPECT_EQ(mediaInfoLine(10.0, shownPictureSize(QSize(1920, 1080), 90)), QStringLiteral("1080x1920 | 00:00:10"));
    // The player hands the orientation over as a number or in the media framework's text form.
    const struct {
        QVariant value;
        int degrees;
    } values[] = {{QVariant(90), 90},
                  {QVariant(QStringLiteral("rotate-90")), 90},
                  {QVariant(QStringLiteral("rotate-270")), 270},
                  {QVariant(QStringLiteral("flip-rotate-90")), 90},
                  {QVariant(QStringLiteral("rotate-0")), 0},
                  {QVariant(QStringLiteral("sideways")), 0},
                  {QVariant(), 0}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.value.toString().toStdString());
        EXPECT_EQ(orientationDegrees(v.value), v.degrees);
    }
}

// The colour profile's name comes from the file's own blocks, so a picture too large to decode quickly
// names it as well as a small one.
TEST(PreviewInfoLines, ProfileNameOfAnyPictureSize)
{
    const QString dir = scratchDir("profile");
    // The description set here is what the file's profile must carry back as its name.
    QColorSpace space(QColorSpace::AdobeRgb);
    space.setDescription(QStringLiteral("Wide Test RGB"));
    const struct {
        const char* name;
        QSize size;
        bool withProfile;
    } cases[] = {
        {"large.png", {2100, 2100}, true},
        {"small.png", {20, 10}, true},
        {"large.jpg", {2100, 2100}, true},
        {"small.tif", {20, 10}, true},
        {"plain.png", {2100, 2100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        if (c.withProfile)
            image.setColorSpace(space);
        const QString path = dir + u'/' + QString::fromLatin1(c.name);
        ASSERT_TRUE(image.save(path));
        const auto attribute = DynamicImage::getImageAttribute(path);
        ASSERT_TRUE(attribute);
        EXPECT_EQ(attribute->iWidth, c.size.width());
        EXPECT_EQ(attribute->strColorModel, QStringLiteral("RGB"));
        EXPECT_EQ(attribute->strProfileName, c.withProfile ? QStringLiteral("Wide Test RGB") : QString());
    }
}

// A WebP file whose header is whole but whose picture is cut short tells nothing.
TEST(PreviewInfoLines, AWebPThatDoesNotDecodeGivesNoDetails)
{
    const QString dir = scratchDir("cut-webp");
    const QString whole = writePicture(dir + QStringLiteral("/whole.webp"), QSize(30, 20), "WEBP");
    ASSERT_FALSE(whole.isEmpty());
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 60);
    // Keeping 40 bytes and keeping all but the last 8 must both give nothing, while the whole file
    // gives 30 by 20.
    for (const qsizetype kept : {qsizetype(40), bytes.size() - 8}) {
        SCOPED_TRACE(kept);
        const QString cut = writeBytes(dir + QStringLiteral("/cut.webp"), bytes.left(kept));
        EXPECT_FALSE(DynamicImage::getImageAttribute(cut));
    }
    const auto attribute = DynamicImage::getImageAttribute(whole);
    ASSERT_TRUE(attribute);
    EXPECT_EQ(attribute->iWidth, 30);
    EXPECT_EQ(attribute->iHeight, 20);
}

TEST(ImageLoader, SupportedPathsAndRawValues)
{
    const struct {
        const char* path;
        bool supported;
    } paths[] = {
        {"/nowhere/a.pdf", true}, {"/nowhere/b.ICNS", true}, {"c.Gif", true}, {"", false},
        {"/nowhere/noext", false}, {"d.png", false}, {"e.gif.png", false},
    };
    // Support goes by the last extension, in any case: pdf, icns and gif count and png does not,
    // so e.gif.png is refused; the file need not exist.
    for (const auto& c : paths)
        EXPECT_EQ(DynamicImage::isSupportImage(QString::fromLatin1(c.path)), c.supported) << c.path;

    const struct {
        int raw;
        std::optional<ImageType> type;
    } raws[] = {
        {0, ImageType::none}, {1, ImageType::GIF}, {2, ImageType::PDF}, {3, ImageType::ICNS},
        {4, std::nullopt}, {-1, std::nullopt}, {99, std::nullopt},
    };
    // Raw values 0 to 3 map to none, GIF, PDF and ICNS; anything else, negative values included,
    // gives no type.
    for (const auto& c : raws)
        EXPECT_EQ(imageTypeFromRawValue(c.raw), c.type) << c.raw;
}

// Only existing files count as several images; a folder named like one does not.
TEST(ImageLoader, MultipleImageFilesAndClearingUp)
{
    const QString dir = scratchDir("multiple");
    const QString gif = writeGif(dir + QStringLiteral("/a.gif"));
    const QString pdf = writeBytes(dir + QStringLiteral("/b.PDF"), "%PDF-1.4\n");
    const QString icns = writeBytes(dir + QStringLiteral("/c.icns"), "icns");
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/folder.gif")));
    const struct {
        QString path;
        bool multiple;
    } cases[] = {
        {gif, true}, {pdf, true}, {icns, true},
        {dir + QStringLiteral("/folder.gif"), false},
        {dir + QStringLiteral("/missing.pdf"), false},
        {writePicture(dir + QStringLiteral("/d.png"), QSize(2, 2)), false},
        {QString(), false},
    };
    // A true answer needs the path to be an existing file of a supported kind: a folder named
    // folder.gif, a missing PDF, a PNG and an empty path all give false.
    for (const auto& c : cases) {
        ImageInfo info;
        info.strImagePath = c.path;
        EXPECT_EQ(info.isMultipleImage(), c.multiple) << c.path.toStdString();
    }
    ImageInfo info;
    info.strImagePath = pdf;
    info.bNeedPassword = true;
    info.strPassword = QStringLiteral("secret");
    // clearUp empties the path and the password and clears the password flag.
    info.clearUp();
    EXPECT_TRUE(info.strImagePath.isEmpty());
    EXPECT_FALSE(info.bNeedPassword);
    EXPECT_TRUE(info.strPassword.isEmpty());
}

// The share button opens the share services for the file shown, as the panes' Share menus do; with
// the file gone it opens nothing.
TEST(PreviewShareButton, OpensTheShareServicesForTheShownFile)
{
    const QString dir = scratchDir("share");
    const QString path = writeBytes(dir + QStringLiteral("/notes.txt"), "words\n");
    PreviewController pane;
    pane.resize(400, 500);
    pane.show();
    pane.previewFile(path, OperateFileType::LocalNormalFile);
    QStringList expected;
    for (const ShareService& service : globalShareServicesForItems({QUrl::fromLocalFile(path)}))
        expected << QString(service.strTitle).replace(u'&', QStringLiteral("&&"));
    ASSERT_FALSE(expected.isEmpty());

    QTest::mouseClick(pane.shareButton(), Qt::LeftButton);
    // The menu may open after the click returns, so its visibility is polled for up to 5 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.shareMenu()->isVisible(); }, 5000));
    QStringList shown;
    for (const QAction* action : pane.shareMenu()->actions())
        shown << action->text();
    EXPECT_EQ(shown, expected);
    pane.shareMenu()->hide();

    // With the file removed, a click must open nothing; the 50 ms wait gives a late menu time to
    // appear.
    ASSERT_TRUE(QFile::remove(path));
    QTest::mouseClick(pane.shareButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(pane.shareMenu()->isVisible());
}
