// Which viewer each kind of file reaches, over real small files made here, through the pane as the
// browser drives it.

#include "preview/doc_text.h"
#include "preview/image_view.h"
#include "preview/media_viewer.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"

#include <QFrame>
#include <QLabel>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace preview_test;

namespace {

// Each of these three texts is saved below in a legacy encoding (GBK, windows-1251, Shift_JIS),
// and the text viewer must show it back whole, so these rows check how the viewer decodes the
// file, not only that the text viewer is picked.
const QString kChinese = QStringLiteral("中文文本预览测试。这是一个使用国标编码保存的文件，用来检查编码识别是否正确。"
                                        "文件管理器应该显示正确的汉字，而不是乱码。");
const QString kRussian = QStringLiteral("Привет, это проверка кодировки. Файл сохранён в кодировке Windows, и "
                                        "просмотр должен показать русские буквы правильно, без искажений.");
const QString kJapanese = QStringLiteral("日本語のテキストファイルです。シフトJISで保存されています。"
                                         "プレビューは正しい文字を表示するべきです。");

// One row per file. name is both the file name under the scratch directory and what the name label
// must read. type is what the browser passes. viewer is what previewAndWait must return. shows is
// matched with contains, so a short piece of a longer text is enough.
struct Case {
    const char* name;
    OperateFileType type;
    PreviewViewer viewer;
    QString shows;  // text the text viewer holds; for other viewers unused
};

// Waits for the pane's viewer to be chosen and filled.
PreviewViewer previewAndWait(PreviewController& pane, const QString& path, OperateFileType type)
{
    // The spy exists before previewFile, so a viewerReady emitted during the call is already
    // counted and the isEmpty check skips a wait that would block for a signal already received.
    // On timeout the result is none, which is what the folder and pipe rows expect, so those rows
    // pass either way.
    QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
    pane.previewFile(path, type);
    if (ready.isEmpty() && !ready.wait(20000))
        return PreviewViewer::none;
    return pane.viewerArea()->currentViewer();
}

}  // namespace

