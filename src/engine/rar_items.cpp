#include "engine/rar_items.h"

#include "engine/rar_volumes.h"

#include "engine/item_properties.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/standard_streams.h"
#include "engine/text_convert.h"
#include "engine/unique_fd.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

bool isRarFormat(const std::string& name)
{
    return equalsIgnoreAsciiCase(name, "Rar") || equalsIgnoreAsciiCase(name, "Rar5");
}

// An item's path as the writer will reduce it, so that names spelt with "./", "//" or a trailing
// '/' by one reader and not by the other still meet.
std::string pathKey(std::string_view path)
{
    std::string key;
    for (const std::string& comp : ExtractWriter::safeComponents(path)) {
        if (!key.empty())
            key += '/';
        key += comp;
    }
    return key;
}

// CRC-32 (the polynomial of zip and RAR), eight bytes a step: the check runs over every byte read.
uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size)
{
    using Tables = std::array<std::array<uint32_t, 256>, 8>;
    static const Tables tables = [] {
        Tables t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    crc = ~crc;
    for (; size >= 8; size -= 8, data += 8) {
        const uint32_t low = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                    uint32_t(data[3]) << 24);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][data[4]] ^ tables[2][data[5]] ^ tables[1][data[6]] ^
              tables[0][data[7]];
    }
    for (; size > 0; --size, ++data)
        crc = tables[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// libarchive turns the UTF-16 names of RAR 4 into the thread's locale; a C locale loses every name
// outside ASCII. UTF-8 is set for this thread only, for the time of the read.
class Utf8NamesScope {
public:
    Utf8NamesScope()
    {
        m_locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~Utf8NamesScope()
    {
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    Utf8NamesScope(const Utf8NamesScope&) = delete;
    Utf8NamesScope& operator=(const Utf8NamesScope&) = delete;

private:
    locale_t m_locale = static_cast<locale_t>(0);
    locale_t m_previous = static_cast<locale_t>(0);
};

struct ArchiveReader {
    struct archive* handle = ::archive_read_new();
    ~ArchiveReader()
    {
        if (handle)
            ::archive_read_free(handle);
    }
};

constexpr size_t kBlake2Size = 32;

// RAR 4 and RAR5 from the archive's files, its volumes in order.
bool openRarReader(struct archive* reader, const std::vector<std::string>& files)
{
    ::archive_read_support_format_rar(reader);
    ::archive_read_support_format_rar5(reader);
    std::vector<const char*> names;
    for (const std::string& file : files)
        names.push_back(file.c_str());
    names.push_back(nullptr);
    return ::archive_read_open_filenames(reader, names.data(), 1 << 20) == ARCHIVE_OK;
}

struct Wanted {
    UInt32 index = 0;
    bool hasSize = false;
    uint64_t size = 0;
    bool hasCrc = false;
    uint32_t crc = 0;
    // RAR5 may check an item's data by BLAKE2sp instead of (or beside) CRC-32.
    bool hasBlake2 = false;
    std::array<unsigned char, kBlake2Size> blake2{};
};

// libarchive's RAR reader takes what a damaged or hostile stream asks for: a 125-byte archive can
// have it allocate and fill a gigabyte for a 4-byte item. So it reads in a child process whose
// address space and processor time are bounded by what the archive can hold; the child sends
// what it reads through a pipe, and this process checks and writes it as before. A reader that
// goes past its bounds fails its items (with libarchive's words when an allocation was refused);
// it can take neither this process's memory nor its time.

// What the child sends: a fixed head, then `length` bytes.
enum class Message : uint8_t {
    Start,   // a wanted item: `number` its index, `offset` 1 for a link; the bytes are its name key
    Data,    // the item's data at `offset`
    End,     // the item's end: `number` its result; the bytes are libarchive's reason
    Passed,  // a header of an item that is not wanted
    Finish,  // no more headers: `number` the result of what was not reached, the bytes its reason
};

struct MessageHead {
    Message type = Message::Passed;
    uint32_t number = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

// Address space for the reader beyond what the process holds already: a floor that holds the
// default RAR5 dictionary twice over (libarchive keeps a filtered copy of the window), and more for
// an archive that holds more, up to a ceiling no real RAR decoder needs.
constexpr uint64_t kBaseReaderMemory = 128ull << 20;
constexpr uint64_t kMaxReaderMemory = 2ull << 30;
// Processor time: a floor, and a second more for every so many bytes the archive holds (far slower
// than libarchive decodes).
constexpr uint64_t kBaseReaderSeconds = 2;
constexpr uint64_t kBytesPerReaderSecond = 4ull << 20;

uint64_t addressSpaceInUse()
{
    unsigned long long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Lowers a limit of this process to `soft` and `hard`, never above what it was.
bool lowerLimit(int resource, rlim_t soft, rlim_t hard)
{
    struct rlimit limit{};
    if (::getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_max = std::min(limit.rlim_max, hard);
    limit.rlim_cur = std::min({limit.rlim_cur, soft, limit.rlim_max});
    return ::setrlimit(resource, &limit) == 0;
}

// The child's side of the pipe: a message that cannot be sent ends the child (the parent is gone).
void send(int fd, Message type, uint32_t number, uint64_t offset, const void* data, size_t size)
{
    const MessageHead head{type, number, offset, size};
    if (writeAll(fd, &head, sizeof head) != sizeof head || (size > 0 && writeAll(fd, data, size) != size))
        ::_exit(1);
}

void send(int fd, Message type, uint32_t number = 0, std::string_view text = {})
{
    send(fd, type, number, 0, text.data(), text.size());
}

// The parent's side: the whole of `size` bytes, or false at the pipe's end.
bool readAll(int fd, void* data, size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The reader process: killed and reaped when the run ends early (cancel, a write error).
class ReaderProcess {
public:
    explicit ReaderProcess(pid_t pid) : m_pid(pid) {}
    ~ReaderProcess()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
    }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    // Its exit status, once it ended.
    int wait()
    {
        int status = 0;
        while (m_pid > 0 && ::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return status;
    }

private:
    pid_t m_pid;
};

class ItemRun {
public:
    ItemRun(IInArchive* archive, ExtractCallback& callback, bool testMode, const PluginRegistry& registry)
        : m_archive(archive), m_callback(callback), m_testMode(testMode), m_registry(registry)
    {
    }

    void want(UInt32 index)
    {
        const ItemProperties props = readItemProperties(m_archive, index);
        Wanted item;
        item.index = index;
        item.hasSize = props.hasSize;
        item.size = props.size;
        PropVariant crc;
        if (m_archive->GetProperty(index, kpidCRC, crc.put()) == S_OK && crc.vt == VT_UI4) {
            item.hasCrc = true;
            item.crc = crc.ulVal;
        }
        item.hasBlake2 = readDigest(index, item.blake2);
        m_total += item.size;
        m_wanted[pathKey(props.path)].push_back(item);
        m_byPosition[index] = pathKey(props.path);
    }

    // A RAR5 item's BLAKE2sp, which the plug-in gives as a raw property of its size.
    bool readDigest(UInt32 index, std::array<unsigned char, kBlake2Size>& digest)
    {
        if (!m_rawProps && m_archive->QueryInterface(IArchiveGetRawProps::iid, m_rawProps.putVoid()) != S_OK)
            return false;
        const void* data = nullptr;
        UInt32 size = 0;
        UInt32 type = 0;
        if (!m_rawProps || m_rawProps->GetRawProp(index, kpidChecksum, &data, &size, &type) != S_OK || !data ||
            size != kBlake2Size)
            return false;
        std::memcpy(digest.data(), data, kBlake2Size);
        return true;
    }

    // The listing's positions are not libarchive's when it reads volumes the listing did not.
    void readFromEarlierVolumes() { m_byPosition.clear(); }

    HRESULT run(const std::vector<std::string>& files)
    {
        if (HRESULT status = m_callback.SetTotal(m_total); status != S_OK)
            return status;
        // Set before the child starts: it inherits this thread's locale.
        const Utf8NamesScope utf8;
        const uint64_t held = archiveHolds(files);
        const uint64_t memory = addressSpaceInUse() + std::min(kBaseReaderMemory + 4 * held, kMaxReaderMemory);
        const uint64_t seconds = kBaseReaderSeconds + held / kBytesPerReaderSecond;
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return E_FAIL;
        UniqueFd readEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        const pid_t pid = ::fork();
        if (pid < 0)
            return E_FAIL;
        if (pid == 0) {
            readEnd.reset();
            readInChild(files, writeEnd.get(), memory, seconds);
        }
        ReaderProcess reader(pid);
        writeEnd.reset();
        return receive(readEnd.get(), reader);
    }

private:
    // What the archive's files and the sizes its items claim add up to.
    uint64_t archiveHolds(const std::vector<std::string>& files) const
    {
        uint64_t held = 0;
        for (const std::string& file : files) {
            struct stat st;
            if (::stat(file.c_str(), &st) == 0)
                held += static_cast<uint64_t>(st.st_size);
        }
        UInt32 count = 0;
        if (m_archive->GetNumberOfItems(&count) != S_OK)
            return held;
        for (UInt32 i = 0; i < count; ++i) {
            PropVariant size;
            if (m_archive->GetProperty(i, kpidSize, size.put()) == S_OK)
                if (const std::optional<UInt64> value = size.unsignedValue())
                    held = std::min<uint64_t>(held + *value, UINT64_MAX / 8);
        }
        return held;
    }

    // The child: reads the headers and the wanted items' data under its bounds and sends them.
    [[noreturn]] void readInChild(const std::vector<std::string>& files, int out, uint64_t memory,
                                  uint64_t seconds)
    {
        ::signal(SIGPIPE, SIG_IGN);
        ::signal(SIGXCPU, SIG_DFL);
        if (!lowerLimit(RLIMIT_CORE, 0, 0) || !lowerLimit(RLIMIT_AS, memory, memory) ||
            !lowerLimit(RLIMIT_CPU, seconds, seconds + 1))
            ::_exit(1);
        ArchiveReader reader;
        Int32 leftResult = kOpResUnsupportedMethod;
        std::string leftReason;
        if (!reader.handle) {
            leftResult = kOpResDataError;
        } else if (openRarReader(reader.handle, files)) {
            for (;;) {
                struct archive_entry* entry = nullptr;
                const int r = ::archive_read_next_header(reader.handle, &entry);
                if (r == ARCHIVE_EOF)
                    break;
                if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                    leftResult = kOpResDataError;
                    leftReason = readerError(reader.handle);
                    break;
                }
                const UInt32 position = m_position++;
                const std::string* key = matching(entry, position);
                if (!key) {
                    // The parent looks for a cancel between items that are passed over.
                    send(out, Message::Passed);
                    continue;
                }
                // The parent takes the same item off its own list when it reads the key.
                std::deque<Wanted>& candidates = m_wanted[*key];
                const Wanted item = candidates.front();
                candidates.pop_front();
                sendItem(reader.handle, entry, item, *key, out);
            }
        }
        send(out, Message::Finish, static_cast<uint32_t>(leftResult), leftReason);
        ::_exit(0);
    }

    void sendItem(struct archive* reader, struct archive_entry* entry, const Wanted& item, const std::string& key,
                  int out)
    {
        const bool link = ::archive_entry_filetype(entry) == AE_IFLNK;
        send(out, Message::Start, item.index, link ? 1 : 0, key.data(), key.size());
        if (link) {
            // RAR 4 keeps a link's target as the item's data, which libarchive gives as the target.
            const char* target = ::archive_entry_symlink_utf8(entry);
            if (target && *target)
                send(out, Message::Data, 0, 0, target, std::strlen(target));
            send(out, Message::End, static_cast<uint32_t>(kOpResOK));
            return;
        }
        // Any other type is read as a file: a RAR 4 item from Unix whose mode lacks its type bits
        // comes with type 0, and its data is the item's.
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = ::archive_read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
                send(out, Message::End, static_cast<uint32_t>(kOpResDataError), readerError(reader));
                return;
            }
            send(out, Message::Data, 0, static_cast<uint64_t>(offset), block, size);
        }
        send(out, Message::End, static_cast<uint32_t>(kOpResOK));
    }

    // The parent: runs the callback for what the child sends. A child that ends without its last
    // message went past its bounds (or failed): the item in flight and all not reached fail.
    HRESULT receive(int in, ReaderProcess& reader)
    {
        Int32 leftResult = kOpResDataError;
        std::string leftReason;
        std::string bytes;
        bool inItem = false;
        bool link = false;
        Wanted item;
        uint32_t crc = 0;
        uint64_t position = 0;
        ComPtr<ISequentialOutStream> out;
        const Int32 askMode = m_testMode ? kAskTest : kAskExtract;
        bool finished = false;
        while (!finished) {
            if (HRESULT status = waitReadable(in); status != S_OK)
                return status;
            MessageHead head;
            if (!readAll(in, &head, sizeof head))
                break;
            bytes.resize(static_cast<size_t>(head.length));
            if (head.length > 0 && !readAll(in, bytes.data(), bytes.size()))
                break;
            switch (head.type) {
            case Message::Passed:
                if (HRESULT status = m_callback.SetCompleted(nullptr); status != S_OK)
                    return status;
                break;
            case Message::Start: {
                std::deque<Wanted>& items = m_wanted[bytes];
                if (items.empty() || items.front().index != head.number)
                    return E_FAIL;
                item = items.front();
                items.pop_front();
                inItem = true;
                link = head.offset != 0;
                crc = 0;
                position = 0;
                out.reset();
                if (HRESULT status = m_callback.GetStream(item.index, out.put(), askMode); status != S_OK)
                    return status;
                if (HRESULT status = m_callback.PrepareOperation(askMode); status != S_OK)
                    return status;
                if (!link)
                    startBlake2(item);
                break;
            }
            case Message::Data:
                if (!inItem)
                    return E_FAIL;
                if (link) {
                    if (out)
                        if (HRESULT status = write(*out, bytes.data(), bytes.size()); status != S_OK)
                            return status;
                    break;
                }
                if (HRESULT status = deliverAt(out.get(), head.offset, bytes, position, crc); status != S_OK)
                    return status;
                break;
            case Message::End: {
                if (!inItem)
                    return E_FAIL;
                inItem = false;
                Int32 result = static_cast<Int32>(head.number);
                if (result == kOpResOK && !link)
                    result = check(item, position, crc);
                m_callback.setResultReason(bytes);
                if (HRESULT status = m_callback.SetOperationResult(result); status != S_OK)
                    return status;
                break;
            }
            case Message::Finish:
                leftResult = static_cast<Int32>(head.number);
                leftReason = bytes;
                finished = true;
                break;
            }
        }
        if (!finished) {
            leftReason = stoppedReaderReason(reader.wait());
            if (inItem) {
                m_callback.setResultReason(leftReason);
                if (HRESULT status = m_callback.SetOperationResult(kOpResDataError); status != S_OK)
                    return status;
            }
        }
        // What libarchive did not reach keeps a result: the plug-in's, or the damage that stopped it.
        for (auto& [key, items] : m_wanted) {
            for (const Wanted& left : items) {
                if (HRESULT status = settle(left.index, leftResult, leftReason); status != S_OK)
                    return status;
            }
        }
        return S_OK;
    }

    static std::string stoppedReaderReason(int status)
    {
        if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL))
            return "reading took longer than the archive's size allows";
        return "the RAR reader failed";
    }

    // Waits for the child's next message, looking for a cancel meanwhile.
    HRESULT waitReadable(int in)
    {
        struct pollfd ready{in, POLLIN, 0};
        for (;;) {
            const int n = ::poll(&ready, 1, 200);
            if (n > 0 || (n < 0 && errno != EINTR))
                return S_OK;
            if (HRESULT status = m_callback.SetCompleted(nullptr); status != S_OK)
                return status;
        }
    }

    // Data at `offset` of the item: holes (not expected in RAR) are written as zeros.
    HRESULT deliverAt(ISequentialOutStream* out, uint64_t offset, const std::string& bytes, uint64_t& position,
                      uint32_t& crc)
    {
        static const std::array<unsigned char, 4096> zeros{};
        while (position < offset) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(zeros.size(), offset - position));
            if (HRESULT status = deliver(out, zeros.data(), n, crc); status != S_OK)
                return status;
            position += n;
        }
        position += bytes.size();
        return deliver(out, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), crc);
    }

    // The items an entry stands for: those of its name; failing that (a name in a legacy code page
    // that the two readers decode differently), the item at the entry's position in the listing
    // when it is still wanted and of the same size. The listed CRC catches a wrong pairing.
    // The name key of those items, or nullptr.
    const std::string* matching(struct archive_entry* entry, UInt32 position)
    {
        const char* name = ::archive_entry_pathname_utf8(entry);
        if (name) {
            auto found = m_wanted.find(pathKey(name));
            if (found != m_wanted.end() && !found->second.empty())
                return &found->first;
        }
        const auto at = m_byPosition.find(position);
        if (at == m_byPosition.end())
            return nullptr;
        std::deque<Wanted>& items = m_wanted[at->second];
        if (items.empty() || items.front().index != position ||
            static_cast<uint64_t>(::archive_entry_size(entry)) != items.front().size)
            return nullptr;
        return &at->second;
    }

    HRESULT settle(UInt32 index, Int32 result, const std::string& reason)
    {
        ComPtr<ISequentialOutStream> out;
        if (HRESULT status = m_callback.GetStream(index, out.put(), kAskSkip); status != S_OK)
            return status;
        m_callback.setResultReason(reason);
        return m_callback.SetOperationResult(result);
    }

    // libarchive's own words for its last failure ("File CRC error", "Truncated RAR file data").
    static std::string readerError(struct archive* reader)
    {
        const char* text = ::archive_error_string(reader);
        return text ? text : "";
    }

    // The plug-in's BLAKE2sp hasher, made once, started for an item that lists the digest.
    void startBlake2(const Wanted& item)
    {
        m_blake2 = nullptr;
        if (!item.hasBlake2)
            return;
        if (!m_hasher) {
            const int index = m_registry.findHasher("BLAKE2sp");
            if (index < 0 || m_registry.createHasher(index, m_hasher) != S_OK)
                return;
        }
        m_hasher->Init();
        m_blake2 = m_hasher.get();
    }

    // libarchive ends some items early without an error: the size and the listed check decide.
    Int32 check(const Wanted& item, uint64_t size, uint32_t crc)
    {
        if (item.hasSize && size != item.size)
            return size < item.size ? kOpResUnexpectedEnd : kOpResDataAfterEnd;
        if (!item.hasCrc && !item.hasBlake2)
            return kOpResUnchecked;
        if (item.hasCrc && crc != item.crc)
            return kOpResCRCError;
        if (item.hasBlake2) {
            std::array<unsigned char, kBlake2Size> digest{};
            if (!m_blake2 || m_blake2->GetDigestSize() != kBlake2Size)
                return kOpResUnchecked;
            m_blake2->Final(digest.data());
            if (digest != item.blake2)
                return kOpResCRCError;
        }
        return kOpResOK;
    }

    HRESULT deliver(ISequentialOutStream* out, const unsigned char* data, size_t size, uint32_t& crc)
    {
        crc = crc32Update(crc, data, size);
        if (m_blake2)
            m_blake2->Update(data, static_cast<UInt32>(size));
        if (out) {
            if (HRESULT status = write(*out, data, size); status != S_OK)
                return status;
        }
        m_completed += size;
        return m_callback.SetCompleted(&m_completed);
    }

    static HRESULT write(ISequentialOutStream& out, const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        while (size > 0) {
            const UInt32 chunk = static_cast<UInt32>(std::min<size_t>(size, 1u << 20));
            UInt32 done = 0;
            if (HRESULT status = out.Write(bytes, chunk, &done); status != S_OK)
                return status;
            if (done == 0)
                return E_FAIL;
            bytes += done;
            size -= done;
        }
        return S_OK;
    }

    IInArchive* m_archive;
    ExtractCallback& m_callback;
    bool m_testMode;
    const PluginRegistry& m_registry;
    std::map<std::string, std::deque<Wanted>> m_wanted;
    // Listing index -> the name key of a wanted item.
    std::map<UInt32, std::string> m_byPosition;
    UInt32 m_position = 0;
    uint64_t m_total = 0;
    UInt64 m_completed = 0;
    ComPtr<IArchiveGetRawProps> m_rawProps;
    ComPtr<IHasher> m_hasher;
    IHasher* m_blake2 = nullptr;  // m_hasher while an item with a listed BLAKE2sp is read
};

}  // namespace

