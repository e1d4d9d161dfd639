// Pictures of the preview pane for a person to look at, taken from a real window. Runs only when asked:
//   BRAMBOLE_SCREENSHOT_DIR=/tmp/shots tests/support/with_x_server.py build/tests/test_preview -platform xcb
//       --gtest_filter='*Screenshots*'
//       --gtest_filter='PreviewScreenshots.*'
// (one command line). The video clip is made with gst-launch-1.0.

#include "dialogs/password_window.h"
#include "operations/engine_callbacks.h"
#include "operations/zip_manager.h"
#include "preview/archive_preview_table.h"
#include "preview/image_browser.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"
#include "support/reference_7z.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace preview_test;

// Takes pictures of the preview pane showing real files, for a person to look at, and saves them
// as PNGs in the folder named by BRAMBOLE_SCREENSHOT_DIR. Each test first makes its files in a
// scratch folder, then shows a PreviewController in a real window. It hands the pane each file
// through previewFile and waits for ViewerArea::viewerReady, plus any extra signal or state that
// file needs, before a fixed pause and the grab. The last test also sets ZipManager's host and the
// password prompt, which are shared across the process, and clears them again at its end.
TEST(PreviewScreenshots, TextPicturePdfVideoAndFolder)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    // An unset or empty variable skips the test before any file or window is made, so ordinary
    // runs of the suite take no pictures.
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    // mkpath makes any missing parent folders and also succeeds when the folder already exists.
    QDir().mkpath(shots);
    const QString dir = scratchDir("shots");
    // The text is stored as GBK bytes, not UTF-8, so the picture shows how the pane displays
    // Chinese text in that encoding.
    const QString gbk = writeBytes(dir + QStringLiteral("/gbk-notes.txt"),
                                   encoded("GBK", QStringLiteral("预览窗格显示国标编码的文本。\n第二行：文件管理器、压缩包、"
                                                                 "解压缩。\n第三行：中文字符应当正确显示，而不是乱码。\n")));
    const QString picture = writePicture(dir + QStringLiteral("/picture.png"), QSize(640, 400));
    const QString pdf = writePdf(dir + QStringLiteral("/paper.pdf"), 2);
    const QString clip = dir + QStringLiteral("/clip.avi");
    // With 90 buffers at 30 frames a second the clip lasts three seconds. The ASSERT stops the
    // test here, because without the clip the video shot cannot be taken.
    ASSERT_EQ(brambole::test::runCommand("gst-launch-1.0 -q videotestsrc num-buffers=90 ! "
                                         "video/x-raw,width=640,height=360,framerate=30/1 ! jpegenc ! avimux ! "
                                         "filesink location='" + clip.toStdString() + "'"), 0);
    QDir(dir).mkpath(QStringLiteral("folder/sub"));
    // The two files hold 300000 and 1200000 bytes, one of them in a subfolder, so the folder shot
    // has nested content of 1500000 bytes in total.
    writeBytes(dir + QStringLiteral("/folder/a.bin"), QByteArray(300000, 'x'));
    writeBytes(dir + QStringLiteral("/folder/sub/b.bin"), QByteArray(1200000, 'y'));

    PreviewController pane;
    pane.resize(420, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Each entry gives the file, the type the pane is told it is, and the name that goes into
    // preview-<name>.png.
    const struct {
        QString path;
        OperateFileType type;
        const char* name;
    } shotsToTake[] = {
        {gbk, OperateFileType::LocalNormalFile, "text-gbk"},
        {picture, OperateFileType::LocalNormalFile, "picture"},
        {pdf, OperateFileType::LocalNormalFile, "pdf"},
        {clip, OperateFileType::LocalNormalFile, "video"},
        {dir + QStringLiteral("/folder"), OperateFileType::LocalDirectory, "folder"},
    };
    for (const auto& shot : shotsToTake) {
        SCOPED_TRACE(shot.name);
        // Both spies are made before previewFile, so they record signals from the moment the
        // preview starts.
        QSignalSpy info(&pane, &PreviewController::moreInfoReady);
        QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
        pane.previewFile(shot.path, shot.type);
        ASSERT_TRUE(ready.wait(20000));
        // Only the folder and the clip wait for moreInfoReady. The result of that wait is ignored,
        // so a timeout still leads to a picture, just without the extra details.
        if (shot.type == OperateFileType::LocalDirectory || shot.path == clip)
            info.wait(20000);
        // The 800 ms pause lets the window finish painting before the grab.
        QTest::qWait(800);
        // Grabbing by winId captures only the pane's own window, not the rest of the screen.
        EXPECT_TRUE(pane.screen()->grabWindow(pane.winId()).save(shots + QStringLiteral("/preview-%1.png").arg(QLatin1String(shot.name))));
    }
}

