#include "engine/plugin/volume_streams.h"

#include "engine/plugin/file_streams.h"
#include "posix/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <list>
#include <mutex>

namespace brambole::plugin {

struct VolumeInStream::File {
    std::string path;
    posix::FileIdentity identity;
    int fd = -1;
    unsigned busy = 0;  // reads under way
    bool idle = false;  // in the pool's list of open descriptors no read needs
    std::list<File*>::iterator idleAt;
};

namespace {

using File = VolumeInStream::File;

// Enough for every volume a handler reads back and forth between (a zip's central directory in the
// last part, the data in the first ones), and far from any process's limit.
constexpr size_t kDefaultBound = 64;

// Reads of what was opened without waiting do wait, as for any regular file. The descriptor was
// opened with no status flag but O_NONBLOCK, so all of them are set at once, without asking first:
// a set of thousands of volumes opens each twice, and every call counts.
bool clearNonBlocking(int fd)
{
    return ::fcntl(fd, F_SETFL, 0) == 0;
}

// The open descriptors of every volume stream of the process, the least recently read first among
// those no read needs. One lock for all: opening and closing are rare beside reading, which runs
// outside it.
class DescriptorPool {
public:
    // The volume's descriptor, opened again if it was closed; -1 with err set when it cannot be had.
    // The caller reads, then gives it back with release().
    int acquire(File& file, int& err)
    {
        std::lock_guard lock(m_mutex);
        if (file.fd < 0) {
            // Whatever took the volume's name is not opened (a device may act on an open), unless it
            // looks like the volume; what was opened is checked again.
            struct stat named;
            if (::stat(file.path.c_str(), &named) == 0 &&
                (!S_ISREG(named.st_mode) || posix::fileIdentityOf(named) != file.identity)) {
                err = kVolumeChanged;
                return -1;
            }
            const int fd = openLocked(file.path, err);
            if (fd < 0)
                return -1;
            struct stat st;
            if (::fstat(fd, &st) != 0 || !clearNonBlocking(fd)) {
                err = errno;
                ::close(fd);
                return -1;
            }
            if (!S_ISREG(st.st_mode) || posix::fileIdentityOf(st) != file.identity) {
                ::close(fd);
                err = kVolumeChanged;
                return -1;
            }
            file.fd = fd;
            ++m_open;
        } else if (file.idle) {
            m_idle.erase(file.idleAt);
            file.idle = false;
        }
        ++file.busy;
        trimLocked();
        return file.fd;
    }

    void release(File& file)
    {
        std::lock_guard lock(m_mutex);
        if (--file.busy == 0 && file.fd >= 0) {
            file.idleAt = m_idle.insert(m_idle.end(), &file);
            file.idle = true;
        }
        trimLocked();
    }

    // A new volume's first descriptor, already checked: counted, and left among the idle ones.
    void adopt(File& file, int fd)
    {
        std::lock_guard lock(m_mutex);
        file.fd = fd;
        ++m_open;
        file.idleAt = m_idle.insert(m_idle.end(), &file);
        file.idle = true;
        trimLocked();
    }

    void forget(File& file)
    {
        std::lock_guard lock(m_mutex);
        if (file.idle)
            m_idle.erase(file.idleAt);
        file.idle = false;
        if (file.fd >= 0) {
            ::close(file.fd);
            file.fd = -1;
            --m_open;
        }
    }

    // Opens a path read-only without waiting (should a FIFO stand there now). A process out of
    // descriptors gives back the idle ones of volumes, the least recently read first, until the open
    // succeeds: volumes of a huge set never make a volume look missing or unreadable.
    int open(const std::string& path, int& err)
    {
        std::lock_guard lock(m_mutex);
        return openLocked(path, err);
    }

    void setBound(size_t bound)
    {
        std::lock_guard lock(m_mutex);
        m_bound = bound == 0 ? kDefaultBound : bound;
        trimLocked();
    }

    size_t openCount()
    {
        std::lock_guard lock(m_mutex);
        return m_open;
    }

private:
    int openLocked(const std::string& path, int& err)
    {
        for (;;) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                err = 0;
                return fd;
            }
            err = errno;
            if (err == EINTR)
                continue;
            if ((err != EMFILE && err != ENFILE) || m_idle.empty())
                return -1;
            closeLeastRecentLocked();
        }
    }