bool rarItemsReadable(const ArchiveLink& link)
{
    const std::vector<ArchiveLevel>& levels = link.levels();
    if (levels.empty() || !isRarFormat(levels.back().formatName))
        return false;
    return levels.size() == 1 || (levels.size() == 2 && equalsIgnoreAsciiCase(levels.front().formatName, "Split"));
}

bool rarItemDecodedHere(IInArchive* archive, UInt32 index, const PluginRegistry& registry)
{
    for (const CodecInfo& codec : registry.codecs())
        if (codec.name.size() >= 3 && equalsIgnoreAsciiCase(codec.name.substr(0, 3), "Rar"))
            return true;
    // Without a RAR codec the plug-in decodes stored data only ("m0"), of a RAR5 version it knows
    // ("v6", "v7"; RAR 4 names none): "v6:m0:128K AES:4:0", "m0:16".
    PropVariant method;
    if (archive->GetProperty(index, kpidMethod, method.put()) != S_OK || !method.isString())
        return false;
    const std::string text = wideToUtf8(method.bstrVal);
    bool stored = false;
    bool knownVersion = true;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(": ", start);
        const std::string token = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (token == "m0")
            stored = true;
        else if (token.size() > 1 && token[0] == 'v')
            knownVersion = token == "v6" || token == "v7";
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return stored && knownVersion;
}