TEST(PreviewDispatch, EachKindOfFileReachesItsViewer)
{
    const QString dir = scratchDir("dispatch");
    // at() joins a name to the scratch directory; folder/sub/inner.txt reaches into the
    // subdirectories that mkpath makes.
    auto at = [&](const char* name) { return dir + u'/' + QString::fromUtf8(name); };
    // The %41 must come back exactly as written: the viewer shows the bytes as text and
    // percent-decodes nothing.
    writeBytes(at("utf8.txt"), QStringLiteral("UTF-8 text: h\u00e9llo w\u00f6rld, 100%41 stays").toUtf8());
    writeBytes(at("gbk.txt"), encoded("GBK", kChinese));
    writeBytes(at("cp1251.txt"), encoded("windows-1251", kRussian));
    writeBytes(at("sjis.txt"), encoded("Shift_JIS", kJapanese));
    writeBytes(at("Makefile"), "all:\n\ttrue\n");
    writeBytes(at("ChangeLog"), "2026-01-01  first entry\n");
    writeBytes(at("setup.cfg"), "[metadata]\nname = x\n");
    // Under the same unknown extension the content decides. Readable words go to the text viewer;
    // the NUL and 0xFF bytes of blob.zzunknown go to the generic file icon. The length is passed
    // explicitly because the data starts with a NUL.
    writeBytes(at("notes.zzunknown"), "plain words in a file with a made-up extension\n");
    writeBytes(at("blob.zzunknown"), QByteArray("\x00\x01\x02\xff\xfe binary", 14));
    // An ar header and two files holding only the MZ mark, with upper-case extensions, all expect
    // the program icon, so extensions match without regard to case.
    writeBytes(at("libz.a"), "!<arch>\n");
    writeBytes(at("setup.EXE"), "MZ");
    writeBytes(at("tools.DLL"), "MZ");
    writePicture(at("picture.png"), QSize(40, 30));
    writePicture(at("picture.webp"), QSize(30, 20), "WEBP");
    writeGif(at("picture.gif"));
    writePdf(at("paper.pdf"));
    writeWav(at("sound.wav"), 2);
    writeBytes(at("clip.M3U8"), "#EXTM3U\n#EXTINF:2,\nsound.wav\n");
    // writeWordDoc gives an empty path when it cannot make the document; the test stops there
    // instead of failing every doc row.
    ASSERT_FALSE(writeWordDoc(at("letter.doc"), QStringLiteral("Dear reader, this is a Word document.")).isEmpty());
    // A .doc that is no Word document still reaches the doc viewer, which shows the conversion
    // error text in place of content.
    writeBytes(at("broken.doc"), "not a word document");
    QDir(dir).mkpath(QStringLiteral("folder/sub"));
    writeBytes(at("folder/sub/inner.txt"), QByteArray(1000, 'x'));
    // x.txt is a named pipe with a text extension. Opening it for reading would wait for a writer,
    // and the row expects no viewer rather than the text one.
    ASSERT_FALSE(makeFifo(at("x.txt")).isEmpty());
    // fake.zip is only two bytes, yet LocalArchiveFile sends it to the archive table: for that
    // type the caller's type, not the content, picks the viewer.
    writeBytes(at("fake.zip"), "PK");

    const Case cases[] = {
        {"utf8.txt", OperateFileType::LocalNormalFile, PreviewViewer::text, QStringLiteral("h\u00e9llo w\u00f6rld, 100%41 stays")},
        {"gbk.txt", OperateFileType::LocalNormalFile, PreviewViewer::text, kChinese},
        {"cp1251.txt", OperateFileType::LocalNormalFile, PreviewViewer::text, kRussian},
        {"sjis.txt", OperateFileType::LocalNormalFile, PreviewViewer::text, kJapanese},
        {"Makefile", OperateFileType::LocalNormalFile, PreviewViewer::text, QStringLiteral("all:")},
        {"ChangeLog", OperateFileType::LocalNormalFile, PreviewViewer::text, QStringLiteral("first entry")},
        {"setup.cfg", OperateFileType::LocalNormalFile, PreviewViewer::text, QStringLiteral("[metadata]")},
        {"notes.zzunknown", OperateFileType::LocalNormalFile, PreviewViewer::text, QStringLiteral("plain words")},
        {"blob.zzunknown", OperateFileType::LocalNormalFile, PreviewViewer::fileIcon, {}},
        {"libz.a", OperateFileType::LocalNormalFile, PreviewViewer::programIcon, {}},
        {"setup.EXE", OperateFileType::LocalNormalFile, PreviewViewer::programIcon, {}},
        {"tools.DLL", OperateFileType::LocalNormalFile, PreviewViewer::programIcon, {}},
        {"picture.png", OperateFileType::LocalNormalFile, PreviewViewer::image, {}},
        {"picture.webp", OperateFileType::LocalNormalFile, PreviewViewer::image, {}},
        {"picture.gif", OperateFileType::LocalNormalFile, PreviewViewer::image, {}},
        {"paper.pdf", OperateFileType::LocalNormalFile, PreviewViewer::pdf, {}},
        {"sound.wav", OperateFileType::LocalNormalFile, PreviewViewer::audiovisual, {}},
        // A playlist is a medium whatever type the database gives its extension.
        {"clip.M3U8", OperateFileType::LocalNormalFile, PreviewViewer::audiovisual, {}},
        {"letter.doc", OperateFileType::LocalNormalFile, PreviewViewer::doc, QStringLiteral("Dear reader, this is a Word document.")},
        {"broken.doc", OperateFileType::LocalNormalFile, PreviewViewer::doc, QStringLiteral("Data conversion error.")},
        {"folder", OperateFileType::LocalDirectory, PreviewViewer::none, {}},
        {"x.txt", OperateFileType::LocalNormalFile, PreviewViewer::none, {}},
        {"fake.zip", OperateFileType::LocalArchiveFile, PreviewViewer::archiveTable, {}},
        // The extracted copy of an entry goes through the same rules.
        {"utf8.txt", OperateFileType::ArchiveSubFile, PreviewViewer::text, QStringLiteral("h\u00e9llo")},
    };
    // One shown pane of fixed size serves every row, so each row also checks that the viewer the
    // previous row left is replaced.
    PreviewController pane;
    pane.resize(400, 600);
    pane.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(c.name);
        EXPECT_EQ(previewAndWait(pane, path, c.type), c.viewer);
        EXPECT_EQ(pane.currentFilePath(), path);
        EXPECT_EQ(pane.nameText(), QString::fromUtf8(c.name));
        EXPECT_FALSE(pane.associateControlsHidden());
        ViewerArea* area = pane.viewerArea();
        switch (c.viewer) {
        case PreviewViewer::text:
        case PreviewViewer::doc:
            ASSERT_NE(area->textView(), nullptr);
            // On failure the whole shown text is printed, which reveals how an encoding row was
            // misread.
            EXPECT_TRUE(area->textView()->toPlainText().contains(c.shows)) << area->textView()->toPlainText().toStdString();
            EXPECT_EQ(area->cutNote(), nullptr);
            break;
        case PreviewViewer::image:
            ASSERT_NE(area->imageView(), nullptr);
            EXPECT_FALSE(area->imageView()->image().isNull());
            break;
        case PreviewViewer::programIcon:
            ASSERT_NE(area->imageView(), nullptr);
            // The program icon must be 96 by 96 in device-independent pixels, whatever the
            // screen's scale.
            EXPECT_EQ(area->imageView()->image().deviceIndependentSize().toSize(), QSize(96, 96));
            break;
        // No row here expects thumbnail, office or message, so those branches only check that
        // their widget exists.
        case PreviewViewer::fileIcon:
        case PreviewViewer::thumbnail:
            ASSERT_NE(area->imageView(), nullptr);
            break;
        case PreviewViewer::office:
            ASSERT_NE(area->textView(), nullptr);
            break;
        case PreviewViewer::message:
            ASSERT_NE(area->messageLabel(), nullptr);
            break;
        case PreviewViewer::pdf:
            ASSERT_NE(area->pdfDocument(), nullptr);
            EXPECT_EQ(area->pdfDocument()->pageCount(), 1);
            break;
        case PreviewViewer::audiovisual:
            ASSERT_NE(area->mediaViewer(), nullptr);
            break;
        // For none and the archive table, the area builds none of its four viewer widgets.
        case PreviewViewer::none:
        case PreviewViewer::archiveTable:
            EXPECT_EQ(area->textView(), nullptr);
            EXPECT_EQ(area->imageView(), nullptr);
            EXPECT_EQ(area->pdfView(), nullptr);
            EXPECT_EQ(area->mediaViewer(), nullptr);
            break;
        }
    }
}