    void trimLocked()
    {
        while (m_open > m_bound && !m_idle.empty())
            closeLeastRecentLocked();
    }

    void closeLeastRecentLocked()
    {
        File* oldest = m_idle.front();
        m_idle.pop_front();
        oldest->idle = false;
        ::close(oldest->fd);
        oldest->fd = -1;
        --m_open;
    }

    std::mutex m_mutex;
    std::list<File*> m_idle;
    size_t m_open = 0;
    size_t m_bound = kDefaultBound;
};

DescriptorPool& pool()
{
    static DescriptorPool instance;
    return instance;
}

struct FailureRecord {
    std::mutex mutex;
    VolumeFailure first;
};

FailureRecord& failures()
{
    static FailureRecord record;
    return record;
}

}  // namespace

std::string volumeErrorText(int err)
{
    switch (err) {
    case kVolumeNotRegular: return "Not a regular file";
    case kVolumeChanged: return "The file was changed after the archive was opened";
    default: return std::strerror(err);
    }
}

ComPtr<VolumeInStream> VolumeInStream::open(const std::string& path, int& err)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        err = errno;
        return {};
    }
    // A folder is no volume, as nothing is; a FIFO, a socket or a device is refused before an open or a
    // read of it could wait for ever.
    if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : kVolumeNotRegular;
        return {};
    }
    const int fd = pool().open(path, err);
    if (fd < 0)
        return {};
    if (::fstat(fd, &st) != 0 || !clearNonBlocking(fd)) {
        err = errno;
        ::close(fd);
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        err = kVolumeNotRegular;
        ::close(fd);
        return {};
    }
    auto file = std::make_unique<File>();
    file->path = path;
    file->identity = posix::fileIdentityOf(st);
    File& kept = *file;
    ComPtr<VolumeInStream> stream = makeComObject<VolumeInStream>(std::move(file));
    pool().adopt(kept, fd);
    err = 0;
    return stream;
}

VolumeInStream::VolumeInStream(std::unique_ptr<File> file) : m_file(std::move(file)) {}

VolumeInStream::~VolumeInStream()
{
    pool().forget(*m_file);
}

HRESULT VolumeInStream::Read(void* data, UInt32 size, UInt32* processed)
{
    if (processed)
        *processed = 0;
    int err = 0;
    const int fd = pool().acquire(*m_file, err);
    if (fd < 0) {
        noteVolumeFailure(m_file->path, err);
        return hresultFromErrno(err);
    }
    ssize_t n;
    do
        n = ::pread(fd, data, size, static_cast<off_t>(m_position));
    while (n < 0 && errno == EINTR);
    err = n < 0 ? errno : 0;
    pool().release(*m_file);
    if (n < 0) {
        noteVolumeFailure(m_file->path, err);
        return hresultFromErrno(err);
    }
    m_position += static_cast<UInt64>(n);
    if (processed)
        *processed = static_cast<UInt32>(n);
    return S_OK;
}

HRESULT VolumeInStream::Seek(Int64 offset, UInt32 origin, UInt64* newPosition)
{
    UInt64 result;
    const HRESULT status =
        seekPosition(m_position, static_cast<UInt64>(m_file->identity.size), offset, origin, result);
    if (status != S_OK)
        return status;
    m_position = result;
    if (newPosition)
        *newPosition = result;
    return S_OK;
}

HRESULT VolumeInStream::GetSize(UInt64* size)
{
    if (!size)
        return E_INVALIDARG;
    *size = static_cast<UInt64>(m_file->identity.size);
    return S_OK;
}

void setVolumeDescriptorBound(size_t bound)
{
    pool().setBound(bound);
}

size_t openVolumeDescriptors()
{
    return pool().openCount();
}

void noteVolumeFailure(const std::string& path, int err)
{
    FailureRecord& record = failures();
    std::lock_guard lock(record.mutex);
    if (record.first.path.empty())
        record.first = {path, volumeErrorText(err)};
}

VolumeFailure volumeFailure()
{
    FailureRecord& record = failures();
    std::lock_guard lock(record.mutex);
    return record.first;
}

void forgetVolumeFailure()
{
    FailureRecord& record = failures();
    std::lock_guard lock(record.mutex);
    record.first = {};
}

}  // namespace brambole::plugin
