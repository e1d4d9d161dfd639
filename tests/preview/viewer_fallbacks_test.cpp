// What the pane shows for files without a viewer of their own, for files that share an extension with
// another type, and for files a viewer cannot show: office documents (text through the engine),
// thumbnails, SVG, damaged pictures, locked PDFs, sound without a picture, the player's full screen and
// the player let go of.

#include "operations/engine_callbacks.h"
#include "operations/operation_host.h"
#include "operations/zip_manager.h"
#include "platform/password_prompt.h"
#include "preview/image_view.h"
#include "preview/video_picture.h"
#include "preview/media_player_host.h"
#include "preview/media_viewer.h"
#include "preview/postscript_picture.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"
#include "support/scripted_password_prompt.h"

#include <QLabel>
#include <QMediaPlayer>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace preview_test;

namespace {

class ViewerFallbacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZipManager::share().setHost(&host);
        platform::setPasswordPrompt(&prompt);
        installEngineCallbacks();
        dir = scratchDir("viewer-fallbacks");
        pane.resize(420, 640);
    }
    void TearDown() override
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 60000));
        platform::setPasswordPrompt(nullptr);
        ZipManager::share().setHost(nullptr);
    }

    PreviewViewer show(const QString& path)
    {
        QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
        pane.previewFile(path, OperateFileType::LocalNormalFile);
        if (ready.isEmpty() && !ready.wait(30000))
            return PreviewViewer::none;
        return pane.viewerArea()->currentViewer();
    }

    QString shownText()
    {
        ViewerArea* area = pane.viewerArea();
        if (!QTest::qWaitFor([area] { return area->isTextComplete(); }, 60000) || !area->textView())
            return QStringLiteral("<no text>");
        return area->textView()->toPlainText();
    }

    QuietHost host;
    brambole::test::ScriptedPrompt prompt;
    QString dir;
    PreviewController pane;
};

}  // namespace

TEST_F(ViewerFallbacks, OfficeDocumentsShowTheirTextReadByTheEngine)
{
    const QStringList paragraphs{QStringLiteral("Quarterly figures rose"), QStringLiteral("Ünïcode & <markup> stays plain")};
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"report.docx", QStringLiteral("Heading\nQuarterly figures rose\nÜnïcode & <markup> stays plain")},
        {"report.odt", QStringLiteral("Heading\nQuarterly figures rose\nÜnïcode & <markup> stays plain")},
        {"talk.pptx", QStringLiteral("Heading\n\nQuarterly figures rose\n\nÜnïcode & <markup> stays plain")},
        {"book.xlsx", QStringLiteral("Heading\t0\nQuarterly\tfigures\trose\t1.5\nÜnïcode\t&\t<markup>\tstays\tplain\t3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeOfficeDocument(dir + u'/' + QLatin1String(c.name), QStringList{QStringLiteral("Heading")} + paragraphs);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(show(path), PreviewViewer::office);
        EXPECT_EQ(shownText(), c.text);
        EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 30000));
    }
    // The extraction folder is emptied again, and no sheet or message came up.
    EXPECT_TRUE(host.messages.isEmpty());

    // Not a zip at all: the pane says the text cannot be read.
    const QString fake = writeBytes(dir + QStringLiteral("/fake.docx"), "this is no zip container");
    EXPECT_EQ(show(fake), PreviewViewer::office);
    EXPECT_EQ(shownText(), QString());
    EXPECT_TRUE(pane.viewerArea()->textView()->placeholderText().contains(QStringLiteral("cannot be read")));
}

