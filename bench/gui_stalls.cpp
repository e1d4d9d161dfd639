// Drives one of the panes through a large browse, list or sort the way a user does and prints, per
// step, one line "stall NAME: max=N ms total=N ms rss=N MiB": the longest time the GUI thread went
// without turning its event loop (a 1 ms heartbeat timer measures the gaps), the wall time until every
// row was in (and every background probe and sort had ended), and the peak resident memory of the run.
// Before a step the pane shows a small list once, as it has in a session by then: what a first showing
// costs once (the icon theme, the type database, the path bar) is not the step's.
//
//   bench_gui_stalls idle FOLDER       the archive pane shows FOLDER, then three seconds of nothing
//   bench_gui_stalls layout FOLDER     the archive pane shows the folder above, then FOLDER's many subfolders
//   bench_gui_stalls expand FOLDER     the archive pane shows FOLDER, then a row "big" is expanded
//   bench_gui_stalls chosen FOLDER     the files beside FOLDER, then every file of FOLDER, become the
//                                      chosen-file list
//   bench_gui_stalls preview ARCHIVE   the preview pane lists the archive, then it is sorted by each column
//   bench_gui_stalls open ARCHIVE      the archive pane opens the archive
//   bench_gui_stalls damaged ARCHIVE   the archive pane shows the archive with the preview pane on, its
//                                      entry "sound.wav" is previewed, then its entry "damaged.bin" is
//                                      selected, whose data fails its check once all of it is copied
//   bench_gui_stalls media FOLDER      the preview pane plays FOLDER's "sound.wav", then shows its "note.txt";
//                                      then it plays "clip.avi" and shows "note.txt" again

#include "browser/archive_view_controller.h"
#include "browser/view_content_info.h"
#include "browser/operations_backend.h"
#include "itemviews/outline_model.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "preview/archive_preview_table.h"
#include "preview/media_player_host.h"
#include "preview/media_viewer.h"
#include "preview/preview_controller.h"
#include "preview/viewer_area.h"
#include "model/strings.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "event_turns.h"
#include "process_memory.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>

#include <sys/resource.h>

namespace {

using bench::turnUntil;

// What the scheduler counts for the calling thread: the time it ran, the time it waited ready for a
// CPU, and how often it went to sleep and was preempted.
struct ThreadTimes {
    qint64 ranNs = 0;
    qint64 readyNs = 0;
    long sleeps = 0;
    long preemptions = 0;

    static ThreadTimes now()
    {
        ThreadTimes times;
        long long ran = 0;
        long long ready = 0;
        std::ifstream("/proc/thread-self/schedstat") >> ran >> ready;
        times.ranNs = ran;
        times.readyNs = ready;
        rusage use{};
        getrusage(RUSAGE_THREAD, &use);
        times.sleeps = use.ru_nvcsw;
        times.preemptions = use.ru_nivcsw;
        return times;
    }
    ThreadTimes since(const ThreadTimes& before) const
    {
        return {ranNs - before.ranNs, readyNs - before.readyNs, sleeps - before.sleeps,
                preemptions - before.preemptions};
    }
};

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void settle(int ms)
{
    turnUntil([] { return false; }, ms);
}

// Measures the GUI thread's longest gap between two heartbeats while one step runs. With BENCH_TRACE set
// it also prints, on standard error, each gap over 20 ms with what the scheduler counted for the GUI
// thread in it (work in one go shows as time run, a wait on another thread as sleeps, a busy machine as
// time ready for a CPU) and the CLOCK_MONOTONIC times of the gap (`perf record -k CLOCK_MONOTONIC`
// samples carry the same), and per step the time run and the most run between two heartbeats.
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
        m_mostRunNs = 0;
        const ThreadTimes first = ThreadTimes::now();
        m_lastTimes = first;
        m_clock.start();
        m_last = 0;
        m_ticker.start();
        bool started = false;
        QTimer::singleShot(0, [&] {
            beat();
            start();
            beat();
            started = true;
        });
        // Until `start` has run `done` is not asked.
        const bool ok = turnUntil([&] { return started && done(); }, 600000);
        const qint64 seen = m_clock.elapsed();
        // The first paints of the new rows belong to the step too: a turn that overruns this short
        // wait is counted in the total.
        settle(200);
        const qint64 total = std::max(seen, m_clock.elapsed() - 200);
        m_ticker.stop();
        if (m_trace) {
            const double end = monotonicSeconds();
            std::fprintf(stderr, "%s [%.6f-%.6f]: the GUI thread ran %.1f ms, at most %.1f ms between two beats\n",
                         name, end - double(m_clock.nsecsElapsed()) / 1e9, end,
                         double(ThreadTimes::now().since(first).ranNs) / 1e6, double(m_mostRunNs) / 1e6);
        }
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
        const qint64 gap = now - m_last;
        if (m_trace) {
            const ThreadTimes times = ThreadTimes::now();
            const ThreadTimes in = times.since(m_lastTimes);
            m_mostRunNs = std::max(m_mostRunNs, in.ranNs);
            if (gap > 20'000'000) {
                const double end = monotonicSeconds();
                std::fprintf(stderr,
                             "gap %.1f ms ending at %.1f ms [%.6f-%.6f]: ran %.1f ms, ready for a CPU %.1f ms, "
                             "slept %ld times, preempted %ld times\n",
                             double(gap) / 1e6, double(now) / 1e6, end - double(gap) / 1e9, end,
                             double(in.ranNs) / 1e6, double(in.readyNs) / 1e6, in.sleeps, in.preemptions);
            }
            m_lastTimes = times;
        }
        m_largest = std::max(m_largest, gap);
        m_last = now;
    }

    const bool m_trace = qEnvironmentVariableIsSet("BENCH_TRACE");
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_largest = 0;
    ThreadTimes m_lastTimes;
    qint64 m_mostRunNs = 0;
};

