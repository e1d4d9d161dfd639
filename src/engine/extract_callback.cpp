#include "engine/extract_callback.h"

#include "engine/console.h"
#include "engine/zip_engine.h"
#include "engine/item_properties.h"
#include "engine/open_callback.h"
#include "engine/password_state.h"
#include "engine/reparse_link.h"
#include "engine/standard_streams.h"
#include "engine/text_convert.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/zip_engine.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

// ZipCrypto checks a password against one byte of the item's encryption header: one wrong password in
// 256 passes it and fails only on the data, as a damaged item would. (The method reads "ZipCrypto
// Deflate"; AES's "AES-256 Deflate" has a two-byte verifier and an authentication code.)
bool itemCheckIsOneByte(IInArchive* archive, UInt32 index)
{
    PropVariant method;
    if (archive->GetProperty(index, kpidMethod, method.put()) != S_OK || !method.isString())
        return true;
    return wideToUtf8(method.bstrVal).rfind("ZipCrypto", 0) == 0;
}

std::string lastComponent(const std::string& path)
{
    std::vector<std::string> comps = ExtractWriter::safeComponents(path);
    return comps.empty() ? std::string() : comps.back();
}

// The path below the folder `root` that the item's path begins with ("-spe"); "" for the folder itself.
std::string withoutRoot(const std::string& path, const std::string& root)
{
    const std::vector<std::string> comps = ExtractWriter::safeComponents(path);
    std::string rest;
    for (size_t i = 1; i < comps.size(); ++i) {
        if (!rest.empty())
            rest += '/';
        rest += comps[i];
    }
    return !comps.empty() && comps.front() == root ? rest : path;
}

// The stream the handler writes one item's data into; it goes straight to the writer's file, and
// counts what it took so that the item's size can be checked against its listing.
class ItemOutStream final : public ComObject<ISequentialOutStream> {
public:
    ItemOutStream(ExtractWriter& writer, uint64_t& written) : m_writer(writer), m_written(written) {}
    HRESULT Write(const void* data, UInt32 size, UInt32* processed) override
    {
        if (processed)
            *processed = 0;
        if (size && ZipIsWriteRefused(size))
            return E_ABORT;
        if (size && !m_writer.write(data, size)) {
            // The system's reason (a full disk above all) goes back through the handler.
            const int err = m_writer.lastWriteErrno();
            return err ? hresultFromErrno(err) : E_FAIL;
        }
        m_written += size;
        if (processed)
            *processed = size;
        return S_OK;
    }

private:
    ExtractWriter& m_writer;
    uint64_t& m_written;
};

// Test mode: the data is only counted, so that its size can be checked as an extracted item's is.
class CountingOutStream final : public ComObject<ISequentialOutStream> {
public:
    explicit CountingOutStream(uint64_t& counted) : m_counted(counted) {}
    HRESULT Write(const void*, UInt32 size, UInt32* processed) override
    {
        m_counted += size;
        if (processed)
            *processed = size;
        return S_OK;
    }

private:
    uint64_t& m_counted;
};

// "-scrc": the data goes on to the item's own stream, if it has one, and through the hashers.
class HashingOutStream final : public ComObject<ISequentialOutStream> {
public:
    HashingOutStream(ComPtr<ISequentialOutStream> inner, HashBundle& hashes)
        : m_inner(std::move(inner)), m_hashes(hashes)
    {
    }
    HRESULT Write(const void* data, UInt32 size, UInt32* processed) override
    {
        UInt32 done = size;
        const HRESULT status = m_inner ? m_inner->Write(data, size, &done) : S_OK;
        m_hashes.update(data, done);
        if (processed)
            *processed = done;
        return status;
    }

private:
    ComPtr<ISequentialOutStream> m_inner;
    HashBundle& m_hashes;
};

}  // namespace

std::string operationResultText(Int32 result, bool encrypted)
{
    switch (result) {
    case kOpResUnsupportedMethod: return "Unsupported Method";
    case kOpResDataError: return encrypted ? "Data Error in encrypted file. Wrong password?" : "Data Error";
    case kOpResCRCError: return encrypted ? "CRC Failed in encrypted file. Wrong password?" : "CRC Failed";
    case kOpResUnavailable: return "Unavailable data";
    case kOpResUnexpectedEnd: return "Unexpected end of data";
    case kOpResDataAfterEnd: return "There are some data after the end of the payload data";
    case kOpResIsNotArc: return "Is not archive";
    case kOpResHeadersError: return "Headers Error";
    case kOpResWrongPassword: return "Wrong password";
    case kOpResUnchecked: return "The data can not be checked";
    case kOpResEncryptedRar: return "Encrypted RAR item can not be extracted here";
    default: return "Error #" + std::to_string(result);
    }
}