TEST_F(ViewerFallbacks, SharedExtensionsAndSvgReachTheRightViewer)
{
    QByteArray stream;
    for (int packet = 0; packet < 8; ++packet) {
        QByteArray bytes(188, '\xff');
        bytes[0] = '\x47';
        stream += bytes;
    }
    struct Case {
        QString path;
        PreviewViewer viewer;
    };
    const Case cases[] = {
        {writeBytes(dir + QStringLiteral("/clip.ts"), stream), PreviewViewer::audiovisual},
        {writeBytes(dir + QStringLiteral("/app_de.ts"), "<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\"></TS>\n"),
         PreviewViewer::text},
        {writeBytes(dir + QStringLiteral("/graph.dot"), "digraph G { a -> b; }\n"), PreviewViewer::text},
        {writeBytes(dir + QStringLiteral("/drawing.svg"),
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\">"
                    "<rect width=\"120\" height=\"80\" fill=\"#3070c0\"/></svg>"),
         PreviewViewer::image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(show(c.path), c.viewer);
    }
    // The SVG is drawn as a picture at its own size.
    ASSERT_NE(pane.viewerArea()->imageView(), nullptr);
    const QImage drawn = pane.viewerArea()->imageView()->image();
    EXPECT_EQ(drawn.size(), QSize(120, 80));
    EXPECT_EQ(drawn.pixelColor(60, 40), QColor(0x30, 0x70, 0xc0));
}

TEST_F(ViewerFallbacks, PicturesThatCannotBeShownSaySo)
{
    const QString good = writePicture(dir + QStringLiteral("/good.png"), QSize(64, 64));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    struct Case {
        QString path;
        const char* says;
    };
    const Case cases[] = {
        {writeBytes(dir + QStringLiteral("/cut.png"), png.left(60)), "damaged"},
        {writeBytes(dir + QStringLiteral("/noise.jpg"), QByteArray(300, '\x13')), "damaged"},
        {writeBytes(dir + QStringLiteral("/layers.psd"), "8BPS" + QByteArray(200, '\x01')), "not one this application can read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(show(c.path), PreviewViewer::message);
        ASSERT_NE(pane.viewerArea()->messageLabel(), nullptr);
        EXPECT_TRUE(pane.viewerArea()->messageLabel()->text().contains(QLatin1String(c.says)))
            << pane.viewerArea()->messageLabel()->text().toStdString();
        EXPECT_TRUE(pane.viewerArea()->messageLabel()->text().contains(globalGetNameOfFilePath(c.path)));
    }
}

TEST_F(ViewerFallbacks, LockedPdfAsksForItsPassword)
{
    const QString pdf = writeLockedPdf(dir + QStringLiteral("/locked.pdf"), "s3cret");
    ASSERT_FALSE(pdf.isEmpty());
    struct Case {
        const char* name;
        std::vector<std::pair<bool, QString>> answers;
        PreviewViewer viewer;
        const char* says;
    };
    const Case cases[] = {
        {"dismissed", {{false, QString()}}, PreviewViewer::message, "locked with a password"},
        {"wrong", {{true, QStringLiteral("guess")}}, PreviewViewer::message, "password was refused"},
        {"right", {{true, QStringLiteral("s3cret")}}, PreviewViewer::pdf, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.script(c.answers);
        EXPECT_EQ(show(pdf), c.viewer);
        EXPECT_EQ(prompt.asked(), 1);
        if (c.says) {
            ASSERT_NE(pane.viewerArea()->messageLabel(), nullptr);
            EXPECT_TRUE(pane.viewerArea()->messageLabel()->text().contains(QLatin1String(c.says)));
        } else {
            ASSERT_NE(pane.viewerArea()->pdfDocument(), nullptr);
            EXPECT_EQ(pane.viewerArea()->pdfDocument()->pageCount(), 2);
        }
    }
    // An open PDF is not asked about.
    prompt.script({});
    EXPECT_EQ(show(writePdf(dir + QStringLiteral("/open.pdf"))), PreviewViewer::pdf);
    EXPECT_EQ(prompt.asked(), 0);
}

TEST_F(ViewerFallbacks, FileWithoutViewerShowsItsThumbnailElseItsIcon)
{
    const QString data = writeBytes(dir + QStringLiteral("/notes.sqlite"), QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\0'));
    EXPECT_EQ(show(data), PreviewViewer::fileIcon);

    // A thumbnailer for the type, installed in the user's own data folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/thumbnailers");
    QDir().mkpath(folder);
    const QString picture = writePicture(dir + QStringLiteral("/thumb.png"), QSize(50, 40));
    const QString script = writeBytes(dir + QStringLiteral("/thumbnailer.sh"),
                                      QStringLiteral("#!/bin/sh\ncp '%1' \"$2\"\n").arg(picture).toUtf8());
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString entry = writeBytes(folder + QStringLiteral("/brambole-test.thumbnailer"),
                                     QStringLiteral("[Thumbnailer Entry]\nExec=%1 %i %o\nMimeType=application/vnd.sqlite3;"
                                                    "application/x-sqlite3;\n")
                                         .arg(script)
                                         .toUtf8());
    EXPECT_EQ(show(data), PreviewViewer::thumbnail);
    ASSERT_NE(pane.viewerArea()->imageView(), nullptr);
    EXPECT_EQ(pane.viewerArea()->imageView()->image().size(), QSize(50, 40));
    QFile::remove(entry);
}

// Restores the stock renderer when a test that replaced it ends.
struct RendererStandIn {
    explicit RendererStandIn(const QString& program) { setPostScriptRendererProgram(program); }
    ~RendererStandIn() { setPostScriptRendererProgram(QString()); }
};

// PostScript and EPS are drawn by Ghostscript, the first page only; an EPS cropped to its bounding box,
// at a size that shows it. Where the interpreter cannot draw a file, or is not there, or runs out of
// time, the PostScript text is shown under a line that says why: for a binary EPS its PostScript
// section, never the header's and preview's bytes.
TEST_F(ViewerFallbacks, PostScriptIsDrawnByGhostscript)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) << "Ghostscript is a run-time package";
    // Two pages: the first red all over, the second blue.
    const QByteArray pages = "%!PS-Adobe-3.0\n%%Pages: 2\n%%Page: 1 1\n1 0 0 setrgbcolor clippath fill\n"
                             "/Helvetica findfont 40 scalefont setfont 0 setgray 72 400 moveto (Page one) show showpage\n"
                             "%%Page: 2 2\n0 0 1 setrgbcolor clippath fill showpage\n%%EOF\n";
    // 200 by 100 points, placed away from the origin: red on the left, blue on the right.
    const QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 300 400 500 500\n"
                           "1 0 0 setrgbcolor 300 400 100 100 rectfill 0 0 1 setrgbcolor 400 400 100 100 rectfill\n%%EOF\n";
    const QByteArray broken = "%!PS-Adobe-3.0\n0 0 moveto nosuchoperator\nshowpage\n";
    struct Case {
        const char* name;
        QString path;
        QSize size;          // empty: not checked
        QColor left, right;  // at a quarter and three quarters of the width, half-way down
    };
    const Case drawn[] = {
        {"PostScript, first page", writeBytes(dir + QStringLiteral("/pages.ps"), pages), {}, Qt::red, Qt::red},
        {"EPS", writeBytes(dir + QStringLiteral("/drawing.eps"), eps), QSize(1000, 500), Qt::red, Qt::blue},
        {"binary EPS", writeBytes(dir + QStringLiteral("/binary.eps"), dosEps(eps)), QSize(1000, 500), Qt::red, Qt::blue},
    };
    for (const Case& c : drawn) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(show(c.path), PreviewViewer::image);
        const QImage image = pane.viewerArea()->imageView()->image();
        ASSERT_FALSE(image.isNull());
        if (c.size.isValid()) {
            EXPECT_EQ(image.size(), c.size);
        }
        EXPECT_EQ(image.pixelColor(image.width() / 4, image.height() / 2), c.left);
        EXPECT_EQ(image.pixelColor(image.width() * 3 / 4, image.height() / 2), c.right);
    }

    const QString notDrawn = QStringLiteral("could not be drawn as a picture: its PostScript text is shown.");
    const QString notInstalled = QStringLiteral("Ghostscript, which draws it, is not installed.");
    struct Fallback {
        const char* name;
        QString renderer;  // empty: the stock one
        QString path;
        QByteArray text;
        QString notice;
    };
    const Fallback fallbacks[] = {
        {"an error", {}, writeBytes(dir + QStringLiteral("/broken.ps"), broken), broken, notDrawn},
        {"an error in a binary EPS", {}, writeBytes(dir + QStringLiteral("/broken.eps"), dosEps(broken)), broken, notDrawn},
        {"no end", {}, writeBytes(dir + QStringLiteral("/endless.ps"), "%!PS\n{ } loop\n"), "%!PS\n{ } loop\n", notDrawn},
        {"no Ghostscript", dir + QStringLiteral("/no-gs"), dir + QStringLiteral("/binary.eps"), eps, notInstalled},
    };
    for (const Fallback& c : fallbacks) {
        SCOPED_TRACE(c.name);
        const RendererStandIn renderer(c.renderer);
        if (c.path.endsWith(QLatin1String("endless.ps"))) {
            // Until the interpreter gives up, the pane says that the file is being drawn.
            ViewerArea* area = pane.viewerArea();
            QSignalSpy ready(area, &ViewerArea::viewerReady);
            pane.previewFile(c.path, OperateFileType::LocalNormalFile);
            EXPECT_TRUE(QTest::qWaitFor(
                [area] { return area->messageLabel() && area->messageLabel()->text() == QStringLiteral("\u201cendless.ps\u201d is being drawn\u2026"); },
                5000));
            EXPECT_TRUE(area->isLoading());
            EXPECT_TRUE(ready.isEmpty());
            ASSERT_TRUE(ready.wait(30000));
            ASSERT_EQ(area->currentViewer(), PreviewViewer::text);
            EXPECT_EQ(area->messageLabel(), nullptr);
        } else {
            ASSERT_EQ(show(c.path), PreviewViewer::text);
        }
        EXPECT_EQ(shownText(), QString::fromLatin1(c.text));
        ASSERT_NE(pane.viewerArea()->textNotice(), nullptr);
        EXPECT_TRUE(pane.viewerArea()->textNotice()->text().endsWith(c.notice)) << qPrintable(pane.viewerArea()->textNotice()->text());
    }
    // A binary header that points past the file's end holds no PostScript to show: it is said, not shown.
    QByteArray pointingOut = dosEps(broken, 5000);
    EXPECT_EQ(show(writeBytes(dir + QStringLiteral("/damaged.eps"), pointingOut)), PreviewViewer::message);
}

// Where Ghostscript is not there, PostScript and EPS (text to the MIME database but pictures to the eye)
// are drawn by a thumbnailer of the desktop, and only when none can is the text shown. Plain text stays
// text whatever draws it.
TEST_F(ViewerFallbacks, PostScriptShowsItsPictureWhenOneCanBeMade)
{
    const RendererStandIn noGhostscript(dir + QStringLiteral("/no-gs"));
    const QByteArray postscript = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnewpath 0 0 moveto 10 10 lineto stroke\n"
                                  "showpage\n%%EOF\n";
    const QString eps = writeBytes(dir + QStringLiteral("/drawing.eps"), postscript);
    const QString binaryEps = writeBytes(dir + QStringLiteral("/binary.eps"), dosEps(postscript));
    const QString ps = writeBytes(dir + QStringLiteral("/page.ps"), postscript);
    const QString notes = writeBytes(dir + QStringLiteral("/notes.txt"), "plain words\n");

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/thumbnailers");
    QDir().mkpath(folder);
    const QString picture = writePicture(dir + QStringLiteral("/thumb.png"), QSize(30, 20));
    const auto installThumbnailer = [&](const QByteArray& body) {
        const QString script = writeBytes(dir + QStringLiteral("/ps-thumbnailer.sh"), "#!/bin/sh\n" + body);
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return writeBytes(folder + QStringLiteral("/brambole-ps.thumbnailer"),
                          QStringLiteral("[Thumbnailer Entry]\nExec=%1 %i %o\nMimeType=application/postscript;"
                                         "image/x-eps;text/plain;\n")
                              .arg(script)
                              .toUtf8());
    };
    struct Case {
        const char* name;
        QString path;
        PreviewViewer withoutThumbnailer, drawn, failing;
    };
    // Undrawn, a binary EPS shows its PostScript section as text; drawn, it is its picture.
    const Case cases[] = {
        {"EPS", eps, PreviewViewer::text, PreviewViewer::thumbnail, PreviewViewer::text},
        {"binary EPS", binaryEps, PreviewViewer::text, PreviewViewer::thumbnail, PreviewViewer::text},
        {"PostScript", ps, PreviewViewer::text, PreviewViewer::thumbnail, PreviewViewer::text},
        {"plain text", notes, PreviewViewer::text, PreviewViewer::text, PreviewViewer::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(c.path), c.withoutThumbnailer);
        if (c.path != notes) {
            EXPECT_EQ(shownText(), QString::fromLatin1(postscript));
        }
    }
    const QString entry = installThumbnailer(QStringLiteral("cp '%1' \"$2\"\n").arg(picture).toUtf8());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(c.path), c.drawn);
        if (c.drawn == PreviewViewer::thumbnail) {
            ASSERT_NE(pane.viewerArea()->imageView(), nullptr);
            EXPECT_EQ(pane.viewerArea()->imageView()->image().size(), QSize(30, 20));
        }
    }
    // Where Ghostscript is there but gives up on a file, no other interpreter is waited for after it.
    setPostScriptRendererProgram(QString());
    const QByteArray broken = "%!PS-Adobe-3.0\n0 0 moveto nosuchoperator\nshowpage\n";
    EXPECT_EQ(show(writeBytes(dir + QStringLiteral("/broken.ps"), broken)), PreviewViewer::text);
    setPostScriptRendererProgram(dir + QStringLiteral("/no-gs"));
    installThumbnailer("exit 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(c.path), c.failing);
    }
    QFile::remove(entry);
}

