// The image browser: its small views, stepping and playing frames with their own delays, the page strip
// beside the document viewer, and saving the frame on show.

#include "preview/image_browser.h"
#include "preview/image_view.h"
#include "preview/multi_frame_image.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "preview_fixtures.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace preview_test;

namespace {

// Records, in order, the index each pressed item reports through didMouseDown, so a test can see
// whether a press reached the delegate and from which item.
struct PressRecorder : CollectionViewImageItemDeletgate {
    QList<int> pressed;
    void didMouseDown(QMouseEvent*, CollectionViewImageItem* sItem) override { pressed.append(sItem->index()); }
};

// Forwards to openFramesForBrowser; every test asserts the result is non-null before handing it to
// a browser.
std::shared_ptr<const MultiFrameImage> openSource(const QString& path)
{
    return openFramesForBrowser(path);
}

// Waits until the browser shows `index`; false when it never does.
bool waitForFrame(DisplayViewController& browser, int index)
{
    // Only frameShown emissions made after this spy exists are seen, and only the latest one
    // counts: if the browser has already moved past index, the wait runs out after 200 waits of up
    // to 100 ms, about 20 seconds.
    QSignalSpy shown(&browser, &DisplayViewController::frameShown);
    for (int round = 0; round < 200; ++round) {
        if (!shown.isEmpty() && shown.last().at(0).toInt() == index)
            return true;
        shown.wait(100);
    }
    return false;
}

// A frame as counted from the view's bottom-left corner.
QRect fromBottomLeft(const QWidget& control)
{
    // Qt gives y from the parent's top; this turns it into the distance from the parent's bottom
    // edge to the control's bottom edge. For example, a parent 100 high and a control at y 12 and
    // 18 high give 100 - 12 - 18 = 70. The control must have a parent widget.
    const QWidget& view = *control.parentWidget();
    return QRect(control.x(), view.height() - control.y() - control.height(), control.width(), control.height());
}

}  // namespace

TEST(ImageBrowserViews, CenteredClipViewCentresASmallerDocument)
{
    // A document smaller than the proposed rectangle along an axis is centred by a negative origin
    // of half the difference: (400 - 200) / 2 gives x -100 and (300 - 100) / 2 gives y -100. Along
    // an axis where the document is at least as large, the proposed coordinate stands, and with no
    // document the rectangle comes back unchanged.
    const struct {
        QRectF proposed;
        std::optional<QSizeF> document;
        QPointF origin;
    } cases[] = {
        {QRectF(0, 0, 400, 300), QSizeF(200, 100), QPointF(-100, -100)},
        {QRectF(50, 0, 400, 300), QSizeF(800, 100), QPointF(50, -100)},   // wider: keeps its scrolled x
        {QRectF(0, 20, 400, 300), QSizeF(400, 900), QPointF(0, 20)},      // as wide: nothing to centre
        {QRectF(30, 40, 400, 300), std::nullopt, QPointF(30, 40)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenteredClipView::constrainBoundsRect(c.proposed, c.document).topLeft(), c.origin);

    // The live view applies the same rule from the document's side: a 200 by 100 document in a 400
    // by 300 view sits at (100, 100).
    CenteredClipView clip;
    clip.resize(400, 300);
    auto* document = new QWidget;
    document->resize(200, 100);
    clip.setDocumentView(document);
    clip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&clip));
    EXPECT_EQ(document->pos(), QPoint(100, 100));
    // No events are processed between the resize and the check, so the view must re-place its
    // document as the resize happens.
    document->resize(800, 100);  // now wider than the view: it scrolls sideways, still centred up and down
    EXPECT_EQ(document->pos(), QPoint(0, 100));
}

