// Drives one of the panes through a large browse, list or sort the way a user does and prints, per
// step, one line "stall NAME: max=N ms total=N ms rss=N MiB": the longest time the GUI thread went
// without turning its event loop (a 1 ms heartbeat timer measures the gaps), the wall time until every
// row was in (and every background probe and sort had ended), and the peak resident memory of the run.
//
//   bench_gui_stalls layout FOLDER     the archive pane shows a folder of many subfolders
//   bench_gui_stalls expand FOLDER     the archive pane shows FOLDER, then a row "big" is expanded
//   bench_gui_stalls chosen FOLDER     every file of FOLDER becomes the chosen-file list
//   bench_gui_stalls preview ARCHIVE   the preview pane lists the archive, then it is sorted by each column
//   bench_gui_stalls open ARCHIVE      the archive pane opens the archive

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "itemviews/outline_model.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/archive_preview_table.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include "process_memory.h"

#include <cstdio>
#include <functional>

namespace {

// Measures the GUI thread's longest gap between two heartbeats while one step runs.
class StallProbe {
public:
    StallProbe()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { beat(); });
    }

    // Runs `start` from the event loop, then turns the loop until `done` answers true; prints the line.
    bool run(const char* name, const std::function<void()>& start, const std::function<bool()>& done)
    {
        bench::resetPeak();
        m_largest = 0;
        m_clock.start();
        m_last = 0;
        m_ticker.start();
        QTimer::singleShot(0, [this, start] {
            beat();
            start();
            beat();
        });
        // The first turn runs `start`; until it has run `done` is not asked.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        while (!done() && m_clock.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const qint64 seen = m_clock.elapsed();
        const bool ok = done();
        // The first paints of the new rows belong to the step too: a turn that overruns this short
        // wait is counted in the total.
        while (m_clock.elapsed() < seen + 200)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const qint64 total = std::max(seen, m_clock.elapsed() - 200);
        m_ticker.stop();
        std::printf("stall %s: max=%lld ms total=%lld ms rss=%lld MiB%s\n", name,
                    static_cast<long long>(m_largest / 1000000), static_cast<long long>(total),
                    bench::statusKiB("VmHWM:") / 1024, ok ? "" : " (did not finish)");
        std::fflush(stdout);
        return ok;
    }

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (now - m_last > 20'000'000 && qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "gap %.1f ms ending at %.1f ms\n", (now - m_last) / 1e6, now / 1e6);
        m_largest = std::max(m_largest, now - m_last);
        m_last = now;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
};

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

bool idle(const OutlineModel* model)
{
    return !model->isBusy();
}

int rowCountOf(const ArchiveViewController& pane)
{
    return pane.m_model->rowCount();
}

int runBrowser(const QString& mode, const QString& path)
{
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);
    ArchiveViewController pane;
    pane.resize(900, 700);
    pane.show();
    settle(200);
    StallProbe probe;
    bool loaded = false;
    QObject::connect(&pane, &ArchiveViewController::contentLoaded, [&](bool) { loaded = true; });
    const QFileInfo info(path);
    const QString parent = info.absolutePath() + u'/';
    bool ok = false;
    if (mode == QLatin1String("layout")) {
        const int expected = int(QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        ok = probe.run("layout_15000_subfolders", [&] {
            pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalDirectory, ContentSources::workspace);
        }, [&] { return loaded && rowCountOf(pane) == expected && idle(pane.m_model); });
    } else if (mode == QLatin1String("expand")) {
        pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalDirectory, ContentSources::workspace);
        while (!loaded)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        settle(300);
        const QString big = QDir(path).filePath(QStringLiteral("big"));
        const int expected = int(QDir(big).entryList(QDir::Files).size());
        QModelIndex row;
        for (int i = 0; i < pane.m_model->rowCount(); ++i)
            if (pane.m_model->data(pane.m_model->index(i, 0)).toString() == QLatin1String("big"))
                row = pane.m_model->index(i, 0);
        QPersistentModelIndex at(row);
        ok = probe.run("expand_15000_files", [&] { pane.m_ctrlArchiveTable->expand(at); },
                       [&] { return pane.m_model->rowCount(at) == expected && idle(pane.m_model); });
    } else if (mode == QLatin1String("chosen")) {
        QStringList files;
        for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
            files.append(QDir(path).filePath(name));
        ok = probe.run("chosen_15000_files", [&] { pane.ShowUserSelectFilesInTable(files, ContentSources::userSelect); },
                       [&] { return rowCountOf(pane) == files.size() && idle(pane.m_model); });
    } else {
        // What the first open of a session costs once (the engine's library, the progress sheet's first
        // showing) is paid on a small archive first, as in the browser's open benchmark.
        if (qEnvironmentVariableIsSet("BENCH_FIRST_ARCHIVE")) {
            const QFileInfo first(qEnvironmentVariable("BENCH_FIRST_ARCHIVE"));
            pane.autoJudgeShowContent(first.absolutePath() + u'/', first.fileName(), OperateFileType::LocalArchiveFile,
                                      ContentSources::workspace);
            while (!loaded)
                QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
            loaded = false;
            settle(300);
        }
        ok = probe.run("open_1000000_entries", [&] {
            pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalArchiveFile, ContentSources::workspace);
        }, [&] { return loaded && idle(pane.m_model); });
        // Closing a big listing frees it: that is a step of its own.
        bool closed = false;
        probe.run("close_1000000_entries", [&] {
            pane.closeContentView();
            closed = true;
        }, [&] { return closed && idle(pane.m_model); });
    }
    while (ZipManager::share().isWork())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    setBrowserArchiveBackend(nullptr);
    ZipManager::share().shutdown();
    return ok ? 0 : 1;
}

int runPreview(const QString& path)
{
    initOperations();
    ArchiveTableOrder order;
    ArchivePreviewTable table(order);
    table.resize(500, 800);
    table.show();
    settle(200);
    StallProbe probe;
    bool listed = false;
    QObject::connect(&table, &ArchivePreviewTable::listingFinished, [&] { listed = true; });
    bool ok = probe.run("preview_list_500000_entries", [&] { table.previewlocalArchiveFile(path); },
                        [&] { return listed && idle(table.model()); });
    // The header clicks: each column ascending, then the name descending.
    struct Click {
        const char* name;
        ColumnIdentifier column;
        Qt::SortOrder order;
    };
    const Click clicks[] = {
        {"preview_sort_name_500000", ColumnIdentifier::fileName, Qt::AscendingOrder},
        {"preview_sort_date_500000", ColumnIdentifier::modifyTime, Qt::AscendingOrder},
        {"preview_sort_size_500000", ColumnIdentifier::size, Qt::AscendingOrder},
        {"preview_sort_kind_500000", ColumnIdentifier::kind, Qt::AscendingOrder},
        {"preview_sort_name_desc_500000", ColumnIdentifier::fileName, Qt::DescendingOrder},
    };
    for (const Click& click : clicks) {
        bool clicked = false;
        ok = probe.run(click.name, [&] {
            table.table()->sortByColumn(int(click.column), click.order);
            clicked = true;
        }, [&] { return clicked && idle(table.model()); }) && ok;
    }
    while (ZipManager::share().isWork())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ZipManager::share().shutdown();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: bench_gui_stalls layout|expand|chosen|preview|open PATH\n", stderr);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    if (mode == QLatin1String("preview"))
        return runPreview(path);
    return runBrowser(mode, path);
}
