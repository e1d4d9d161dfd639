#include "engine/update_callback.h"

#include "engine/console.h"
#include "engine/extract_callback.h"
#include "engine/memory_streams.h"
#include "engine/open_callback.h"
#include "engine/standard_streams.h"

#include "engine/plugin/file_streams.h"
#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"
#include "engine/text_convert.h"
#include "engine/zip_engine.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

// Windows attribute bits with the Unix mode in the high half, as the reference command writes them.
UInt32 attribFromMode(mode_t mode)
{
    UInt32 attrib = kAttribUnixExtension | (static_cast<UInt32>(mode) << 16);
    attrib |= S_ISDIR(mode) ? kAttribDirectory : kAttribArchive;
    if (!(mode & S_IWUSR))
        attrib |= kAttribReadOnly;
    return attrib;
}

void setTime(PROPVARIANT* value, const timespec& time)
{
    setVariantUnixTime(value, time.tv_sec, static_cast<UInt32>(time.tv_nsec));
}

HRESULT newItemProperty(const SourceItem& source, PROPID id, PROPVARIANT* value)
{
    switch (id) {
    case kpidPath: return setVariantString(value, utf8ToHandlerText(source.archivePath));
    case kpidIsDir: setVariantBool(value, source.isDir()); break;
    // The writers take every new item's size as a number; all ones stands for one not known yet
    // (a pipe), which the writers that must know it in advance (tar) refuse.
    case kpidSize: setVariantUInt64(value, source.sizeUnknown ? ~UInt64(0) : source.size); break;
    case kpidMTime: setTime(value, source.mtime); break;
    // The writers store these only when -mtc or -mta asks for them. There is no creation time to
    // read on this system: the change time stands for it, as the reference command stores it.
    case kpidCTime: setTime(value, source.ctime); break;
    case kpidATime: setTime(value, source.atime); break;
    case kpidAttrib: setVariantUInt32(value, attribFromMode(source.mode)); break;
    case kpidPosixAttrib: setVariantUInt32(value, static_cast<UInt32>(source.mode)); break;
    case kpidIsAnti: setVariantBool(value, false); break;
    case kpidSymLink:
        if (source.isLink())
            return setVariantString(value, utf8ToHandlerText(source.linkTarget));
        break;
    default: break;
    }
    return S_OK;
}

std::string userName(uid_t id)
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    return ::getpwuid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found ? found->pw_name : "";
}

std::string groupName(gid_t id)
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    return ::getgrgid_r(id, &entry, buffer.data(), buffer.size(), &found) == 0 && found ? found->gr_name : "";
}

// An anti-item: only its name and kind; the writer stores no data for it.
HRESULT antiItemProperty(const ItemProperties& old, PROPID id, PROPVARIANT* value)
{
    switch (id) {
    case kpidPath: return setVariantString(value, utf8ToHandlerText(old.path));
    case kpidIsDir: setVariantBool(value, old.isDir); break;
    case kpidIsAnti: setVariantBool(value, true); break;
    case kpidSize: setVariantUInt64(value, 0); break;
    default: break;
    }
    return S_OK;
}

HRESULT renamedItemProperty(const ItemProperties& old, PROPID id, PROPVARIANT* value)
{
    switch (id) {
    case kpidPath: return setVariantString(value, utf8ToHandlerText(old.path));
    case kpidIsDir: setVariantBool(value, old.isDir); break;
    case kpidSize:
        if (old.hasSize)
            setVariantUInt64(value, old.size);
        break;
    case kpidMTime:
        if (old.hasMTime)
            setTime(value, old.mtime);
        break;
    case kpidCTime:
        if (old.hasCTime)
            setTime(value, old.ctime);
        break;
    case kpidATime:
        if (old.hasATime)
            setTime(value, old.atime);
        break;
    case kpidAttrib:
        if (old.hasAttrib)
            setVariantUInt32(value, old.attrib);
        break;
    case kpidPosixAttrib:
        if (old.hasPosixMode)
            setVariantUInt32(value, old.posixMode);
        break;
    case kpidIsAnti: setVariantBool(value, false); break;
    case kpidSymLink:
        if (!old.symlink.empty())
            return setVariantString(value, utf8ToHandlerText(old.symlink));
        break;
    default: break;
    }
    return S_OK;
}

}  // namespace

UpdateCallback::UpdateCallback(const std::vector<UpdateItem>& items, PasswordState& password,
                               UpdateCallbackOptions options)
    : m_items(items), m_password(password), m_options(options), m_opened(items.size(), false)
{
}

