#pragma once

// The update callback of the compress commands ("a", "u", "d", "rn"): describes each item of the
// new archive (a source from disk, or an item kept, possibly renamed, from the old archive), opens
// the sources, reports progress into the result record and polls the cancel flag.

#include "engine/item_properties.h"
#include "engine/password_state.h"
#include "engine/plugin/com_object.h"
#include "engine/source_scanner.h"
#include "engine/update_source.h"

#include <mutex>
#include <string>
#include <vector>

namespace brambole::engine {

struct UpdateItem {
    // A new item from disk (source set) or an item of the old archive (archiveIndex).
    const SourceItem* source = nullptr;
    plugin::UInt32 archiveIndex = 0xFFFFFFFFu;
    // For an old item whose name changes: its properties with the new path.
    bool renamed = false;
    ItemProperties old;
    // -u with action 3: an item that tells an extraction to delete `old.path` (7z).
    bool anti = false;
    // -snh: a source that is another name of a file stored before it, stored as a link to that path.
    std::string hardLink;
    // A source that takes the place of an item of the old archive: logged as updated, not added.
    bool replacesOld = false;
};

// What the update callback does beyond describing the items: -bb, -sse.
struct UpdateCallbackOptions {
    int logLevel = 0;
    bool stopAfterOpenError = false;
    bool storeOwnerId = false;    // -snoi: the owner's user and group ids
    bool storeOwnerName = false;  // -snon: their names, where the system knows them
    // The archive being updated, if any: the writer names kept, repacked and failed old items by their
    // index in it.
    const UpdateSource* old = nullptr;
};

class UpdateCallback final
    : public plugin::ComObject<plugin::IArchiveUpdateCallback, plugin::ICryptoGetTextPassword2,
                               plugin::ICryptoGetTextPassword, plugin::IArchiveExtractCallbackMessage2,
                               plugin::IArchiveUpdateCallbackFile> {
public:
    UpdateCallback(const std::vector<UpdateItem>& items, PasswordState& password,
                   UpdateCallbackOptions options = {});

    HRESULT SetTotal(plugin::UInt64 total) override;
    HRESULT SetCompleted(const plugin::UInt64* completed) override;
    HRESULT GetUpdateItemInfo(plugin::UInt32 index, plugin::Int32* newData, plugin::Int32* newProps,
                              plugin::UInt32* indexInArchive) override;
    HRESULT GetProperty(plugin::UInt32 index, plugin::PROPID id, plugin::PROPVARIANT* value) override;
    HRESULT GetStream(plugin::UInt32 index, plugin::ISequentialInStream** stream) override;
    HRESULT SetOperationResult(plugin::Int32 result) override;
    HRESULT CryptoGetTextPassword2(plugin::Int32* defined, plugin::BSTR* password) override;
    HRESULT CryptoGetTextPassword(plugin::BSTR* password) override;
    HRESULT ReportExtractResult(plugin::UInt32 indexType, plugin::UInt32 index, plugin::Int32 result) override;
    HRESULT GetStream2(plugin::UInt32 index, plugin::ISequentialInStream** stream, plugin::UInt32 notifyOp) override;
    HRESULT ReportOperation(plugin::UInt32 indexType, plugin::UInt32 index, plugin::UInt32 notifyOp) override;

    // Sources that could not be opened ("path : reason"); they were left out of the archive.
    std::vector<std::string> warnings() const;
    plugin::UInt64 filesRead() const { return m_filesRead; }
    // The sources whose data the writer took (files opened, and items without data); -sdel deletes
    // only these.
    std::vector<const SourceItem*> storedSources() const;

private:
    // One -bb line ("mark name") when the level asks for it.
    void logOperation(const char* mark, const std::string& name, int level);
    // Counts an item as read from disk, once: its data was taken (a file opened, a link read, a
    // folder asked for), as the front end counts what it read.
    void noteRead(plugin::UInt32 index);
    // The old item's path as the writer's notices give it ("d/" for a folder); empty when unknown.
    std::string oldPath(plugin::UInt32 index) const;

    const std::vector<UpdateItem>& m_items;
    PasswordState& m_password;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_warnings;
    plugin::UInt64 m_filesRead = 0;
    UpdateCallbackOptions m_options;
    std::vector<bool> m_opened;
};

}  // namespace brambole::engine
