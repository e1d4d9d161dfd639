// Previews one file in the preview pane the way the browser does and reports, as one line
// "largest-stall-ms peak-bytes-added": the longest time the GUI thread went without turning its event
// loop while the pane chose, read and filled its viewer and information line, and how far the
// resident memory rose above where it stood before.
//
// With a second, small file it previews that one first, so that what any first preview costs once is
// not counted.

#include "preview/preview_controller.h"
#include "preview/viewer_area.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "process_memory.h"

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview_load FILE [FIRST-FILE]\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    PreviewController pane;
    pane.resize(500, 800);
    pane.show();
    QApplication::processEvents();
    // What the first preview of a session costs once (the type database, the icon theme, fonts) is
    // paid on a small file of the same kind first.
    if (argc > 2) {
        QEventLoop first;
        QObject::connect(pane.viewerArea(), &ViewerArea::viewerReady, &first, &QEventLoop::quit);
        pane.previewFile(QFile::decodeName(argv[2]), OperateFileType::LocalNormalFile);
        first.exec();
        QTimer::singleShot(200, &first, &QEventLoop::quit);
        first.exec();
        pane.clearup();
    }

    // A tick every 2 ms: the largest gap between two ticks is the longest the window could not react.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largestGap = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > largestGap && qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "gap %.1f ms ending at %.1f ms\n", (now - last) / 1e6, now / 1e6);
        largestGap = qMax(largestGap, now - last);
        last = now;
    });

    bool viewerDone = false;
    bool infoDone = false;
    QEventLoop loop;
    auto check = [&] {
        if (viewerDone && infoDone)
            loop.quit();
    };
    ViewerArea* area = pane.viewerArea();
    QObject::connect(area, &ViewerArea::viewerReady, [&](PreviewViewer viewer) {
        viewerDone = viewer != PreviewViewer::text || area->isTextComplete();
        infoDone = infoDone || viewer == PreviewViewer::text;  // a text has no further line
        check();
    });
    QObject::connect(area, &ViewerArea::textComplete, [&] {
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "text complete at %.1f ms\n", clock.nsecsElapsed() / 1e6);
        viewerDone = true;
        check();
    });
    QObject::connect(&pane, &PreviewController::moreInfoReady, [&] {
        infoDone = true;
        check();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);

    QApplication::processEvents();
    bench::resetPeak();
    const long long before = bench::statusKiB("VmRSS:");
    clock.start();
    ticker.start();
    // The selection itself runs on the GUI thread, as the click does; it counts as a stall too.
    pane.previewFile(path, OperateFileType::LocalNormalFile);
    loop.exec();
    // The first paints of the filled viewer count too.
    QEventLoop paint;
    QTimer::singleShot(500, &paint, &QEventLoop::quit);
    paint.exec();
    ticker.stop();
    const long long peak = bench::statusKiB("VmHWM:");
    if (!viewerDone || !infoDone) {
        std::fprintf(stderr, "bench_preview_load: the preview did not finish\n");
        return 1;
    }
    std::printf("%.1f %lld\n", double(largestGap) / 1e6, (peak - before) * 1024);
    return 0;
}