void UpdateCallback::logOperation(const char* mark, const std::string& name, int level)
{
    if (m_options.logLevel < level)
        return;
    std::lock_guard lock(m_mutex);
    g_StdStream << mark << " " << name << "\n";
}

HRESULT UpdateCallback::GetStream2(UInt32 index, ISequentialInStream** stream, UInt32 /*notifyOp*/)
{
    // The writer's add-or-update guess comes from indexInArchive, which a replacing source never has;
    // the item itself knows.
    return GetStream(index, stream);
}

HRESULT UpdateCallback::ReportOperation(UInt32 indexType, UInt32 index, UInt32 notifyOp)
{
    // The writer's notices of what it does with each item, marked and leveled as the front end logs them.
    enum : UInt32 { kAdd, kUpdate, kAnalyze, kReplicate, kRepack, kSkip, kDelete, kHeader };
    enum : UInt32 { kNoIndex, kInArcIndex, kBlockIndex, kOutArcIndex };
    const char* mark = nullptr;
    int level = 1;
    switch (notifyOp) {
    case kAdd: mark = "+"; break;
    case kUpdate: mark = "U"; break;
    case kAnalyze: mark = "A"; level = 3; break;
    case kReplicate: mark = "="; level = 3; break;
    case kRepack: mark = "R"; level = 2; break;
    case kSkip: mark = "."; level = 2; break;
    case kDelete: mark = "D"; level = 3; break;
    default: return S_OK;
    }
    if (m_options.logLevel < level)
        return S_OK;
    std::string name;
    if (indexType == kOutArcIndex && index < m_items.size()) {
        const UpdateItem& item = m_items[index];
        if (item.source)
            name = item.source->archivePath;
        else
            name = oldPath(item.archiveIndex);
    } else if (indexType == kInArcIndex) {
        name = oldPath(index);
    } else if (indexType == kBlockIndex) {
        name = "#" + std::to_string(index);
    }
    logOperation(mark, name, level);
    return S_OK;
}

std::string UpdateCallback::oldPath(UInt32 index) const
{
    if (!m_options.old || index >= m_options.old->itemCount())
        return {};
    const ItemProperties& item = m_options.old->item(index);
    return item.path + (item.isDir ? "/" : "");
}

void UpdateCallback::noteRead(UInt32 index)
{
    std::lock_guard lock(m_mutex);
    if (!m_opened[index]) {
        m_opened[index] = true;
        ++m_filesRead;
    }
}

std::vector<const SourceItem*> UpdateCallback::storedSources() const
{
    std::lock_guard lock(m_mutex);
    std::vector<const SourceItem*> stored;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const SourceItem* source = m_items[i].source;
        if (!source || source->standardInput)
            continue;
        // Folders, links, hard links and empty files may be stored without their data being asked for.
        if (m_opened[i] || source->isDir() || source->isLink() || source->size == 0 || !m_items[i].hardLink.empty())
            stored.push_back(source);
    }
    return stored;
}

HRESULT UpdateCallback::SetTotal(UInt64 total)
{
    g_sZipResult.dwTotalSize.store(total, std::memory_order_relaxed);
    return S_OK;
}

HRESULT UpdateCallback::SetCompleted(const UInt64* completed)
{
    if (completed)
        g_sZipResult.dwCompletedSize.store(*completed, std::memory_order_relaxed);
    return CheckBreak2();
}

HRESULT UpdateCallback::GetUpdateItemInfo(UInt32 index, Int32* newData, Int32* newProps, UInt32* indexInArchive)
{
    if (index >= m_items.size())
        return E_INVALIDARG;
    const UpdateItem& item = m_items[index];
    const bool fresh = item.source != nullptr || item.anti;
    if (newData)
        *newData = fresh ? 1 : 0;
    if (newProps)
        *newProps = (fresh || item.renamed) ? 1 : 0;
    if (indexInArchive)
        *indexInArchive = fresh ? 0xFFFFFFFFu : item.archiveIndex;
    return CheckBreak2();
}