TEST_F(ViewerFallbacks, SoundShowsTheBarAloneAndVideoTogglesFullScreen)
{
    const QString sound = writeWav(dir + QStringLiteral("/tone.wav"), 2);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy info(&pane, &PreviewController::moreInfoReady);
    EXPECT_EQ(show(sound), PreviewViewer::audiovisual);
    ASSERT_TRUE(info.wait(20000));
    MediaViewer* media = pane.viewerArea()->mediaViewer();
    ASSERT_NE(media, nullptr);
    EXPECT_FALSE(media->showsPicture());
    EXPECT_FALSE(media->videoPicture()->isVisible());
    EXPECT_FALSE(media->fullScreenButton()->isVisible());
    // The F key does nothing without a picture.
    QTest::keyClick(media, Qt::Key_F);
    EXPECT_FALSE(media->isFullScreenView());

    const QString clip = dir + QStringLiteral("/clip.avi");
    ASSERT_EQ(brambole::test::runCommand("gst-launch-1.0 -q videotestsrc num-buffers=15 ! "
                                         "video/x-raw,width=160,height=120,framerate=15/1 ! jpegenc ! avimux ! "
                                         "filesink location='" + clip.toStdString() + "'"),
              0);
    info.clear();
    EXPECT_EQ(show(clip), PreviewViewer::audiovisual);
    ASSERT_TRUE(info.wait(20000));
    media = pane.viewerArea()->mediaViewer();
    ASSERT_TRUE(QTest::qWaitFor([media] { return media->showsPicture(); }, 10000));
    EXPECT_TRUE(media->fullScreenButton()->isVisible());

    QTest::mouseClick(media->fullScreenButton(), Qt::LeftButton);
    EXPECT_TRUE(media->isFullScreenView());
    EXPECT_TRUE(media->isWindow());
    QTest::keyClick(media, Qt::Key_Escape);
    EXPECT_FALSE(media->isFullScreenView());
    EXPECT_FALSE(media->isWindow());
    EXPECT_EQ(media->parentWidget(), pane.viewerArea());
    QTest::keyClick(media, Qt::Key_F);
    EXPECT_TRUE(media->isFullScreenView());
    QTest::keyClick(media, Qt::Key_F);
    EXPECT_FALSE(media->isFullScreenView());
}