// An empty path is ignored: a.txt's name and text viewer stay. clearup runs twice so that emptying
// an already empty pane is exercised. Afterwards name, kind and viewer are gone and the associate
// controls are hidden, yet currentFilePath still gives a.txt's path.
TEST(PreviewDispatch, EmptyPathKeepsWhatIsShownAndClearupEmptiesThePane)
{
    const QString dir = scratchDir("clearup");
    const QString path = writeBytes(dir + QStringLiteral("/a.txt"), "alpha");
    PreviewController pane;
    ASSERT_EQ(previewAndWait(pane, path, OperateFileType::LocalNormalFile), PreviewViewer::text);
    pane.previewFile(QString(), OperateFileType::LocalNormalFile);
    EXPECT_EQ(pane.nameText(), QStringLiteral("a.txt"));
    EXPECT_EQ(pane.viewerArea()->currentViewer(), PreviewViewer::text);
    pane.clearup();
    pane.clearup();
    EXPECT_TRUE(pane.nameText().isEmpty());
    EXPECT_TRUE(pane.kindText().isEmpty());
    EXPECT_TRUE(pane.associateControlsHidden());
    EXPECT_EQ(pane.viewerArea()->currentViewer(), PreviewViewer::none);
    EXPECT_EQ(pane.currentFilePath(), path);
}

