#include "engine/rar_items.h"

#include "engine/rar_reader_process.h"
#include "engine/rar_volumes.h"

#include "engine/crc32.h"
#include "engine/item_properties.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/standard_streams.h"
#include "engine/text_convert.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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

class ItemRun {
public:
    ItemRun(IInArchive* archive, CExtractCallbackConsole& callback, bool testMode, const PluginRegistry& registry)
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
        ReaderProcess reader;
        if (!reader.start(archiveHolds(files), [&](int out) { readInChild(files, out); }))
            return E_FAIL;
        return receive(reader);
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

    // The child: reads the headers and the wanted items' data and sends them.
    void readInChild(const std::vector<std::string>& files, int out)
    {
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
                    sendReaderMessage(out, ReaderMessage::Passed);
                    continue;
                }
                // The parent takes the same item off its own list when it reads the key.
                std::deque<Wanted>& candidates = m_wanted[*key];
                const Wanted item = candidates.front();
                candidates.pop_front();
                sendItem(reader.handle, entry, item, *key, out);
            }
        }
        sendReaderMessage(out, ReaderMessage::Finish, static_cast<uint32_t>(leftResult), leftReason);
    }

    void sendItem(struct archive* reader, struct archive_entry* entry, const Wanted& item, const std::string& key,
                  int out)
    {
        const bool link = ::archive_entry_filetype(entry) == AE_IFLNK;
        sendReaderMessage(out, ReaderMessage::Start, item.index, link ? 1 : 0, key.data(), key.size());
        if (link) {
            // RAR 4 keeps a link's target as the item's data, which libarchive gives as the target.
            const char* target = ::archive_entry_symlink_utf8(entry);
            if (target && *target)
                sendReaderMessage(out, ReaderMessage::Data, 0, 0, target, std::strlen(target));
            sendReaderMessage(out, ReaderMessage::End, static_cast<uint32_t>(kOpResOK));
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
                sendReaderMessage(out, ReaderMessage::End, static_cast<uint32_t>(kOpResDataError),
                                  readerError(reader));
                return;
            }
            sendReaderMessage(out, ReaderMessage::Data, 0, static_cast<uint64_t>(offset), block, size);
        }
        sendReaderMessage(out, ReaderMessage::End, static_cast<uint32_t>(kOpResOK));
    }

    // The parent: runs the callback for what the child sends. A child that ends without its last
    // message went past its bounds (or failed): the item in flight and all not reached fail.
    HRESULT receive(ReaderProcess& reader)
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
            if (HRESULT status = reader.waitReadable([this] { return m_callback.SetCompleted(nullptr); });
                status != S_OK)
                return status;
            ReaderMessageHead head;
            if (!reader.receive(head, bytes))
                break;
            switch (head.type) {
            case ReaderMessage::Passed:
                if (HRESULT status = m_callback.SetCompleted(nullptr); status != S_OK)
                    return status;
                break;
            case ReaderMessage::Start: {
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
            case ReaderMessage::Data:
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
            case ReaderMessage::End: {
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
            case ReaderMessage::Finish:
                leftResult = static_cast<Int32>(head.number);
                leftReason = bytes;
                finished = true;
                break;
            }
        }
        if (!finished) {
            leftReason = reader.stoppedReason();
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
    CExtractCallbackConsole& m_callback;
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
                        CExtractCallbackConsole& callback, bool testMode, const PluginRegistry& registry)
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