struct FreeingWitness : QObject {
    FreeingWitness(QObject* parent, std::shared_ptr<std::atomic<QThread*>> thread)
        : QObject(parent), freedOn(std::move(thread))
    {
    }
    ~FreeingWitness() override { freedOn->store(QThread::currentThread()); }
    std::shared_ptr<std::atomic<QThread*>> freedOn;
};

// A sound or a clip left while it plays: its player lives and is freed on a thread of its own, never
// on the GUI thread, and the medium shown after it plays in turn.
TEST_F(ViewerFallbacks, APlayingMediumIsLetGoOfOffTheGuiThread)
{
    const QString sound = writeWav(dir + QStringLiteral("/long.wav"), 30);
    const QString clip = dir + QStringLiteral("/talk.avi");
    ASSERT_EQ(brambole::test::runCommand("gst-launch-1.0 -q avimux name=mux ! filesink location='" + clip.toStdString()
                                         + "' videotestsrc num-buffers=300 ! video/x-raw,width=160,height=120,"
                                           "framerate=15/1 ! jpegenc ! mux. audiotestsrc num-buffers=200 ! "
                                           "audio/x-raw,format=S16LE,rate=8000,channels=1 ! mux."),
              0);
    const QString note = writeBytes(dir + QStringLiteral("/note.txt"), "after the medium");
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (const QString& medium : {sound, clip, sound}) {
        SCOPED_TRACE(medium.toStdString());
        QSignalSpy info(&pane, &PreviewController::moreInfoReady);
        ASSERT_EQ(show(medium), PreviewViewer::audiovisual);
        ASSERT_TRUE(info.wait(20000));
        MediaViewer* media = pane.viewerArea()->mediaViewer();
        // Read once the player has spoken: it was made before it said anything.
        QMediaPlayer* player = media->playerHost()->player();
        ASSERT_NE(player, nullptr);
        EXPECT_NE(player->thread(), QThread::currentThread());
        // The player cuts its own connections as it goes: a child of it, made on its thread, says where
        // it is freed.
        auto freedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        QMetaObject::invokeMethod(player, [player, freedOn] { new FreeingWitness(player, freedOn); },
                                  Qt::BlockingQueuedConnection);
        QTest::mouseClick(media->playButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([media] { return media->isPlaying(); }, 20000));

        EXPECT_EQ(show(note), PreviewViewer::text);
        EXPECT_EQ(pane.viewerArea()->mediaViewer(), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([freedOn] { return freedOn->load() && !MediaPlayerHost::isReleasing(); }, 20000));
        EXPECT_NE(freedOn->load(), QThread::currentThread());
    }
}