// QPointers watch the earlier viewers and turn null only once a widget is deleted. So a new widget
// must be built even when a text view follows a text view (the doc) and a media viewer follows a
// media viewer.
TEST(PreviewDispatch, EachViewerIsBuiltAnewAndTheEarlierOneTakenDown)
{
    const QString dir = scratchDir("anew");
    const QString text = writeBytes(dir + QStringLiteral("/notes.txt"), "notes of the text file");
    const QString doc = dir + QStringLiteral("/letter.doc");
    ASSERT_FALSE(writeWordDoc(doc, QStringLiteral("  Only the letter.  ")).isEmpty());
    const QString first = writeWav(dir + QStringLiteral("/first.wav"), 1);
    const QString second = writeWav(dir + QStringLiteral("/second.wav"), 1);
    PreviewController pane;
    ASSERT_EQ(previewAndWait(pane, text, OperateFileType::LocalNormalFile), PreviewViewer::text);
    const QPointer<QPlainTextEdit> textView = pane.viewerArea()->textView();
    ASSERT_EQ(previewAndWait(pane, doc, OperateFileType::LocalNormalFile), PreviewViewer::doc);
    EXPECT_TRUE(textView.isNull());
    ASSERT_NE(pane.viewerArea()->textView(), nullptr);
    // EXPECT_EQ, not contains: the spaces around the letter's text must not be shown.
    EXPECT_EQ(pane.viewerArea()->textView()->toPlainText(), QStringLiteral("Only the letter."));

    ASSERT_EQ(previewAndWait(pane, first, OperateFileType::LocalNormalFile), PreviewViewer::audiovisual);
    const QPointer<MediaViewer> player = pane.viewerArea()->mediaViewer();
    ASSERT_EQ(previewAndWait(pane, second, OperateFileType::LocalNormalFile), PreviewViewer::audiovisual);
    EXPECT_TRUE(player.isNull());
    ASSERT_NE(pane.viewerArea()->mediaViewer(), nullptr);
    EXPECT_EQ(pane.viewerArea()->mediaViewer()->source(), QUrl::fromLocalFile(second));
    // clearup takes down the media viewer and leaves no text view behind.
    pane.clearup();
    EXPECT_EQ(pane.viewerArea()->mediaViewer(), nullptr);
    EXPECT_EQ(pane.viewerArea()->textView(), nullptr);
}

