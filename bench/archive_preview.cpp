// Opens an archive in the archive pane with the preview shown and previews entries one after another, the
// way a user walks through a large archive: each entry is selected, and once the selection has rested
// the pane extracts the entry and hands it to the preview. Prints one line
// "largest-ms stall-ms previewed": the longest time from the pane's start of a preview (the rested
// selection) to the entry handed to the preview, and the GUI thread's longest stall meanwhile, which a
// 1 ms heartbeat timer measures as the gaps between its beats.
//
//   bench_archive_preview ARCHIVE ENTRY...

#include "browser/archive_view_controller.h"
#include "browser/operations_backend.h"
#include "itemviews/outline_model.h"
#include "operations/operations_startup.h"
#include "operations/zip_manager.h"

#include "event_turns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench::turnUntil;

// The row of the entry at `path` (folders expanded on the way), or an invalid index.
QModelIndex rowOf(ArchiveViewController& pane, const QString& path)
{
    QModelIndex parent;
    for (const QString& part : path.split(u'/')) {
        if (parent.isValid()) {
            pane.m_ctrlArchiveTable->expand(parent);
            turnUntil([&] { return pane.m_model->rowCount(parent) > 0; }, 10000);
        }
        QModelIndex found;
        for (int r = 0; r < pane.m_model->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex at = pane.m_model->index(r, 0, parent);
            if (pane.m_model->data(at).toString() == part)
                found = at;
        }
        if (!found.isValid())
            return {};
        parent = found;
    }
    return parent;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_archive_preview ARCHIVE ENTRY...\n");
        return 2;
    }
    initOperations();
    OperationsArchiveBackend backend;
    setBrowserArchiveBackend(&backend);

    ArchiveViewController pane;
    QString shown;
    pane.m_hooks.isPreviewCollapsed = [] { return false; };
    pane.m_hooks.previewFile = [&](const QString& path, OperateFileType, const TreeItemPtr&, bool) { shown = path; };
    pane.resize(900, 700);
    pane.show();

    const QFileInfo archive(QString::fromLocal8Bit(argv[1]));
    bool loaded = false;
    bool listed = false;
    QObject::connect(&pane, &ArchiveViewController::contentLoaded, [&](bool ok) {
        loaded = true;
        listed = ok;
    });
    pane.autoJudgeShowContent(archive.absolutePath() + u'/', archive.fileName(), OperateFileType::LocalArchiveFile,
                              ContentSources::workspace);
    if (!turnUntil([&] { return loaded && !ZipManager::share().isWork(); }, 600000) || !listed) {
        std::fprintf(stderr, "bench_archive_preview: the archive could not be listed\n");
        return 1;
    }
    turnUntil([] { return false; }, 300);

    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0;
    qint64 stall = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        stall = std::max(stall, now - lastBeat);
        lastBeat = now;
    });

    qint64 largest = 0;
    int previewed = 0;
    for (int i = 2; i < argc; ++i) {
        const QString entry = QString::fromLocal8Bit(argv[i]);
        const QModelIndex row = rowOf(pane, entry);
        if (!row.isValid()) {
            std::fprintf(stderr, "bench_archive_preview: no row for %s\n", argv[i]);
            return 1;
        }
        shown.clear();
        pane.m_ctrlArchiveTable->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        turnUntil([] { return false; }, 20);
        // The selection has rested: from here the pane extracts and shows.
        lastBeat = clock.nsecsElapsed();
        heartbeat.start();
        const qint64 start = clock.nsecsElapsed();
        pane.previewSelection();
        const bool ok = turnUntil([&] { return shown.endsWith(u'/' + entry); }, 60000);
        const qint64 took = clock.nsecsElapsed() - start;
        heartbeat.stop();
        if (!ok) {
            std::fprintf(stderr, "bench_archive_preview: %s was not shown\n", argv[i]);
            return 1;
        }
        if (qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::fprintf(stderr, "%s: %.1f ms\n", argv[i], double(took) / 1e6);
        largest = std::max(largest, took);
        ++previewed;
        turnUntil([] { return !ZipManager::share().isWork(); }, 60000);
    }
    std::printf("%.1f %.1f %d\n", double(largest) / 1e6, double(stall) / 1e6, previewed);
    setBrowserArchiveBackend(nullptr);
    ZipManager::share().shutdown();
    return 0;
}
