#include "engine/kept_archive.h"

#include "engine/entry_names.h"
#include "engine/open_callback.h"
#include "engine/password_state.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"
#include "posix/file_identity.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace brambole::engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDefaultSettled{100};
// File systems that stamp whole seconds (FAT's two-second times, some network shares) leave a change
// unseen for up to two seconds.
constexpr std::chrono::milliseconds kCoarseSettled{2000};
constexpr std::chrono::milliseconds kDefaultIdle{30000};

using posix::FileIdentity;

bool identityOf(const std::string& path, FileIdentity& identity)
{
    return posix::fileIdentityOf(path.c_str(), identity);
}

// The formats whose handlers read the whole directory when they open and keep nothing of what a later
// extraction finds: a listing after a test reads as a listing after a fresh open. A single-stream
// handler (gzip, bzip2) learns the unpacked size only as it decodes, and its listing would change;
// such archives open in no time anyway.
bool keepsItsDirectory(const std::string& formatName)
{
    static const char* const kFormats[] = {"7z",  "zip", "tar",  "Rar",  "Rar5", "Iso", "Udf",
                                           "wim", "Cab", "Cpio", "Xar",  "Ar",   "Split"};
    for (const char* format : kFormats)
        if (equalsIgnoreAsciiCase(formatName, format))
            return true;
    return false;
}

bool sameProperties(const std::vector<MethodProperty>& a, const std::vector<MethodProperty>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].value != b[i].value || a[i].hasValue != b[i].hasValue)
            return false;
    return true;
}

}  // namespace

struct KeptRecord {
    ArchiveLink link;
    std::string path;
    std::vector<int> types;
    std::vector<int> excludedFormats;
    std::vector<MethodProperty> properties;
    // Every file of the chain as it stood before it was opened: the archive, then its further volumes;
    // and the volumes the handler looked for in vain, which must still be missing.
    std::vector<std::pair<std::string, FileIdentity>> files;
    std::vector<std::string> absent;
    // The headers asked for the password: only a command giving this one may take the archive.
    bool passwordAsked = false;
    std::wstring password;
    // The decoded names belong to the hooks that decoded them.
    void* nameHook = nullptr;
    void* archiveNameHook = nullptr;
    bool keepable = false;
    Clock::time_point lastUse;

    ~KeptRecord() { wipeSecret(password); }

    bool unchanged() const
    {
        for (const auto& [file, identity] : files) {
            FileIdentity now;
            if (!identityOf(file, now) || !(now == identity))
                return false;
        }
        struct stat st;
        for (const std::string& file : absent)
            if (::lstat(file.c_str(), &st) == 0 || errno != ENOENT)
                return false;
        return true;
    }

    void pinNames(bool pin) const
    {
        for (const ArchiveLevel& level : link.levels())
            if (level.archive)
                pinArchiveNames(level.archive.get(), pin);
    }
};

namespace {

std::atomic<std::chrono::milliseconds> g_settled{kDefaultSettled};
std::atomic<uint64_t> g_reuses{0};
std::atomic<std::chrono::milliseconds> g_idle{kDefaultIdle};

// The store: the one kept chain, and the thread that lets archives go. Closing the handler of a large
// archive frees its whole directory, millions of small blocks: that never happens on the thread that
// lets the archive go (the GUI thread may), and never beside another large release, which would fight
// it for the allocator's locks. So every archive let go of, and what the application lets go of with it
// (ZipReleaseInBackground), is freed on this one thread, one after the other.
struct Store {
    using Job = std::pair<void (*)(void*), void*>;

    std::mutex mutex;
    std::condition_variable wake;
    // Told whenever the release thread has finished something.
    std::condition_variable finished;
    std::unique_ptr<KeptRecord> kept;
    bool keeping = false;
    bool stopping = false;
    // Counts releases: a command that took the archive before a release must not put it back after.
    uint64_t generation = 0;
    // Archives let go of, closed before anything else the thread has to do: a command waits for them.
    std::deque<std::unique_ptr<KeptRecord>> leaving;
    std::deque<Job> jobs;
    // Taken off the queues and not yet done.
    int closing = 0;
    int running = 0;
    std::thread thread;

    ~Store()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        // The thread finishes what it was given before it ends.
        if (thread.joinable())
            thread.join();
        // Closed here only if nobody released it before the process ended.
        kept.reset();
    }

    // Called with the lock held. False once the process is ending and the thread is gone or going.
    bool startThread()
    {
        if (stopping)
            return false;
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
        return true;
    }