TEST_F(ViewerFallbacks, PortraitClipReportsItsRotatedSize)
{
    // A 160x120 clip whose track matrix turns it a quarter, as phones store portrait video.
    const QString stored = dir + QStringLiteral("/stored.mov");
    ASSERT_EQ(brambole::test::runCommand("gst-launch-1.0 -q videotestsrc num-buffers=15 ! "
                                         "video/x-raw,width=160,height=120,framerate=15/1 ! jpegenc ! qtmux ! "
                                         "filesink location='" + stored.toStdString() + "'"),
              0);
    const QString clip = dir + QStringLiteral("/portrait.mov");
    ASSERT_EQ(brambole::test::runCommand(
                  "python3 -c \"import struct,sys; d=bytearray(open(sys.argv[1],'rb').read()); m=d.find(b'tkhd')+44; "
                  "d[m:m+36]=struct.pack('>9I',0,0x10000,0,0xFFFF0000,0,0,0,0,0x40000000); open(sys.argv[2],'wb').write(d)\" '"
                  + stored.toStdString() + "' '" + clip.toStdString() + "'"),
              0);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QSignalSpy info(&pane, &PreviewController::moreInfoReady);
    EXPECT_EQ(show(clip), PreviewViewer::audiovisual);
    ASSERT_TRUE(info.wait(20000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return pane.moreInfoText().startsWith(QStringLiteral("120x160 | ")); }, 10000))
        << pane.moreInfoText().toStdString();
}
