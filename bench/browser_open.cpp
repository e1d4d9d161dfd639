// Opens an archive in the archive pane the way a user does and reports, as one line
// "seconds bytes-added entries bytes-kept": the wall time from the request to the first paint of the
// listed, sorted tree, the resident memory that the open added for the rows, and the memory the engine
// holds besides while it keeps the archive open.
//
// With a second, small archive it opens that one first, so that what any first open costs once (the
// engine's plug-in library mapped in, icons and fonts loaded for the first paint) is not counted as
// memory per entry.

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

long long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long long countEntries(const TreeItemPtr& root)
{
    long long n = 0;
    std::vector<TreeItem*> pending{root.get()};
    while (!pending.empty()) {
        TreeItem* item = pending.back();
        pending.pop_back();
        for (const auto& child : item->m_sChildItems) {
            ++n;
            pending.push_back(child.get());
        }
    }
    return n;
}

// Shows the archive in the pane and paints the outline once it is listed; false when the listing failed.
bool openAndPaint(ArchiveViewController& pane, const QFileInfo& archive)
{
    bool ok = false;
    QEventLoop loop;
    QObject::connect(&pane, &ArchiveViewController::contentLoaded, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    pane.autoJudgeShowContent(archive.absolutePath() + u'/', archive.fileName(), OperateFileType::LocalArchiveFile,
                              ContentSources::workspace);
    loop.exec();
    // The first paint of the outline with the new rows.
    pane.m_ctrlArchiveTable->viewport()->repaint();
    return ok;
}

void settle()
{
    while (ZipManager::share().isWork())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the application does at start (see src/app/main.cpp).
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_browser_open ARCHIVE [FIRST-ARCHIVE]\n");
        return 2;
    }
    const QFileInfo archive(QString::fromLocal8Bit(argv[1]));
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);

    ArchiveViewController pane;
    pane.resize(900, 700);
    pane.show();
    QApplication::processEvents();

    if (argc > 2 && !openAndPaint(pane, QFileInfo(QString::fromLocal8Bit(argv[2])))) {
        std::fprintf(stderr, "bench_browser_open: the first archive could not be listed\n");
        return 1;
    }
    settle();
    const long long before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    const bool ok = openAndPaint(pane, archive);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    // Memory is read once the open has settled: the job is over and the work queued behind the first
    // paint has run.
    settle();
    const long long after = residentBytes();

    if (!ok) {
        std::fprintf(stderr, "bench_browser_open: the archive could not be listed\n");
        return 1;
    }
    // The engine keeps the listed archive open for the previews that follow, its plug-in's directory in
    // memory, until the pane leaves it or it rests unused: what that holds is told apart from the rows.
    ZipManager::share().releaseKeptArchive();
    ZipManager::share().waitForWorker();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const long long released = residentBytes();
    std::printf("%.6f %lld %lld %lld\n", seconds, released - before, countEntries(pane.m_sTableTree->getRootItem()),
                after - released);
    setBrowserArchiveBackend(nullptr);
    ZipManager::share().shutdown();
    return 0;
}