Int32 writtenSizeResult(uint64_t written, uint64_t listed, std::optional<uint64_t> decoded)
{
    if (written == listed || (decoded && written == *decoded))
        return kOpResOK;
    return written < listed ? kOpResUnexpectedEnd : kOpResDataAfterEnd;
}

void SetExtractErrorMessage(Int32 opRes, std::string& dest)
{
    if (opRes == kOpResWrongPassword)
        recordPasswordFailure();
    // The console names a failure of the plug-in by its number; results of this engine's own are
    // told in words.
    const bool ours = opRes == kOpResUnchecked || opRes == kOpResEncryptedRar;
    dest = "ERROR: " + (ours ? operationResultText(opRes, false) : "Error #" + std::to_string(opRes));
}

CExtractCallbackConsole::CExtractCallbackConsole(IInArchive* archive, ExtractWriter* writer, bool passwordDefined,
                                                 std::wstring password, bool fullPaths, bool reportProgress,
                                                 std::wstring defaultPath)
    : m_archive(archive), m_outputWriter(writer), m_writer(writer), m_passwordDefined(passwordDefined), m_passwordText(std::move(password)),
      m_fullPaths(fullPaths), m_reportProgress(reportProgress), m_defaultPath(std::move(defaultPath))
{
}

CExtractCallbackConsole::~CExtractCallbackConsole()
{
    wipeSecret(m_passwordText);
}

HRESULT CExtractCallbackConsole::SetTotal(UInt64 total)
{
    if (m_reportProgress)
        g_sZipResult.dwTotalSize.store(total, std::memory_order_relaxed);
    return CheckBreak2();
}

HRESULT CExtractCallbackConsole::SetCompleted(const UInt64* completed)
{
    if (completed && m_reportProgress)
        g_sZipResult.dwCompletedSize.store(*completed, std::memory_order_relaxed);
    return CheckBreak2();
}