bool rarHeadersInDoubt(UInt32 errorFlags)
{
    return errorFlags != 0 && (errorFlags & ~(kErrorHeadersError | kErrorUnsupportedFeature)) == 0;
}

bool rarReadsNoMoreItems(const std::vector<std::string>& files, UInt32 listed)
{
    const Utf8NamesScope utf8;
    ArchiveReader reader;
    if (!reader.handle || !openRarReader(reader.handle, files))
        return false;
    UInt32 entries = 0;
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int r = ::archive_read_next_header(reader.handle, &entry);
        if (r == ARCHIVE_EOF)
            return entries <= listed;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return false;
        if (++entries > listed)
            return false;
    }
}

bool rarItemsAlwaysThroughLibarchive()
{
    const char* value = std::getenv("BRAMBOLE_RAR_THROUGH_LIBARCHIVE");
    return value && std::string_view(value) == "1";
}

HRESULT extractRarItems(const std::vector<std::string>& files, IInArchive* archive, const std::vector<UInt32>& items,
                        ExtractCallback& callback, bool testMode, const PluginRegistry& registry)
{
    ItemRun run(archive, callback, testMode, registry);
    for (UInt32 index : items)
        run.want(index);
    // The plug-in's chain begins at the volume named, but libarchive reads an item only from its
    // first volume, and a solid set's items only after every item before them: it is handed the
    // whole set, whichever volume was named. Only a volume has earlier ones: a lone archive that
    // happens to be named "x.part2.rar" is read alone.
    std::vector<std::string> whole;
    if (isVolumeArchive(archive) && !files.empty())
        whole = earlierRarVolumes(files.front());
    if (whole.empty())
        return run.run(files);
    run.readFromEarlierVolumes();
    whole.insert(whole.end(), files.begin(), files.end());
    return run.run(whole);
}

}  // namespace brambole::engine