TEST(PreviewScreenshots, AnimationAndPageBrowsers)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    QDir().mkpath(shots);
    const QString dir = scratchDir("browser-shots");
    // The GIF has three frames with delays of 30, 10 and 60 hundredths of a second, and each frame
    // draws the circle further to the right.
    const QString gif = writeGif(dir + QStringLiteral("/spinner.gif"),
                                 "-size 240x160 -fill navy -delay 30 \\( xc:skyblue -draw 'circle 60,80 60,40' \\) "
                                 "-delay 10 \\( xc:skyblue -draw 'circle 120,80 120,40' \\) "
                                 "-delay 60 \\( xc:skyblue -draw 'circle 180,80 180,40' \\)");
    const QString pdf = writePdf(dir + QStringLiteral("/pages.pdf"), 5);
    PreviewController pane;
    pane.resize(420, 700);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (const auto& [path, name] : {std::pair{gif, "browser-gif"}, std::pair{pdf, "browser-pdf"}}) {
        SCOPED_TRACE(name);
        QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
        pane.previewFile(path, OperateFileType::LocalNormalFile);
        ASSERT_TRUE(ready.wait(20000));
        // Both files must open in the image browser; if they do not, pick below would have no
        // browser to act on.
        ASSERT_NE(pane.viewerArea()->imageBrowser(), nullptr);
        QTest::qWait(1500);
        // The PDF has five pages and the GIF three frames, so pick(3) and pick(1) stay within each
        // file's range.
        if (path == pdf)
            pane.viewerArea()->imageBrowser()->pick(3);
        else
            pane.viewerArea()->imageBrowser()->pick(1);
        QTest::qWait(800);
        EXPECT_TRUE(pane.screen()->grabWindow(pane.winId()).save(shots + QStringLiteral("/preview-%1.png").arg(QLatin1String(name))));
    }
}

