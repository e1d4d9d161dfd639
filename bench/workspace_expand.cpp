// Expands a workspace folder in the workspace outline the way a user does and reports, as one line
// "largest-stall-ms total-ms rows sort-stall-ms sort-total-ms": the longest time the GUI thread went
// without turning its event loop from the click until the rows were in and painted, the wall time of the
// whole expansion, and the rows shown; then the same two figures for a sort of the workspace, which
// orders the rows at once and reads the open folder again. The folder is read off the GUI thread; what
// is left on it is putting the rows in.

#include "event_turns.h"
#include "itemviews/outline_view.h"
#include "workspace/workspace_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_workspace_expand FOLDER\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    auto tree = std::make_shared<ZipTree>();
    auto info = std::make_shared<FileInfo>();
    info->m_strFilePath = folder;
    info->m_iType = OperateFileType::LocalDirectory;
    addChildItem(tree->getRootItem(), info);
    WorkspaceModel model;
    model.setTree(tree);
    ZipOutlineView view;
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(260, 700);
    view.show();
    // Let the window appear and paint before the clock starts.
    QElapsedTimer warm;
    warm.start();
    while (warm.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    // A 1 ms ticker: the gap between two of its ticks is how long the event loop was held.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        largest = std::max(largest, now - last);
        last = now;
    });
    bool read = false;
    QObject::connect(&model, &WorkspaceModel::folderRead, [&] { read = true; });
    clock.start();
    ticker.start();
    QTimer::singleShot(0, [&] {
        const qint64 before = clock.nsecsElapsed();
        view.expand(model.index(0, 0));
        largest = std::max(largest, clock.nsecsElapsed() - before);
    });
    // The loop sleeps between events as the application's does (processEvents with a time limit never
    // sleeps, and a thread that never sleeps is held back on a busy machine).
    QEventLoop loop;
    QObject::connect(&model, &WorkspaceModel::folderRead, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!read)
        loop.exec();
    // The rows' first paint belongs to the expansion too.
    const qint64 readAt = clock.elapsed();
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 total = readAt;
    const qint64 expandStall = largest;

    // The sort: from the command until the folder's new read is in and painted.
    const qint64 sortStart = clock.elapsed();
    largest = 0;
    last = clock.nsecsElapsed();
    bool asked = false;
    QTimer::singleShot(0, [&] {
        const qint64 before = clock.nsecsElapsed();
        model.sortFolders(SortBy::name, SortWay::descend);
        largest = std::max(largest, clock.nsecsElapsed() - before);
        asked = true;
    });
    const bool sorted = bench::turnUntil([&] { return asked && model.isIdle(); }, 120000);
    const qint64 sortTotal = clock.elapsed() - sortStart;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("%.1f %lld %d %.1f %lld\n", double(expandStall) / 1e6, static_cast<long long>(total),
                model.rowCount(model.index(0, 0)), double(largest) / 1e6, static_cast<long long>(sortTotal));
    return read && sorted ? 0 : 1;
}
