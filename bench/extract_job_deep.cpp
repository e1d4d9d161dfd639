// Runs the application's extraction job (content check, staged extraction, publishing, clean-up) on
// one archive into an empty folder and prints "seconds peak-KiB result": the wall time from the request
// to the job's end on the GUI thread, and the peak resident size the job reached.

#include "operations/operations_startup.h"
#include "operations/zip_manager.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_extract_job_deep ARCHIVE EMPTY-FOLDER\n");
        return 2;
    }
    initOperations();
    UncompressFileInfo request;
    request.strArchiveFilePath = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    request.strStorePath = QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2])));
    request.bEnableNotify = false;

    bench::resetPeak();
    QEventLoop loop;
    AppResultCode code = AppResultCode::E_FAILED;
    QElapsedTimer timer;
    timer.start();
    const bool accepted = ZipManager::share().executeUncompressOperate(
        {request}, true, [&](std::shared_ptr<UncompressResult> result) {
            if (result && !result->sFileStates.empty())
                code = result->sFileStates.front()->iResultCode;
            loop.quit();
        });
    if (!accepted)
        return 1;
    loop.exec();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.3f %lld %d\n", seconds, bench::statusKiB("VmHWM:"), int(code));
    ZipManager::share().shutdown();
    return code == AppResultCode::SUCCESS ? 0 : 1;
}