HRESULT CExtractCallbackConsole::GetStream(UInt32 index, ISequentialOutStream** out, Int32 mode)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (HRESULT status = CheckBreak2(); status != S_OK)
        return status;
    std::lock_guard lock(m_mutex);
    ItemProperties props = readItemProperties(m_archive, index, m_defaultPath);
    m_index = index;
    m_path = props.path;
    m_encrypted = props.encrypted;
    m_isDir = props.isDir;
    m_hasSize = props.hasSize;
    m_size = props.size;
    m_written = 0;
    m_continued = false;
    if (m_setAside) {
        PropVariant splitBefore;
        m_continued = m_archive->GetProperty(index, kpidSplitBefore, splitBefore.put()) == S_OK &&
                      splitBefore.boolean() == true;
    }
    m_locked = m_encryptedDecodable && props.encrypted && !props.isDir && !m_encryptedDecodable(index);
    m_itemCheckProves = m_passwordCheckedPerItem && props.encrypted && !itemCheckIsOneByte(m_archive, index);
    m_writing = false;
    m_counting = false;
    m_streaming = false;
    m_skipped = m_selected && !m_selected(index);
    m_failed = false;
    m_reason.clear();
    m_hashing = false;
    if (m_skipped)
        return S_OK;
    // Folders are hashed by their names when tested; extracting hashes files only, as the front end
    // does.
    m_hashing = m_hashes && (mode == kAskTest || (mode == kAskExtract && !props.isDir));
    if (m_hashing)
        m_hashes->initForNewFile();
    // A link named by its properties (RAR5, tar) may hand out its target as data beside a listed
    // size of 0: only other items are counted.
    if (mode == kAskTest && !props.isDir && props.symlink.empty() && props.hardLink.empty()) {
        m_counting = true;
        *out = hashed(makeComObject<CountingOutStream>(m_written).detach());
        return S_OK;
    }
    // A link's data, which is not counted, is still hashed.
    if (mode == kAskTest && !props.isDir && m_hashing) {
        *out = hashed(nullptr);
        return S_OK;
    }
    if (m_toStandardOutput && mode == kAskExtract) {
        if (props.isDir)
            return S_OK;
        m_streaming = true;
        *out = hashed(makeComObject<StdOutStream>(&m_written).detach());
        return S_OK;
    }
    if (mode != kAskExtract || !m_outputWriter)
        return S_OK;

    ExtractItem item;
    item.index = index;
    const bool absolute = m_absoluteWriter && !props.path.empty() && props.path.front() == '/';
    m_writer = absolute ? m_absoluteWriter : m_outputWriter;
    item.path = m_fullPaths || absolute ? props.path : lastComponent(props.path);
    item.isDir = props.isDir;
    if (!m_removedRoot.empty() && !absolute) {
        item.path = withoutRoot(item.path, m_removedRoot);
        if (item.path.empty())
            return S_OK;  // the root folder itself: the output folder is there already
    }
    // A stored mode counts only with the type of a file or a folder, as the front end takes it:
    // scripts store bare permission bits (Python's zipfile gives every entry 0600), and a fifo's or a
    // device's mode says nothing of the regular file written for it. The item then gets what any new
    // file or folder gets. The read-only attribute is for archives that store no Unix mode at all: a
    // 7z's 0x8001 (the Unix flag over mode 0) leaves the file as any new file.
    const uint32_t unixMode = props.unixMode();
    item.hasMode = S_ISREG(unixMode) || S_ISDIR(unixMode);
    item.mode = unixMode;
    item.readOnly = !props.hasUnixMode() && props.hasAttrib && (props.attrib & kAttribReadOnly);
    item.hasSize = props.hasSize;
    item.size = props.size;
    item.hasMTime = props.hasMTime;
    item.mtime = props.mtime;
    if (!props.hasMTime && m_archiveMTime) {
        item.hasMTime = true;
        item.mtime = *m_archiveMTime;
        item.mtimeOfArchive = true;
    }
    item.hasATime = props.hasATime;
    item.atime = props.atime;
    if (!props.hardLink.empty()) {
        item.hardLinkTarget = props.hardLink;
        // The item it names lost the root folder too.
        if (!m_removedRoot.empty() && !absolute)
            item.hardLinkTarget = withoutRoot(props.hardLink, m_removedRoot);
    } else if (!props.symlink.empty()) {
        item.isSymlink = true;
        item.symlinkTarget = props.symlink;
    } else if (props.isSymlink()) {
        item.isSymlink = true;
        item.symlinkTargetInData = true;
    } else if (!props.isDir && props.hasAttrib && isReparseLinkItem(props.attrib, props.hasSize, props.size)) {
        // A link stored as Windows stores one, its reparse buffer as data (a Unix mode that says link
        // wins: the data is then the target's text).
        item.isSymlink = true;
        item.symlinkTargetInData = true;
        item.reparseData = true;
    }
    // An anti-item writes nothing: it takes its namesake away, and the handler, given no stream,
    // reports the item as done.
    switch (props.isAnti ? m_writer->remove(item) : m_writer->begin(item)) {
    case ExtractWriter::Begin::Ok:
        break;
    case ExtractWriter::Begin::Skipped:
        return S_OK;
    case ExtractWriter::Begin::Failed:
        m_failed = true;
        return messageError(m_path, m_writer->lastError());
    case ExtractWriter::Begin::Stopped:
        // The overwrite question ended the command; the driver says how.
        return E_ABORT;
    }
    if (props.isAnti)
        return S_OK;
    if (m_writer->inFlight()) {
        m_writing = true;
        *out = hashed(makeComObject<ItemOutStream>(*m_writer, m_written).detach());
    } else if (!props.isDir) {
        // A link made at the end: handlers given no stream skip the item without a result.
        ++m_counters.files;
        m_failed = true;
    }
    return S_OK;
}

HRESULT CExtractCallbackConsole::PrepareOperation(Int32 mode)
{
    {
        // "-bb1" and above name each item as its work starts: "-" extracted, "T" tested, and from
        // "-bb2" on "." for one the handler reads past (in a solid block) without extracting it.
        std::lock_guard lock(m_mutex);
        const char* mark = mode == kAskExtract ? "-" : mode == kAskTest ? "T" : mode == kAskSkip ? "." : nullptr;
        const int level = mode == kAskSkip ? 2 : 1;
        if (mark && !m_skipped && m_logLevel >= level) {
            g_StdStream << mark << ' ' << escapeControls(m_path) << (m_isDir ? "/" : "") << '\n';
            g_StdStream.flush();
        }
    }
    return CheckBreak2();
}