    // Called with the lock held; the record is closed on the release thread.
    void letGo(std::unique_ptr<KeptRecord> record, std::unique_lock<std::mutex>& lock)
    {
        if (!record)
            return;
        if (!startThread()) {
            lock.unlock();
            record.reset();
            lock.lock();
            return;
        }
        leaving.push_back(std::move(record));
        wake.notify_all();
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            if (!leaving.empty() || !jobs.empty()) {
                std::unique_ptr<KeptRecord> record;
                Job job{nullptr, nullptr};
                if (!leaving.empty()) {
                    record = std::move(leaving.front());
                    leaving.pop_front();
                } else {
                    job = jobs.front();
                    jobs.pop_front();
                }
                int& count = record ? closing : running;
                ++count;
                lock.unlock();
                if (record)
                    record.reset();
                else
                    job.first(job.second);
                lock.lock();
                --count;
                finished.notify_all();
                continue;
            }
            if (stopping)
                return;
            if (!kept) {
                wake.wait(lock);
                continue;
            }
            const Clock::time_point due = kept->lastUse + g_idle.load();
            if (Clock::now() < due) {
                wake.wait_until(lock, due);
                continue;
            }
            ++generation;
            leaving.push_back(std::move(kept));
        }
    }

    // Hands the kept archive to the release thread.
    void releaseKept()
    {
        std::unique_lock lock(mutex);
        ++generation;
        letGo(std::move(kept), lock);
    }
};

Store& store()
{
    static Store instance;
    return instance;
}

// Whether a file stamped `identity` changed longer ago than the clock of its file system can tell apart
// from a change now.
bool settledBefore(const FileIdentity& identity, const timespec& now)
{
    const bool wholeSeconds = identity.mtime.tv_nsec == 0 && identity.ctime.tv_nsec == 0;
    const std::chrono::milliseconds settled =
        wholeSeconds ? std::max(g_settled.load(), kCoarseSettled) : g_settled.load();
    const auto toNs = [](const timespec& t) { return static_cast<__int128>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    const __int128 margin = static_cast<__int128>(settled.count()) * 1000000;
    return toNs(identity.ctime) + margin <= toNs(now) && toNs(identity.mtime) + margin <= toNs(now);
}

bool sameOpening(const KeptRecord& kept, const std::string& path, const OpenOptions& options, bool passwordDefined,
                 const std::wstring& password)
{
    if (kept.path != path || kept.types != options.types || kept.excludedFormats != options.excludedFormats ||
        !sameProperties(kept.properties, options.properties))
        return false;
    if (kept.nameHook != reinterpret_cast<void*>(g_pZipAutoConvertStringCallback.load()) ||
        kept.archiveNameHook != reinterpret_cast<void*>(g_pZipAutoConvertArchiveCallback.load()))
        return false;
    return !kept.passwordAsked || (passwordDefined && password == kept.password);
}

}  // namespace

ArchiveOpening::ArchiveOpening() = default;

ArchiveOpening::~ArchiveOpening()
{
    if (!m_record)
        return;
    Store& s = store();
    if (m_mayKeep && m_record->keepable && m_record->unchanged()) {
        std::unique_lock lock(s.mutex);
        if (s.keeping && !s.kept && s.generation == m_generation) {
            m_record->lastUse = Clock::now();
            m_record->pinNames(true);
            if (s.startThread()) {
                s.kept = std::move(m_record);
                lock.unlock();
                s.wake.notify_all();
                return;
            }
        }
    }
    m_record.reset();
}

ArchiveLink& ArchiveOpening::link()
{
    if (!m_record)
        m_record = std::make_unique<KeptRecord>();
    return m_record->link;
}

const ArchiveLink& ArchiveOpening::link() const
{
    return const_cast<ArchiveOpening*>(this)->link();
}

HRESULT ArchiveOpening::openStandardInput(const OpenOptions& options)
{
    m_record = std::make_unique<KeptRecord>();
    return m_record->link.openStandardInput(options);
}