TEST(PreviewScreenshots, OfficeDocumentsSvgAndSound)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    QDir().mkpath(shots);
    // The loop waits at its end for ZipManager to go idle, so the engine callbacks are installed
    // before any preview starts.
    installEngineCallbacks();
    const QString dir = scratchDir("office-shots");
    const QStringList paragraphs{
        QStringLiteral("Quarterly report"),
        QStringLiteral("Sales rose by twelve percent in the third quarter, led by the northern stores."),
        QStringLiteral("The new warehouse opened in August and now ships two thirds of all orders."),
        QStringLiteral("Next steps: hire two drivers, renew the lease, and review prices in January.")};
    // Every office file gets the same four paragraphs; the fixture script picks the format from
    // the name's extension and uses the first paragraph as the title.
    auto office = [&](const QString& name) { return writeOfficeDocument(dir + u'/' + name, paragraphs); };
    const QString svg = writeBytes(dir + QStringLiteral("/logo.svg"),
                                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\" viewBox=\"0 0 300 200\">"
                                   "<rect x=\"10\" y=\"10\" width=\"280\" height=\"180\" rx=\"24\" fill=\"#2a6fb0\"/>"
                                   "<circle cx=\"100\" cy=\"100\" r=\"50\" fill=\"#f2c12e\"/>"
                                   "<text x=\"170\" y=\"115\" font-size=\"40\" fill=\"white\">SVG</text></svg>");
    // 95 seconds of 8 kHz mono 16-bit silence is 95 × 16000 = 1520000 data bytes.
    const QString sound = writeWav(dir + QStringLiteral("/voice-memo.wav"), 95);

    PreviewController pane;
    pane.resize(420, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const std::pair<QString, const char*> shotsToTake[] = {
        {office(QStringLiteral("report.docx")), "docx"}, {office(QStringLiteral("report.odt")), "odt"},
        {office(QStringLiteral("figures.xlsx")), "xlsx"}, {svg, "svg"}, {sound, "audio"}};
    for (const auto& [path, name] : shotsToTake) {
        SCOPED_TRACE(name);
        QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
        QSignalSpy info(&pane, &PreviewController::moreInfoReady);
        pane.previewFile(path, OperateFileType::LocalNormalFile);
        ASSERT_TRUE(ready.wait(20000));
        ViewerArea* area = pane.viewerArea();
        // viewerReady can come before the text is fully shown, so the test also waits for
        // isTextComplete.
        EXPECT_TRUE(QTest::qWaitFor([area] { return area->isTextComplete(); }, 20000));
        // Only the sound file waits for the extra information, and a timeout is ignored here too.
        if (path == sound)
            info.wait(20000);
        QTest::qWait(800);
        EXPECT_TRUE(pane.screen()->grabWindow(pane.winId()).save(shots + QStringLiteral("/preview-%1.png").arg(QLatin1String(name))));
        // Waiting for ZipManager to finish keeps one file's background job from running on into
        // the next file's shot.
        EXPECT_TRUE(QTest::qWaitFor([] { return !ZipManager::share().isWork(); }, 20000));
    }
}

TEST(PreviewScreenshots, PostScriptDrawnAndNot)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    QDir().mkpath(shots);
    const QString dir = scratchDir("postscript-shots");
    // A two-page PostScript document: a title, a subtitle, four bars and a baseline on page one,
    // and one line of text on page two.
    const QByteArray page = "%!PS-Adobe-3.0\n%%Pages: 2\n%%Page: 1 1\n"
                            "/Helvetica-Bold findfont 32 scalefont setfont 72 700 moveto (Quarterly report) show\n"
                            "/Helvetica findfont 14 scalefont setfont 72 670 moveto (Sales by region, third quarter) show\n"
                            "0.16 0.44 0.69 setrgbcolor 100 400 60 200 rectfill 200 400 60 140 rectfill\n"
                            "0.95 0.76 0.18 setrgbcolor 300 400 60 240 rectfill 400 400 60 90 rectfill\n"
                            "0 setgray 2 setlinewidth 90 400 moveto 480 400 lineto stroke\n"
                            "showpage\n%%Page: 2 2\n72 700 moveto (Second page) show showpage\n%%EOF\n";
    const QByteArray logo = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 200\n"
                            "0.16 0.44 0.69 setrgbcolor 10 10 280 180 rectfill\n"
                            "0.95 0.76 0.18 setrgbcolor 100 100 50 0 360 arc fill\n"
                            "1 setgray /Helvetica-Bold findfont 40 scalefont setfont 170 85 moveto (EPS) show\n%%EOF\n";
    const QString report = writeBytes(dir + QStringLiteral("/report.ps"), page);
    // dosEps wraps the EPS in a binary DOS header and adds TIFF preview bytes, with the PostScript
    // starting at the default offset of 30.
    const QString eps = writeBytes(dir + QStringLiteral("/logo.eps"), dosEps(logo));
    // The undefined operator makes drawing fail, so this shot shows what the pane does with
    // PostScript it cannot draw.
    const QString broken = writeBytes(dir + QStringLiteral("/broken.ps"), "%!PS-Adobe-3.0\n72 700 moveto (Unfinished) show\n"
                                                                         "0 0 nosuchoperator\nshowpage\n");
    PreviewController pane;
    pane.resize(420, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    for (const auto& [path, name] : {std::pair{report, "postscript"}, std::pair{eps, "binary-eps"}, std::pair{broken, "postscript-undrawn"}}) {
        SCOPED_TRACE(name);
        QSignalSpy ready(pane.viewerArea(), &ViewerArea::viewerReady);
        pane.previewFile(path, OperateFileType::LocalNormalFile);
        // The timeout is 30 seconds here, longer than the other tests, to give the PostScript
        // previews more time.
        ASSERT_TRUE(ready.wait(30000));
        QTest::qWait(800);
        EXPECT_TRUE(pane.screen()->grabWindow(pane.winId()).save(shots + QStringLiteral("/preview-%1.png").arg(QLatin1String(name))));
    }
}