HRESULT UpdateCallback::GetProperty(UInt32 index, PROPID id, PROPVARIANT* value)
{
    if (index >= m_items.size() || !value)
        return E_INVALIDARG;
    const UpdateItem& item = m_items[index];
    if (item.anti)
        return antiItemProperty(item.old, id, value);
    if (item.source && !item.hardLink.empty()) {
        // The writer stores the link and no data.
        if (id == kpidHardLink)
            return setVariantString(value, utf8ToHandlerText(item.hardLink));
        if (id == kpidSize) {
            setVariantUInt64(value, 0);
            return S_OK;
        }
    }
    if (item.source && !item.source->standardInput) {
        if (m_options.storeOwnerId && (id == kpidUserId || id == kpidGroupId)) {
            setVariantUInt32(value, id == kpidUserId ? item.source->owner : item.source->group);
            return S_OK;
        }
        if (m_options.storeOwnerName && (id == kpidUser || id == kpidGroup)) {
            const std::string name = id == kpidUser ? userName(item.source->owner) : groupName(item.source->group);
            return name.empty() ? S_OK : setVariantString(value, utf8ToHandlerText(name));
        }
    }
    // A writer that stores a link's target as a property (tar) reads it here.
    if (item.source && id == kpidSymLink && item.source->isLink())
        noteRead(index);
    if (item.source)
        return newItemProperty(*item.source, id, value);
    if (item.renamed)
        return renamedItemProperty(item.old, id, value);
    return S_OK;
}

HRESULT UpdateCallback::GetStream(UInt32 index, ISequentialInStream** stream)
{
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    if (HRESULT status = CheckBreak2(); status != S_OK)
        return status;
    if (index < m_items.size() && m_items[index].anti) {
        // The writers that know no anti-items (zip) store it as an empty item.
        *stream = makeComObject<MemoryInStream>(std::string()).detach();
        return S_OK;
    }
    if (index >= m_items.size() || !m_items[index].source)
        return E_INVALIDARG;
    const SourceItem& source = *m_items[index].source;
    // The writers that ask for a folder's (empty) data (tar) have it logged as the front end does.
    logOperation(m_items[index].replacesOld ? "U" : "+", source.archivePath + (source.isDir() ? "/" : ""), 1);
    if (source.isDir()) {
        noteRead(index);
        return S_OK;
    }
    if (!m_items[index].hardLink.empty()) {
        noteRead(index);
        *stream = makeComObject<MemoryInStream>(std::string()).detach();
        return S_OK;
    }
    if (source.isLink()) {
        noteRead(index);
        *stream = makeComObject<MemoryInStream>(source.linkTarget).detach();
        return S_OK;
    }
    if (source.standardInput) {
        std::lock_guard lock(m_mutex);
        ++m_filesRead;
        *stream = makeComObject<StdInStream>().detach();
        return S_OK;
    }
    int err = 0;
    ComPtr<InFileStream> file = InFileStream::open(source.diskPath, err);
    if (!file) {
        // A source that vanished or cannot be read since the scan: a warning, and the item is left
        // out of the archive; with -sse the command stops there, and no archive is made.
        std::lock_guard lock(m_mutex);
        m_warnings.push_back(source.diskPath + " : " + std::strerror(err));
        if (m_options.stopAfterOpenError)
            return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(err) & 0xFFFFu));
        return S_FALSE;
    }
    noteRead(index);
    *stream = file.detach();
    return S_OK;
}

HRESULT UpdateCallback::SetOperationResult(Int32)
{
    return CheckBreak2();
}

HRESULT UpdateCallback::CryptoGetTextPassword2(Int32* defined, BSTR* password)
{
    return m_password.forNewArchive(defined, password);
}

HRESULT UpdateCallback::CryptoGetTextPassword(BSTR* password)
{
    return m_password.forUpdate(password);
}

HRESULT UpdateCallback::ReportExtractResult(UInt32 indexType, UInt32 index, Int32 result)
{
    if (result == kOpResOK)
        return CheckBreak2();
    // Old data the writer had to decode (a solid block it repacks) failed: the item is named as
    // extraction names it, before the command fails as a whole. The writer's own failure says only
    // that it failed.
    std::string name = "#" + std::to_string(index);
    bool encrypted = false;
    if (indexType == kEventInArcIndex && m_options.old && index < m_options.old->itemCount()) {
        const ItemProperties& item = m_options.old->item(index);
        name = item.path;
        encrypted = item.encrypted;
    }
    std::string message;
    SetExtractErrorMessage(result, message);
    ZipNoteItemProblem(name, operationResultText(result, encrypted));
    std::lock_guard lock(m_mutex);
    if (!g_ErrStream.silenced()) {
        g_StdStream.flush();
        g_ErrStream << escapeControls(message) << " : " << escapeControls(name) << '\n';
        g_ErrStream.flush();
    }
    return S_OK;
}

std::vector<std::string> UpdateCallback::warnings() const
{
    std::lock_guard lock(m_mutex);
    return m_warnings;
}

}  // namespace brambole::engine