TEST(ImageBrowserViews, ItemSelectionLookAndPresses)
{
    CollectionViewImageItem item(3, QStringLiteral("4"));
    const QString unselected = item.textField()->styleSheet();
    // Selecting twice must give the same style sheet as selecting once, and deselecting must
    // restore the unselected sheet exactly, so the selected look cannot pile up.
    item.setSelected(true);
    const QString once = item.textField()->styleSheet();
    item.setSelected(true);
    EXPECT_EQ(item.textField()->styleSheet(), once);
    EXPECT_NE(once, unselected);
    EXPECT_TRUE(once.contains(QStringLiteral("border-radius: 4px")));
    item.setSelected(false);
    EXPECT_EQ(item.textField()->styleSheet(), unselected);

    // The first click, made with no delegate set, must be harmless and is not recorded; only the
    // second click reaches the recorder, which is why it holds a single 3.
    QTest::mouseClick(&item, Qt::LeftButton);  // no delegate: nothing to tell
    PressRecorder recorder;
    item.delegate = &recorder;
    QTest::mouseClick(&item, Qt::LeftButton);
    EXPECT_EQ(recorder.pressed, QList<int>{3});

    // A new export strip starts with PNG as its format and a right-aligned label.
    ExportImageSetView strip(QRect(0, 0, 300, 100));
    EXPECT_EQ(strip.m_ctrlFormatLabel->text(), QStringLiteral("format"));
    EXPECT_EQ(strip.m_ctrlFormatLabel->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(strip.chosenFormat(), QByteArray("png"));
}

TEST(ImageBrowserViews, ExportSettingsStandAtFixedFramesThirtyUpFromTheHeightTheyWereMadeWith)
{
    struct Case {
        int height;
        int y;  // up from the bottom edge
    };
    // The expected y is the strip's height less 30: 100 gives 70, 48 gives 18, and 30 gives 0, so
    // in a strip only 30 high the controls sit on the bottom edge.
    for (const Case c : {Case{100, 70}, Case{30, 0}, Case{48, 18}}) {
        SCOPED_TRACE(c.height);
        ExportImageSetView strip(QRect(5, 5, 300, c.height));
        EXPECT_EQ(strip.geometry(), QRect(5, 5, 300, c.height));
        EXPECT_EQ(fromBottomLeft(*strip.m_ctrlFormatLabel), QRect(2, c.y, 100, 18));
        EXPECT_EQ(fromBottomLeft(*strip.m_ctrlFormatPopUpButton), QRect(102, c.y, 100, 18));
        // Frames, not a layout: a later size leaves them where they were put.
        const QRect label = strip.m_ctrlFormatLabel->geometry();
        // Resizing to 500 wide and 40 taller, then showing and processing events, must leave both
        // controls where they were first put, with the pop-up still 100 to the right of the label.
        strip.resize(500, c.height + 40);
        strip.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(strip.m_ctrlFormatLabel->geometry(), label);
        EXPECT_EQ(strip.m_ctrlFormatPopUpButton->geometry(), label.translated(100, 0));
    }
}

TEST(ImageBrowser, AnimationsPlayEachFrameForItsOwnDelayAndStepOnRequest)
{
    const QString dir = scratchDir("browser");
    // The GIF delays are written as hundredths of a second and expected back in milliseconds, and
    // a frame with no delay or a zero delay plays for 100 ms: 20, none, 0 and 30 give 200, 100,
    // 100 and 300. The WebP delays are in milliseconds and come back as written.
    const struct {
        QString path;
        QList<int> intervals;  // milliseconds each frame stays
    } cases[] = {
        {writeHandGif(dir + QStringLiteral("/anim.gif"), QSize(60, 40), "red:20 green blue:0 white:30"), {200, 100, 100, 300}},
        {writeAnimatedWebP(dir + QStringLiteral("/anim.webp"), QSize(60, 40),
                           {{Qt::red, 150}, {Qt::green, 70}, {Qt::blue, 120}, {Qt::white, 40}}),
         {150, 70, 120, 40}},
    };
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::white};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto source = openSource(c.path);
        ASSERT_TRUE(source);
        DisplayViewController browser;
        QSignalSpy thumbnails(&browser, &DisplayViewController::thumbnailsDone);
        QList<std::pair<int, int>> shown;  // frame, how long it stays
        QList<QColor> seen;
        // The interval is read inside the handler, so it is the one in force for the frame just
        // shown; the pixel at (5, 5) identifies that frame by its colour.
        QObject::connect(&browser, &DisplayViewController::frameShown, [&](int index) {
            shown.append({index, browser.playInterval()});
            seen.append(browser.shownFrame().pixelColor(5, 5));
        });
        browser.resize(420, 420);
        browser.showFrames(source);
        browser.show();
        ASSERT_EQ(browser.count(), 4);
        EXPECT_TRUE(browser.isAnimated());
        // Plays by itself, round and round, every frame its own time.
        for (int round = 0; round < 300 && shown.size() < 6; ++round)
            QTest::qWait(20);
        ASSERT_GE(shown.size(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(shown.at(i).first, i % 4) << i;
            EXPECT_EQ(shown.at(i).second, c.intervals.at(i % 4)) << i;
            EXPECT_EQ(seen.at(i), colours.at(i % 4)) << i;
        }
        EXPECT_TRUE(browser.isPlaying());
        // Hiding pauses play and showing resumes it, with no event processing in between.
        browser.hide();
        EXPECT_FALSE(browser.isPlaying()) << "out of sight, the animation rests";
        browser.show();
        EXPECT_TRUE(browser.isPlaying());

        // A browser that is out of sight when its first frame arrives waits to be shown before it plays.
        DisplayViewController hidden;
        QSignalSpy firstFrame(&hidden, &DisplayViewController::frameShown);
        hidden.showFrames(source);
        // showFrames may emit the first frame before it returns, so the spy is checked before it
        // is waited on.
        ASSERT_TRUE(!firstFrame.isEmpty() || firstFrame.wait(20000));
        EXPECT_FALSE(hidden.isPlaying());
        hidden.show();
        EXPECT_TRUE(hidden.isPlaying());
        hidden.hide();

        // Picking or stepping stops the animation and shows that frame with its delay.
        QTest::mouseClick(browser.items().at(2), Qt::LeftButton);
        EXPECT_FALSE(browser.isPlaying());
        ASSERT_TRUE(waitForFrame(browser, 2));
        EXPECT_EQ(browser.shownFrame().pixelColor(5, 5), QColor(Qt::blue));
        EXPECT_TRUE(browser.items().at(2)->isSelected());
        // The label counts from one and gives the delay in seconds through the locale, with up to
        // three significant digits: 120 ms shows as 0.12 and 100 ms as 0.1 in a locale that uses a
        // decimal point.
        EXPECT_EQ(browser.positionLabel()->text(),
                  QStringLiteral("Frame 3 of 4 · %1 s").arg(QLocale().toString(c.intervals.at(2) / 1000.0, 'g', 3)));
        // The selection moves with the frame: after stepping forward from 2, item 2 is no longer
        // selected, and two steps back from 3 land on 1.
        browser.stepForward();
        ASSERT_TRUE(waitForFrame(browser, 3));
        EXPECT_EQ(browser.shownFrame().pixelColor(5, 5), QColor(Qt::white));
        EXPECT_FALSE(browser.items().at(2)->isSelected());
        browser.stepBackward();
        browser.stepBackward();
        ASSERT_TRUE(waitForFrame(browser, 1));
        EXPECT_EQ(browser.shownFrame().pixelColor(5, 5), QColor(Qt::green));
        EXPECT_FALSE(browser.isPlaying());

        // thumbnailsDone may already have fired during the waits above, so the spy is checked
        // before it is waited on; once it has fired, each item has its picture.
        ASSERT_TRUE(!thumbnails.isEmpty() || thumbnails.wait(20000));
        for (CollectionViewImageItem* item : browser.items())
            EXPECT_TRUE(item->hasThumbnail()) << item->index();
    }
}

