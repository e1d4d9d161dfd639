#include "operations/scratch_room.h"

#include "engine/zip_engine.h"
#include "operations/engine_problems.h"
#include "operations/zip_manager.h"
#include "services/file_queries.h"
#include "services/file_system_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>
#include <vector>

namespace {

constexpr qint64 kMiB = qint64(1) << 20;

// Watches the free space of one file system while a command writes into it: before every write of an
// item's data (the engine's and the lzip tool's), and stops the command there when the write would
// leave less than the margin free. Asked before the bytes go out, the check holds whatever the size of
// one write (an xz stream is written 3 MiB at a time, more than the margin of a small disk) and however
// loaded the machine is; a watching thread, or a check between writes, might come after the disk is full.
//
// One at a time in the process (one engine command runs at a time).
class FreeSpaceWatch {
public:
    FreeSpaceWatch(const QString& folder, qint64 margin)
        : m_folder(services::fs::nativePath(folder)), m_margin(margin)
    {
        active().store(this);
        g_pZipOutputWriteCallback.store(&check);
    }
    ~FreeSpaceWatch()
    {
        g_pZipOutputWriteCallback.store(nullptr);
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
    static void check(uint64_t size)
    {
        checking().fetch_add(1);
        if (FreeSpaceWatch* self = active().load()) {
            struct statvfs fs;
            if (self->m_ranOut.load()
                || (::statvfs(self->m_folder.constData(), &fs) == 0
                    && qint64(fs.f_bavail) * qint64(fs.f_frsize) - qint64(std::min<uint64_t>(size, INT64_MAX / 2))
                           < self->m_margin)) {
                self->m_ranOut.store(true);
                ZipSetCancelProcess();
            }
        }
        checking().fetch_sub(1);
    }

    const QByteArray m_folder;
    const qint64 m_margin;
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

// How many times its own size a sound file of the format that `head` begins can unpack to at most;
// 0 for a file whose recorded size is never to be believed before it is unpacked; -1 for a format whose
// bound is not known here, whose recorded sizes are believed as they are.
//
// LZMA (xz, lzma, lzip, and the 7z and RAR archives that use it or a method of its kind) codes a
// repeated 273-byte match in about 14 binary decisions, each of which costs at least 0.022 bits however
// sure the model is: about 7,000 to 1, as 256 MiB of zeros makes 38 kB with lzip -9 and 39 kB with
// xz -9; the bound doubles that for the headers of tiny files. A zip's entries are deflated: at most
// 258 bytes a match for at least one bit, 1,032 to 1, here doubled. A tar stores its entries as they are.
// Other methods (bzip2's runs reach a million to 1) are rare in those archives: what they record beyond
// the bound is not believed, and the watch bounds what they write.
// gzip records its size in its last four bytes, and a cut gzip's are whatever deflated data the cut left
// there: below any bound they may read as a size that does not fit, and a damaged file would be told
// short of room. Its size is never believed before it is unpacked; the watch alone bounds it.
// bzip2 and the other single streams record no size that the engine reads before unpacking.
qint64 largestRatio(const QByteArray& head)
{
    if (head.startsWith(QByteArray("\xfd" "7zXZ\0", 6)) || head.startsWith("LZIP") || head.startsWith("\x5d\x00")
        || head.startsWith("7z\xbc\xaf\x27\x1c") || head.startsWith("Rar!\x1a\x07"))
        return 16384;
    if (head.startsWith("PK\x03\x04"))
        return 2048;
    if (head.mid(257, 5) == "ustar")
        return 1;
    if (head.startsWith("\x1f\x8b") || head.startsWith("BZh") || head.startsWith("\x28\xb5\x2f\xfd")
        || head.startsWith("\x1f\x9d"))
        return 0;
    return -1;
}

// A volume of a set holds only part of what its entries were packed into: its own size bounds nothing.
bool isPartOfSet(const QString& strPath)
{
    bool volume = false;
    QString first;
    return (ZipManager::analyseArchiveVolumeInfo(strPath, volume, first) && volume)
           || !ZipManager::firstPartOfNamedSet(strPath).isEmpty();
}

// The folder a copy goes into is often made by the copy itself (an entry's folders in the archive): its
// room is that of the nearest folder above it that is there, on the same file system.
QString existingFolderOf(const QString& strFolder)
{
    QString folder = QDir::cleanPath(strFolder);
    while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

}  // namespace

qint64 scratchSpaceMargin(qint64 totalBytes)
{
    if (totalBytes < 0)
        return 0;
    return std::clamp(totalBytes / 20, kMiB, 256 * kMiB);
}

qint64 believableRecordedSize(const QString& strArchivePath, qint64 recordedSize)
{
    if (recordedSize <= 0)
        return 0;
    QFile file(strArchivePath);
    if (!file.open(QIODevice::ReadOnly))
        return recordedSize;
    const qint64 ratio = largestRatio(file.read(262));
    if (ratio < 0 || (ratio > 0 && isPartOfSet(strArchivePath)))
        return recordedSize;
    const qint64 packed = file.size();
    // Beyond the bound the size is not what the entries hold (a damaged header, a cut file): only the
    // watch while writing bounds it.
    if (ratio == 0 || packed <= 0 || (recordedSize - 1) / ratio >= packed)
        return 0;
    return recordedSize;
}

namespace {

bool fitsBeside(qint64 available, qint64 margin, qint64 neededBytes)
{
    return available < 0 || available - margin >= std::max<qint64>(neededBytes, 0);
}

std::mutex g_sweepersMutex;
std::vector<std::function<void()>> g_sweepers;

void runSweepers()
{
    std::vector<std::function<void()>> sweepers;
    {
        const std::lock_guard lock(g_sweepersMutex);
        sweepers = g_sweepers;
    }
    for (const auto& sweep : sweepers)
        sweep();
}

}  // namespace

void addScratchRoomSweeper(std::function<void()> sweep)
{
    const std::lock_guard lock(g_sweepersMutex);
    g_sweepers.push_back(std::move(sweep));
}

bool fitsScratchRoom(const QString& strFolder, qint64 neededBytes)
{
    const QString existing = existingFolderOf(strFolder);
    DiskSpace space = globalGetDiskSpace(existing);
    if (fitsBeside(space.available, scratchSpaceMargin(space.total), neededBytes))
        return true;
    runSweepers();
    space = globalGetDiskSpace(existing);
    return fitsBeside(space.available, scratchSpaceMargin(space.total), neededBytes);
}

AppResultCode writeWithinScratchRoom(const QString& strFolder, qint64 neededBytes,
                                     const std::function<AppResultCode()>& write, const FreeBytesQuery& freeBytes)
{
    const QString existing = existingFolderOf(strFolder);
    DiskSpace space = globalGetDiskSpace(existing);
    const qint64 margin = scratchSpaceMargin(space.total);
    const auto available = [&] { return freeBytes ? freeBytes(strFolder) : space.available; };
    if (!fitsBeside(available(), margin, neededBytes)) {
        runSweepers();
        space = globalGetDiskSpace(existing);
        if (!fitsBeside(available(), margin, neededBytes))
            return AppResultCode::E_HDD_FULL;
    }

    AppResultCode code;
    bool ranOut = false;
    if (space.total >= 0) {
        const FreeSpaceWatch watch(existing, margin);
        code = write();
        ranOut = watch.ranOut();
    } else {
        code = write();
    }
    // A command that ended as the watch stopped it is whole all the same.
    if (code != AppResultCode::SUCCESS && (ranOut || (code == AppResultCode::E_FAILED && engineFoundDiskFull())))
        return AppResultCode::E_HDD_FULL;
    return code;
}