TEST(PreviewDispatch, ViewersRunFromBelowTheBottomLineToNearThePanesBottom)
{
    const QString dir = scratchDir("rectangle");
    const QString shortName = writeBytes(dir + QStringLiteral("/a.txt"), "alpha");
    // A name that wraps to several lines in a narrow pane pushes the bottom line down.
    const QString longName = writeBytes(dir + u'/' + QStringLiteral("a long name ").repeated(12) + QStringLiteral(".txt"), "beta");
    struct Case {
        const char* name;
        QString path;
        QSize pane;
        bool lineMovesDown;  // below where the first case has it
    };
    const Case cases[] = {
        {"tall", shortName, QSize(400, 600), false},
        {"wide and low", shortName, QSize(700, 420), false},
        {"long name, narrow", longName, QSize(200, 600), true},
        {"back to a short name", shortName, QSize(400, 600), false},
        // The same size: only the line moves.
        {"long name at the same size", longName, QSize(400, 600), true},
    };
    PreviewController pane;
    pane.show();
    const QFrame* line = pane.findChild<QFrame*>(QStringLiteral("previewBottomLine"));
    ASSERT_NE(line, nullptr);
    // The value stays -1 until the first row (short name, 400x600) sets it; each later row states
    // whether the line sits lower than it does there.
    int firstLineY = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pane is resized while the file is on show.
        previewAndWait(pane, c.path, OperateFileType::LocalNormalFile);
        // Resizing after the preview checks that the layout follows a resize while a file is on
        // show.
        pane.resize(c.pane);
        // The area starts 3 px below the line's frame and ends 3 px above the pane's bottom, with
        // the line's x and width. For a line at y 80 of height 1 in a 600 px pane, top is 84 and
        // height is 600 - 3 - 84 = 513.
        auto expected = [&] {
            const QRect frame = line->geometry();
            const int top = frame.y() + frame.height() + 3;
            return QRect(frame.x(), top, frame.width(), pane.height() - 3 - top);
        };
        // Layout settles on later events, so the rectangle is polled for up to 2 s; the message
        // gives the area's actual geometry.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pane.viewerArea()->geometry() == expected(); }, 2000))
            << "viewer area " << pane.viewerArea()->geometry().x() << "," << pane.viewerArea()->geometry().y() << " "
            << pane.viewerArea()->width() << "x" << pane.viewerArea()->height();
        // Even the 420 px-high pane and the narrow long-name pane must leave the viewer more than
        // 100 px.
        EXPECT_GT(pane.viewerArea()->height(), 100);
        if (firstLineY < 0)
            firstLineY = line->geometry().y();
        EXPECT_EQ(line->geometry().y() > firstLineY, c.lineMovesDown) << line->geometry().y() << " " << firstLineY;
    }
}

// Two selections come back to back, and only the second may produce a viewer. After the first
// signal the test waits 300 ms more so that a late result for the first file would still be
// counted. Exactly one signal, an image viewer and no text view show that the older result was
// dropped.
TEST(PreviewDispatch, ANewerSelectionDropsTheOlderResult)
{
    const QString dir = scratchDir("newer");
    const QString first = writeBytes(dir + QStringLiteral("/first.txt"), "first");
    const QString second = writePicture(dir + QStringLiteral("/second.png"), QSize(8, 8));
    PreviewController pane;
    QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
    pane.previewFile(first, OperateFileType::LocalNormalFile);
    pane.previewFile(second, OperateFileType::LocalNormalFile);
    ASSERT_TRUE(ready.wait(20000));
    QTest::qWait(300);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(pane.viewerArea()->currentViewer(), PreviewViewer::image);
    EXPECT_EQ(pane.viewerArea()->textView(), nullptr);
}

TEST(PreviewDispatch, WordConverterRunsWithPathAfterDoubleDash)
{
    const QString dir = scratchDir("converter");
    // A stand-in converter that prints its arguments, one per line.
    const QString script = writeBytes(dir + QStringLiteral("/args.sh"), "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done\n");
    // The script must be executable by its owner to run as the converter.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A document named -v.doc would read as an option if passed bare. The printed arguments must
    // end with the line [--] and then the bracketed path.
    const QString doc = writeBytes(dir + QStringLiteral("/-v.doc"), "x");
    setWordConverterProgram(script);
    const QString text = convertWordDocumentToText(doc);
    // The converter is set back to an empty program before the check, so a failing check leaves no
    // later test using the script.
    setWordConverterProgram(QString());
    EXPECT_TRUE(text.endsWith(QStringLiteral("[--]\n[") + doc + u']')) << text.toStdString();
}

TEST(PreviewDispatch, AWordDocumentThatCannotBeReadIsToldInTheViewerAndOnStandardOutput)
{
    const QString missing = scratchDir("unreadable-doc") + QStringLiteral("/gone.doc");
    testing::internal::CaptureStdout();
    const QString text = convertWordDocumentToText(missing);
    const std::string out = testing::internal::GetCapturedStdout();
    // The viewer gets the shared error text, while standard output names the cause.
    EXPECT_EQ(text, QString::fromLatin1(kDocConversionError));
    EXPECT_EQ(out, "Word Document File Not Found\n");
}