HRESULT CExtractCallbackConsole::SetOperationResult(Int32 result)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_skipped) {
            m_skipped = false;
            return CheckBreak2();
        }
        // Encrypted items stay with the plug-in: the other reader decodes no encryption, and the
        // password result they get is the one to report.
        if (m_setAside && !m_isDir && !m_encrypted &&
            (result == kOpResUnsupportedMethod || m_setAsideAll || (m_continued && result != kOpResOK))) {
            if (m_writing || !m_writer) {
                if (m_writing)
                    m_writer->abort();
                m_writing = false;
                m_setAsideItems.push_back(m_index);
                return CheckBreak2();
            }
            // Skipped, refused or a link kept for the end: the writer settled the item already.
            if (result == kOpResUnsupportedMethod)
                result = kOpResOK;
        }
        if (m_hashing) {
            m_hashes->final(m_isDir, utf8ToWide(m_path));
            m_hashing = false;
        }
        // An encrypted item that no codec here decodes: whatever the handler made of it without a
        // password, its result says why, and it is no password failure.
        if (m_locked && result != kOpResOK)
            result = kOpResEncryptedRar;
        // A handler that ends an item early without saying so: the file is short, not extracted.
        // Some handlers (ar) test an item without reading its data: nothing counted is no short item.
        std::optional<uint64_t> decodedSize;
        if (result == kOpResOK && (m_writing || (m_counting && m_written > 0) || m_streaming) && m_hasSize &&
            m_written != m_size) {
            decodedSize = sizeOnceDecoded();
            result = writtenSizeResult(m_written, m_size, decodedSize);
        }
        // Nothing was decoded: no empty file stands for the item.
        if ((result == kOpResUnsupportedMethod || result == kOpResEncryptedRar) && m_writing) {
            m_writer->abort();
            m_writing = false;
        }
        // A 7z item reports a wrong password only as a data or CRC error, and a damaged item that the
        // right password decrypted fails the same way. Once the password has opened the archive or
        // decoded an item, such a failure is the item's data; until then it counts as the password's
        // unless a later item proves the password (settlePasswordFailures).
        const bool undecoded = m_encrypted && (result == kOpResDataError || result == kOpResCRCError);
        const bool wrongPassword =
            result == kOpResWrongPassword || (undecoded && !m_passwordProven && !m_itemCheckProves);
        // What a wrong key decrypts is noise: no file of the item's name stands for it (a damaged
        // item that was not encrypted, or was decrypted with a proven password, keeps what was
        // decoded, as the reference command keeps it).
        if (wrongPassword && m_writing) {
            m_writer->abort();
            m_writing = false;
        }
        // An item whose data failed its check keeps the file it replaces.
        if (m_writing && m_writer && !m_writer->end(result == kOpResOK) && result == kOpResOK) {
            itemError(m_path, m_writer->lastError());
            m_failed = true;
        }
        // The overwrite question, asked for a reparse item's data written as a file, ended the command.
        const bool stopped = m_writing && m_writer && m_writer->stopped();
        m_writing = false;
        if (stopped)
            return E_ABORT;
        if (result == kOpResOK) {
            // Decoded data that passed its check: the password is right (an empty item proves
            // nothing, a stored check of one byte lets a wrong password through).
            if (m_encrypted && m_written > 0)
                m_passwordProven = true;
            if (m_failed)
                ;
            else if (m_isDir)
                ++m_counters.folders;
            else
                ++m_counters.files;
            m_counters.size += decodedSize ? *decodedSize : m_hasSize ? m_size : sizeAfterDecoding();
        } else {
            if (wrongPassword && result != kOpResWrongPassword)
                m_passwordSuspected = true;
            resultError(result, m_path, wrongPassword, m_reason.empty() ? std::string() : " (" + m_reason + ")");
        }
    }
    return CheckBreak2();
}

HRESULT CExtractCallbackConsole::ReportExtractResult(UInt32 indexType, UInt32 index, Int32 result)
{
    if (result == kOpResOK)
        return CheckBreak2();
    std::lock_guard lock(m_mutex);
    std::string name = "#" + std::to_string(index);
    bool encrypted = false;
    if (indexType == kEventInArcIndex) {
        const ItemProperties props = readItemProperties(m_archive, index, m_defaultPath);
        name = props.path;
        encrypted = props.encrypted;
    }
    resultError(result, name, encrypted && (result == kOpResDataError || result == kOpResCRCError), {});
    return S_OK;
}