HRESULT ArchiveOpening::open(const std::string& path, const OpenOptions& options, OpenCallback& callback,
                             bool passwordDefined, const std::wstring& password)
{
    Store& s = store();
    std::unique_ptr<KeptRecord> kept;
    {
        // An archive let go of is closed before another opens: two large directories are never held
        // at once, nor read in beside one being freed.
        std::unique_lock lock(s.mutex);
        s.finished.wait(lock, [&s] { return s.leaving.empty() && s.closing == 0; });
        m_generation = s.generation;
        kept = std::move(s.kept);
    }
    if (kept && sameOpening(*kept, path, options, passwordDefined, password) && kept->unchanged()) {
        m_record = std::move(kept);
        m_reused = true;
        ZipNoteOpenedFiles({m_record->link.volumePaths(), m_record->absent});
        g_reuses.fetch_add(1, std::memory_order_relaxed);
        if (m_record->passwordAsked)
            callback.notePasswordAsked();
        return S_OK;
    }
    // Another archive, or this one changed: one archive is kept at most, so it goes before this opens.
    kept.reset();

    m_record = std::make_unique<KeptRecord>();
    KeptRecord& record = *m_record;
    FileIdentity identity;
    const bool identified = identityOf(path, identity);
    timespec openStart{};
    ::clock_gettime(CLOCK_REALTIME, &openStart);
    const HRESULT status = record.link.open(path, options, callback);
    record.absent = callback.missingVolumePaths();
    if (status == S_OK)
        ZipNoteOpenedFiles({record.link.volumePaths(), record.absent});
    if (status != S_OK || !identified)
        return status;
    record.path = path;
    record.types = options.types;
    record.excludedFormats = options.excludedFormats;
    record.properties = options.properties;
    record.nameHook = reinterpret_cast<void*>(g_pZipAutoConvertStringCallback.load());
    record.archiveNameHook = reinterpret_cast<void*>(g_pZipAutoConvertArchiveCallback.load());
    record.passwordAsked = callback.passwordWasAsked();
    if (record.passwordAsked && passwordDefined)
        record.password = password;
    // A password the missing-password hook typed is not known here: such an archive is not kept. Nor
    // is one that opened with errors, which a volume copied meanwhile, or a second try, may mend.
    record.keepable = keepingArchives() && (!record.passwordAsked || passwordDefined);
    for (const ArchiveLevel& level : record.link.levels())
        if (!keepsItsDirectory(level.formatName) || level.errorFlags != 0 || !level.errorMessage.empty())
            record.keepable = false;
    record.files.emplace_back(path, identity);
    const std::vector<std::string>& volumes = record.link.volumePaths();
    for (size_t i = 1; i < volumes.size() && record.keepable; ++i) {
        FileIdentity volume;
        if (identityOf(volumes[i], volume))
            record.files.emplace_back(volumes[i], volume);
        else
            record.keepable = false;
    }
    for (const auto& file : record.files)
        if (!settledBefore(file.second, openStart))
            record.keepable = false;
    return status;
}

bool keepingArchives()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.keeping;
}

void releaseKeptArchive()
{
    store().releaseKept();
}

void awaitReleases(bool jobsToo)
{
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.finished.wait(lock, [&s, jobsToo] {
        return s.leaving.empty() && s.closing == 0 && (!jobsToo || (s.jobs.empty() && s.running == 0));
    });
}

bool hasKeptArchive()
{
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return static_cast<bool>(s.kept);
}

uint64_t keptArchiveReuses()
{
    return g_reuses.load(std::memory_order_relaxed);
}

void setKeptArchiveTimes(std::chrono::milliseconds settled, std::chrono::milliseconds idle)
{
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        g_settled = settled.count() < 0 ? kDefaultSettled : settled;
        g_idle = idle.count() < 0 ? kDefaultIdle : idle;
    }
    s.wake.notify_all();
}

}  // namespace brambole::engine

extern "C" {

void ZipSetKeepArchivesOpen(int32_t keep)
{
    brambole::engine::Store& s = brambole::engine::store();
    std::unique_lock lock(s.mutex);
    s.keeping = keep != 0;
    if (!s.keeping) {
        ++s.generation;
        s.letGo(std::move(s.kept), lock);
    }
}

void ZipReleaseKeptArchive(void)
{
    brambole::engine::releaseKeptArchive();
}

void ZipReleaseInBackground(void (*release)(void* context), void* context)
{
    if (!release)
        return;
    brambole::engine::Store& s = brambole::engine::store();
    std::unique_lock lock(s.mutex);
    if (!s.startThread()) {
        lock.unlock();
        release(context);
        return;
    }
    s.jobs.emplace_back(release, context);
    s.wake.notify_all();
}

void ZipWaitForReleases(void)
{
    brambole::engine::awaitReleases(true);
}

}  // extern "C"
