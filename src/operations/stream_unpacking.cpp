#include "operations/stream_unpacking.h"

#include "engine/zip_engine.h"
#include "operations/engine_problems.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/statvfs.h>
#include <thread>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Watches the free space of one file system while a command writes into it: at every cancel check of
// the engine or the lzip tool (they check as their output grows, a few hundred kilobytes apart), and
// stops the command there once no more than the margin is free. A check of the command's own thread
// lands in time however loaded the machine is; a watching thread might run only after the disk is full.
//
// One at a time in the process (one engine command runs at a time). The check hook it replaces is
// still asked after it, and is put back when the watch goes.
class FreeSpaceWatch {
public:
    FreeSpaceWatch(const QString& folder, qint64 margin)
        : m_folder(services::fs::nativePath(folder)), m_margin(margin), m_previous(g_pZipCancelCheckCallback.load())
    {
        active().store(this);
        g_pZipCancelCheckCallback.store(&check);
    }
    ~FreeSpaceWatch()
    {
        g_pZipCancelCheckCallback.store(m_previous);
        active().store(nullptr);
        // A check of a plug-in worker thread may still be in this object.
        while (checking().load() != 0)
            std::this_thread::yield();
    }
    FreeSpaceWatch(const FreeSpaceWatch&) = delete;
    FreeSpaceWatch& operator=(const FreeSpaceWatch&) = delete;

    bool ranOut() const { return m_ranOut.load(); }

private:
    static std::atomic<FreeSpaceWatch*>& active()
    {
        static std::atomic<FreeSpaceWatch*> watch{nullptr};
        return watch;
    }
    static std::atomic<int>& checking()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void check()
    {
        checking().fetch_add(1);
        ZipCancelCheckCallback previous = nullptr;
        if (FreeSpaceWatch* self = active().load()) {
            previous = self->m_previous;
            struct statvfs fs;
            if (!self->m_ranOut.load() && ::statvfs(self->m_folder.constData(), &fs) == 0
                && qint64(fs.f_bavail) * qint64(fs.f_frsize) <= self->m_margin) {
                self->m_ranOut.store(true);
                ZipSetCancelProcess();
            }
        }
        checking().fetch_sub(1);
        if (previous)
            previous();
    }

    const QByteArray m_folder;
    const qint64 m_margin;
    const ZipCancelCheckCallback m_previous;
    std::atomic<bool> m_ranOut{false};
};

// Whether the command that just ended failed on a full disk, by the system's own words in its reasons.
bool engineFoundDiskFull()
{
    const QString full = QString::fromLocal8Bit(std::strerror(ENOSPC));
    if (engineFailureReason().contains(full))
        return true;
    const QStringList lines = engineItemProblems().lines();
    return std::any_of(lines.cbegin(), lines.cend(), [&full](const QString& line) { return line.contains(full); });
}

}  // namespace

qint64 scratchSpaceMargin(qint64 totalBytes)
{
    if (totalBytes < 0)
        return 0;
    return std::clamp(totalBytes / 20, kMiB, 256 * kMiB);
}

AppResultCode unpackStreamWithinFreeSpace(const UncompressFileInfo& request, qint64 recordedSize,
                                          const FreeBytesQuery& freeBytes, bool bLzipTool)
{
    const auto unpack = [&request, bLzipTool] {
        return bLzipTool ? ZipManager::uncompressLZipArchiveFile(request) : ZipManager::uncompressArchiveFile(request);
    };
    const DiskSpace space = globalGetDiskSpace(request.strStorePath);
    const qint64 margin = scratchSpaceMargin(space.total);
    const qint64 needed = std::max(recordedSize, QFileInfo(request.strArchiveFilePath).size());
    const qint64 available = freeBytes ? freeBytes(request.strStorePath) : space.available;
    if (available >= 0 && available - margin < needed)
        return AppResultCode::E_HDD_FULL;

    AppResultCode code;
    bool ranOut = false;
    if (space.total >= 0) {
        const FreeSpaceWatch watch(request.strStorePath, margin);
        code = unpack();
        ranOut = watch.ranOut();
    } else {
        code = unpack();
    }
    // A stream that ended as the watch stopped it is whole all the same.
    if (code != AppResultCode::SUCCESS && (ranOut || (code == AppResultCode::E_FAILED && engineFoundDiskFull())))
        return AppResultCode::E_HDD_FULL;
    return code;
}