void CExtractCallbackConsole::resultError(Int32 result, const std::string& name, bool wrongPassword,
                                          const std::string& reason)
{
    ++m_counters.itemErrors;
    ZipNoteItemProblem(name, operationResultText(result, wrongPassword) + reason);
    std::string message;
    SetExtractErrorMessage(result, message);
    if (!g_ErrStream.silenced()) {
        g_ErrStream << escapeControls(message) << escapeControls(reason);
        if (!name.empty())
            g_ErrStream << " : " << escapeControls(name);
        g_ErrStream << '\n';
        g_ErrStream.flush();
    }
}

HRESULT CExtractCallbackConsole::CryptoGetTextPassword(BSTR* password)
{
    std::lock_guard lock(m_mutex);
    // No password can help: none is asked for, the handler gets an empty one and fails the item.
    if (m_locked) {
        if (!password)
            return E_INVALIDARG;
        *password = allocBstr(std::wstring());
        return *password ? S_OK : E_OUTOFMEMORY;
    }
    return answerPasswordRequest(m_passwordDefined, m_passwordText, m_passwordAsked, password, PasswordUse::Items);
}

void CExtractCallbackConsole::settlePasswordFailures()
{
    std::lock_guard lock(m_mutex);
    if (m_passwordSuspected && !m_passwordProven)
        recordPasswordFailure();
}

void CExtractCallbackConsole::abortInFlight()
{
    std::lock_guard lock(m_mutex);
    if (m_writer)
        m_writer->abort();
    m_writing = false;
}

void CExtractCallbackConsole::setEncryptedDecodable(std::function<bool(UInt32)> decodable)
{
    std::lock_guard lock(m_mutex);
    m_encryptedDecodable = std::move(decodable);
}

ISequentialOutStream* CExtractCallbackConsole::hashed(ISequentialOutStream* stream)
{
    if (!m_hashes)
        return stream;
    return makeComObject<HashingOutStream>(ComPtr<ISequentialOutStream>::adopt(stream), *m_hashes).detach();
}

std::optional<uint64_t> CExtractCallbackConsole::sizeOnceDecoded()
{
    PropVariant size;
    if (m_archive->GetProperty(m_index, kpidSize, size.put()) == S_OK)
        if (const std::optional<UInt64> value = size.unsignedValue())
            return *value;
    return std::nullopt;
}

// A single-stream item (.zst, .gz) lists no size until it is decoded; the handler knows it then.
// What was written stands in when it still does not (a handler reading standard input may say 0).
uint64_t CExtractCallbackConsole::sizeAfterDecoding()
{
    return std::max<uint64_t>(sizeOnceDecoded().value_or(0), m_written);
}

void CExtractCallbackConsole::setAsideUndecodable(bool enable, bool all)
{
    std::lock_guard lock(m_mutex);
    m_setAside = enable;
    m_setAsideAll = enable && all;
}

std::vector<UInt32> CExtractCallbackConsole::takeSetAside()
{
    std::lock_guard lock(m_mutex);
    m_setAside = false;
    m_setAsideAll = false;
    return std::exchange(m_setAsideItems, {});
}

void CExtractCallbackConsole::setResultReason(std::string reason)
{
    std::lock_guard lock(m_mutex);
    m_reason = std::move(reason);
}

void CExtractCallbackConsole::addItemError(const std::string& name, const std::string& text, bool leftOut,
                                           const std::string& console)
{
    std::lock_guard lock(m_mutex);
    itemError(name, text, leftOut, console);
}

HRESULT CExtractCallbackConsole::messageError(const std::string& name, const std::string& text)
{
    if (const HRESULT broken = CheckBreak2(); broken != S_OK)
        return broken;
    itemError(name, text);
    return CheckBreak2();
}

void CExtractCallbackConsole::itemError(const std::string& name, const std::string& text, bool leftOut,
                                        const std::string& console)
{
    ++m_counters.itemErrors;
    ZipNoteItemProblem(name, text, leftOut);
    if (!g_ErrStream.silenced()) {
        g_ErrStream << "ERROR: " << (console.empty() ? text : console) << '\n';
        g_ErrStream.flush();
    }
}

}  // namespace brambole::engine
