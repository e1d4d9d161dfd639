// A pipe given to the lzip routes or to a test is refused at once, as the engine's listing refuses it:
// neither the engine nor the lzip tool may wait on it, even while a writer holds it open and sends
// nothing (a read would wait for that writer without end).

#include "engine/zip_engine.h"
#include "operations/engine_problems.h"
#include "operations/lzip_routes.h"
#include "operations/zip_manager.h"
#include "ops_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void ignoreEntry(const char*, const char*, const char*, int32_t, int64_t, int64_t) {}

}  // namespace

TEST(NotRegularFile, ThePipeIsRefusedAtOnceByEveryLzipRouteAndByTheTest)
{
    const QString dir = opstest::scratchDir("pipe-routes");
    const QString pipe = dir + "/pipe.tar.lz";
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    // A writer that sends nothing, held open all along (a reader of the test's own lets it open).
    const int idle = ::open(pipe.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(idle, 0);
    int writer = ::open(pipe.toLocal8Bit().constData(), O_WRONLY);
    ASSERT_GE(writer, 0);

    const ZipListArchiveCallback saved = g_pZipListArchiveCallback.exchange(&ignoreEntry);
    UncompressFileInfo info;
    info.strArchiveFilePath = pipe;
    info.strStorePath = opstest::scratchDir("pipe-out");
    const std::pair<const char*, std::function<AppResultCode()>> roads[] = {
        {"list", [&] { return zipViewLZipArchiveFile(info); }},
        {"lzip test", [&] { return zipTestLZipArchiveFile(info); }},
        {"extract", [&] { return ZipManager::uncompressLZipArchiveFile(info); }},
        {"test", [&] { return ZipManager::share().executeTestArchiveFile(info); }},
    };
    for (const auto& [name, road] : roads) {
        SCOPED_TRACE(name);
        auto run = std::async(std::launch::async, road);
        if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Sets the waiting read free, so that the failure ends rather than hangs.
            ::close(writer);
            writer = -1;
            run.wait();
            ADD_FAILURE() << "waited on the pipe";
            break;
        }
        EXPECT_EQ(run.get(), AppResultCode::E_FAILED);
        EXPECT_EQ(engineItemProblems().lines(), QStringList{"Not a regular file"});
    }
    EXPECT_TRUE(opstest::namesIn(info.strStorePath).isEmpty());
    g_pZipListArchiveCallback.store(saved);
    if (writer >= 0)
        ::close(writer);
    ::close(idle);
}