bool idle(const OutlineModel* model)
{
    return !model->isBusy();
}

int rowCountOf(const ArchiveViewController& pane)
{
    return pane.m_model->rowCount();
}

// Selects the entry's row as a click on it does.
void clickRow(ArchiveViewController& pane, const QString& name)
{
    const TreeItemPtr item = ArchiveViewController::findItemInTable(pane.m_sTableTree->getRootItem(), name);
    pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
        pane.m_model->indexForItem(item), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    pane.clickArchiveTable();
}

// The preview pane beside the archive pane, as the window connects them, is told that a large entry could
// not be read: its copy is written whole before its check fails, and then removed.
bool previewDamagedEntry(ArchiveViewController& pane, StallProbe& probe, bool& loaded, const QString& parent,
                         const QString& name)
{
    PreviewController preview;
    preview.resize(400, 700);
    preview.show();
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& p, OperateFileType type, const TreeItemPtr& item, bool ask) {
        preview.previewFile(p, type, item, ask);
    };
    pane.m_hooks.clearPreview = [&] { preview.clearup(); };
    pane.m_hooks.previewNotice = [&](const QString& p, const QString& text) { preview.showNotice(p, text); };
    pane.autoJudgeShowContent(parent, name, OperateFileType::LocalArchiveFile, ContentSources::workspace);
    turnUntil([&] { return loaded && idle(pane.m_model); }, 600000);
    // A first preview of an entry (the copy job, the viewer) is paid on the small one.
    const auto shown = [&](const QString& text) {
        const QLabel* label = preview.viewerArea()->messageLabel();
        return label && label->text().startsWith(text);
    };
    clickRow(pane, QStringLiteral("sound.wav"));
    turnUntil([&] { return !pane.isPreviewPending() && !ZipManager::share().isWork(); }, 600000);
    settle(300);
    const QString unreadable = localizedString(QStringLiteral("msg.entryUnreadable")).arg(QStringLiteral("damaged.bin"), QString());
    const bool ok = probe.run("damaged-entry", [&] { clickRow(pane, QStringLiteral("damaged.bin")); },
                              [&] { return shown(unreadable); });
    turnUntil([] { return !ZipManager::share().isWork(); }, 600000);
    for (QDirIterator it(g_strTempViewPath(), {QStringLiteral("damaged.bin")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        std::fprintf(stderr, "note: the copy %s was left in the viewing copy folder\n", qPrintable(it.next()));
    pane.m_hooks = {};
    return ok;
}

// The preview pane plays a medium as the user starts it, with its play button, and the step is the
// pane moving on to a small text file while it plays, until the player is let go of.
int runMedia(const QString& folder)
{
    PreviewController preview;
    preview.resize(400, 700);
    preview.show();
    settle(200);
    StallProbe probe;
    const QDir dir(folder);
    const QString note = dir.filePath(QStringLiteral("note.txt"));
    const auto showing = [&](PreviewViewer viewer) {
        return preview.viewerArea()->currentViewer() == viewer && !preview.viewerArea()->isLoading();
    };
    // What a first showing of a text costs once (the fonts) is paid before.
    preview.previewFile(note, OperateFileType::LocalNormalFile);
    turnUntil([&] { return showing(PreviewViewer::text); }, 600000);
    settle(300);
    bool ok = true;
    const std::pair<const char*, const char*> media[] = {{"sound.wav", "leave-playing-sound"},
                                                         {"clip.avi", "leave-playing-video"}};
    for (const auto& [name, step] : media) {
        bool loaded = false;
        const QMetaObject::Connection info =
            QObject::connect(&preview, &PreviewController::moreInfoReady, [&](const QString&) { loaded = true; });
        preview.previewFile(dir.filePath(QString::fromLatin1(name)), OperateFileType::LocalNormalFile);
        turnUntil([&] { return loaded && showing(PreviewViewer::audiovisual); }, 600000);
        QObject::disconnect(info);
        MediaViewer* viewer = preview.viewerArea()->mediaViewer();
        if (!viewer)
            return 1;
        viewer->playButton()->click();
        if (!turnUntil([&] { return viewer->isPlaying(); }, 600000))
            return 1;
        settle(500);
        ok = probe.run(step, [&] { preview.previewFile(note, OperateFileType::LocalNormalFile); },
                       [&] { return showing(PreviewViewer::text) && !MediaPlayerHost::isReleasing(); }) && ok;
    }
    return ok ? 0 : 1;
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
    // What the first showing of a session costs once (the icon theme, the path bar, the fonts) is paid
    // on a small list first, as the open case pays the first open on a small archive.
    const auto showFirst = [&](const std::function<void()>& show) {
        show();
        turnUntil([&] { return loaded; }, 600000);
        loaded = false;
        settle(300);
    };
    if (mode == QLatin1String("idle")) {
        // Nothing to do but the heartbeat: what the machine alone costs the GUI thread.
        showFirst([&] {
            pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalDirectory, ContentSources::workspace);
        });
        QElapsedTimer clock;
        ok = probe.run("idle_3s", [&] { clock.start(); }, [&] { return clock.isValid() && clock.elapsed() >= 3000; });
    } else if (mode == QLatin1String("layout")) {
        const QFileInfo above(info.absolutePath());
        showFirst([&] {
            pane.autoJudgeShowContent(above.absolutePath() + u'/', above.fileName(), OperateFileType::LocalDirectory,
                                      ContentSources::workspace);
        });
        const int expected = int(QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        ok = probe.run("layout_15000_subfolders", [&] {
            pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalDirectory, ContentSources::workspace);
        }, [&] { return loaded && rowCountOf(pane) == expected && idle(pane.m_model); });
    } else if (mode == QLatin1String("expand")) {
        showFirst([&] {
            pane.autoJudgeShowContent(parent, info.fileName(), OperateFileType::LocalDirectory, ContentSources::workspace);
        });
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
        // The files beside the folder make the small list.
        QStringList beside;
        for (const QString& name : QDir(info.absolutePath()).entryList(QDir::Files, QDir::Name))
            beside.append(QDir(info.absolutePath()).filePath(name));
        if (!beside.isEmpty())
            showFirst([&] { pane.ShowUserSelectFilesInTable(beside, ContentSources::userSelect); });
        QStringList files;
        for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
            files.append(QDir(path).filePath(name));
        ok = probe.run("chosen_15000_files", [&] { pane.ShowUserSelectFilesInTable(files, ContentSources::userSelect); },
                       [&] { return rowCountOf(pane) == files.size() && idle(pane.m_model); });
    } else if (mode == QLatin1String("damaged")) {
        ok = previewDamagedEntry(pane, probe, loaded, parent, info.fileName());
    } else {
        // What the first open of a session costs once (the engine's library, the progress sheet's first
        // showing) is paid on a small archive first, as in the browser's open benchmark.
        if (qEnvironmentVariableIsSet("BENCH_FIRST_ARCHIVE")) {
            const QFileInfo first(qEnvironmentVariable("BENCH_FIRST_ARCHIVE"));
            pane.autoJudgeShowContent(first.absolutePath() + u'/', first.fileName(), OperateFileType::LocalArchiveFile,
                                      ContentSources::workspace);
            turnUntil([&] { return loaded; }, 600000);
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
    turnUntil([] { return !ZipManager::share().isWork(); }, 600000);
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
    // In the window the panes have painted their rows' icons long before a first preview, which loads Qt's
    // image plug-ins once a process (about 30 ms of dlopen): that first paint is paid on a small archive.
    if (qEnvironmentVariableIsSet("BENCH_FIRST_ARCHIVE")) {
        table.previewlocalArchiveFile(qEnvironmentVariable("BENCH_FIRST_ARCHIVE"));
        turnUntil([&] { return listed && idle(table.model()); }, 600000);
        listed = false;
        settle(300);
    }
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
    turnUntil([] { return !ZipManager::share().isWork(); }, 600000);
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
        std::fputs("usage: bench_gui_stalls idle|layout|expand|chosen|preview|open|damaged|media PATH\n", stderr);
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString path = QDir::cleanPath(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    if (mode == QLatin1String("preview"))
        return runPreview(path);
    if (mode == QLatin1String("media"))
        return runMedia(path);
    return runBrowser(mode, path);
}