// The password window a locked archive's listing puts up over the pane, and the share button's menu.
TEST(PreviewScreenshots, ArchivePasswordWindowAndShareMenu)
{
    const QString shots = qEnvironmentVariable("BRAMBOLE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "screenshots only: set BRAMBOLE_SCREENSHOT_DIR to a folder for the pictures";
    QDir().mkpath(shots);
    installEngineCallbacks();
    QuietHost host;
    // The host keeps any messages from the archive job, so none of them appear as a window.
    ZipManager::share().setHost(&host);
    PasswordWindowPrompt prompt;
    platform::setPasswordPrompt(&prompt);
    const QString dir = scratchDir("password-shots");
    writeBytes(dir + QStringLiteral("/plan.txt"), "the plan\n");
    writeBytes(dir + QStringLiteral("/budget.csv"), "a,b\n1,2\n");
    const QString archive = dir + QStringLiteral("/locked.7z");
    // -p sets the password, and -mhe=on also encrypts the headers, so even listing the archive
    // needs the password.
    ASSERT_EQ(brambole::test::reference7z({"a", "-bd", "-pRight one", "-mhe=on", archive, dir + QStringLiteral("/plan.txt"),
                                           dir + QStringLiteral("/budget.csv")}),
              0);

    PreviewController pane;
    pane.resize(420, 640);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // The password window is anchored to the pane, so it opens over the pane.
    PasswordWindow::setAnchorView(&pane);
    // The window runs its own event loop: it is photographed and answered from a timer.
    bool answered = false;
    QTimer answer;
    // The timer checks every 100 ms for the password window. The answered flag makes sure only the
    // first visible window is photographed and answered.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        PasswordWindow* window = PasswordWindow::current();
        if (!window || !window->isVisible() || answered)
            return;
        answered = true;
        // qWait runs events in a nested loop inside the timer slot, so the window can paint before
        // it is grabbed.
        QTest::qWait(800);
        // grabWindow(0) takes the whole screen, because the password window is a separate
        // top-level window and would not appear in a grab of the pane alone.
        EXPECT_TRUE(pane.screen()->grabWindow(0).save(shots + QStringLiteral("/dnd-password.png")));
        window->passwordField()->setText(QStringLiteral("Right one"));
        window->okButton()->click();
    });
    answer.start(100);
    pane.previewFile(archive, OperateFileType::LocalArchiveFile);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    answer.stop();
    // The listing counts as finished only once the archive table exists and its status is ok,
    // which means the password was accepted.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ArchivePreviewTable* table = pane.viewerArea()->archiveTable();
        return table && table->status() == ArchivePreviewStatus::ok;
    }, 20000));
    QTest::qWait(500);
    QTest::mouseClick(pane.shareButton(), Qt::LeftButton);
    // The menu is grabbed from the whole screen too, since it opens as its own popup window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.shareMenu()->isVisible(); }, 5000));
    QTest::qWait(800);
    EXPECT_TRUE(pane.screen()->grabWindow(0).save(shots + QStringLiteral("/dnd-share-menu.png")));
    pane.shareMenu()->hide();
    // The anchor, prompt and host point at objects on this test's stack, so they are cleared
    // before those objects go away.
    PasswordWindow::setAnchorView(nullptr);
    platform::setPasswordPrompt(nullptr);
    ZipManager::share().setHost(nullptr);
}