TEST(ImageBrowser, SavesTheFrameOnShowInTheChosenFormat)
{
    const QString dir = scratchDir("export");
    const auto source = openSource(writeHandGif(dir + QStringLiteral("/anim.gif"), QSize(30, 20), "red:10 blue:10"));
    ASSERT_TRUE(source);
    DisplayViewController browser;
    browser.showFrames(source);
    // Frame 1 is the blue one, and blue is what the saved file is checked for at the end.
    browser.pick(1);
    ASSERT_TRUE(waitForFrame(browser, 1));
    QComboBox* formats = browser.exportSettings()->m_ctrlFormatPopUpButton;
    // Formats are found by their item data, the raw format name, not by the text shown.
    formats->setCurrentIndex(formats->findData(QByteArray("bmp")));
    const struct {
        QString path;
        bool ok;
    } cases[] = {
        {dir + QStringLiteral("/frame.bmp"), true},
        {dir + QStringLiteral("/missing/frame.bmp"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh spy for each case makes first() the result of this export; exportFinished
        // carries true on success and false when, as in the second case, the target folder does
        // not exist.
        QSignalSpy finished(&browser, &DisplayViewController::exportFinished);
        browser.exportCurrentFrame(c.path);
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_EQ(finished.first().at(0).toBool(), c.ok);
    }
    QImageReader saved(dir + QStringLiteral("/frame.bmp"));
    EXPECT_EQ(saved.format(), QByteArray("bmp"));
    EXPECT_EQ(saved.read().pixelColor(3, 3), QColor(Qt::blue));
}

TEST(ImageBrowser, PreviewPaneBrowsesAnimationsAndDocumentPages)
{
    const QString dir = scratchDir("pane");
    const QString animated = writeHandGif(dir + QStringLiteral("/anim.gif"), QSize(60, 40), "red:20 green:20 blue:20");
    const QString still = writeHandGif(dir + QStringLiteral("/still.gif"), QSize(60, 40), "red");
    const QString pages = writePdf(dir + QStringLiteral("/pages.pdf"), 3);
    const QString single = writePdf(dir + QStringLiteral("/single.pdf"), 1);
    // A browser appears only for a source with more than one frame or page; a single-frame GIF and
    // a one-page PDF are shown without one.
    const struct {
        QString path;
        PreviewViewer viewer;
        int browsed;  // frames or pages in the browser; 0: no browser
    } cases[] = {
        {animated, PreviewViewer::image, 3},
        {still, PreviewViewer::image, 0},
        {pages, PreviewViewer::pdf, 3},
        {single, PreviewViewer::pdf, 0},
    };
    PreviewController pane;
    pane.resize(420, 700);
    pane.show();
    ViewerArea* area = pane.viewerArea();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QSignalSpy ready(area, &ViewerArea::viewerReady);
        pane.previewFile(c.path, OperateFileType::LocalNormalFile);
        ASSERT_TRUE(ready.wait(20000));
        EXPECT_EQ(area->currentViewer(), c.viewer);
        DisplayViewController* browser = area->imageBrowser();
        ASSERT_EQ(browser != nullptr, c.browsed > 0);
        if (c.viewer == PreviewViewer::pdf) {
            // The document was loaded on a worker and reaches the view whole.
            ASSERT_NE(area->pdfDocument(), nullptr);
            EXPECT_EQ(area->pdfDocument()->status(), QPdfDocument::Status::Ready);
            EXPECT_EQ(area->pdfDocument()->thread(), pane.thread());
            EXPECT_EQ(area->pdfView()->document(), area->pdfDocument());
        } else if (!browser) {
            ASSERT_NE(area->imageView(), nullptr);
            EXPECT_FALSE(area->imageView()->image().isNull());
        }
        if (!browser)
            continue;
        EXPECT_EQ(browser->count(), c.browsed);
        if (c.viewer == PreviewViewer::image) {
            // Frame 2 is the last of three, so reaching it shows that play advanced without any
            // click.
            EXPECT_TRUE(waitForFrame(*browser, 2)) << "the animation plays";
            continue;
        }
        // Picking a page in the strip turns the document to it.
        EXPECT_FALSE(browser->isAnimated());
        // Clicking item 2 turns the document at once, and PDF pages are labelled without a delay;
        // jumping the navigator moves the strip back to 1 at once as well.
        QTest::mouseClick(browser->items().at(2), Qt::LeftButton);
        EXPECT_EQ(area->pdfView()->pageNavigator()->currentPage(), 2);
        EXPECT_EQ(browser->positionLabel()->text(), QStringLiteral("Page 3 of 3"));
        area->pdfView()->pageNavigator()->jump(1, QPointF());
        EXPECT_EQ(browser->currentIndex(), 1);
        // Scrolling the document to its end moves the strip's selection along.
        QScrollBar* scroll = area->pdfView()->verticalScrollBar();
        // Scrolling reaches the strip later, so the index is polled for up to 200 waits of 50 ms.
        scroll->setValue(scroll->maximum());
        for (int round = 0; round < 200 && browser->currentIndex() != 2; ++round)
            QTest::qWait(50);
        EXPECT_EQ(browser->currentIndex(), 2);
        EXPECT_TRUE(browser->items().at(2)->isSelected());
    }
}

TEST(ImageBrowser, ThousandsOfFramesFillTheStripAFewAtATime)
{
    std::string frames;
    for (int i = 0; i < 1500; ++i)
        frames += i % 2 ? " red:2" : " blue:2";
    const auto source = openSource(writeHandGif(scratchDir("long") + QStringLiteral("/long.gif"), QSize(8, 8), frames));
    ASSERT_TRUE(source);
    DisplayViewController browser;
    QSignalSpy thumbnails(&browser, &DisplayViewController::thumbnailsDone);
    browser.showFrames(source);
    EXPECT_EQ(browser.count(), 1500);
    // Right after showFrames the count is complete while fewer items exist, so items go on being
    // made after the call returns.
    EXPECT_LT(browser.items().size(), 1500) << "the window is not held until every item is made";
    // Frame 1400 is picked before its item exists; once that item is made it must come up
    // selected, and item 0 must not.
    browser.pick(1400);  // its item is made later, selected; the animation does not start
    ASSERT_TRUE(waitForFrame(browser, 1400));
    EXPECT_FALSE(browser.isPlaying());
    for (int round = 0; round < 400 && (browser.items().size() < 1500 || thumbnails.isEmpty()); ++round)
        QTest::qWait(50);
    ASSERT_EQ(browser.items().size(), 1500);
    ASSERT_FALSE(thumbnails.isEmpty());
    EXPECT_TRUE(browser.items().at(1400)->isSelected());
    EXPECT_FALSE(browser.items().at(0)->isSelected());
    for (CollectionViewImageItem* item : browser.items())
        ASSERT_TRUE(item->hasThumbnail()) << item->index();
}
