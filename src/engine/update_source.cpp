/*
 * Opens an existing archive for an update command and keeps it open as an UpdateSource.
 * openUpdateSource builds an open callback from the command's password and opens the file through
 * ArchiveLink. It refuses an archive nested in another, a volume set, one with error flags, and
 * one with data after its end. It then reads every item's properties once into m_items.
 * OpenedArchive answers item queries from that vector and hands out the innermost handler as its
 * writer; close releases the link.
 */
#include "engine/update_source.h"

#include "engine/console.h"
#include "engine/engine_error.h"
#include "engine/open_chain.h"
#include "engine/open_problems.h"
#include "engine/password_state.h"
#include "engine/text_convert.h"
#include "engine/plugin/property_ids.h"

namespace brambole::engine {

namespace {

class OpenedArchive final : public UpdateSource {
public:
    int formatIndex() const override { return m_link.innermostLevel().formatIndex; }
    UInt32 itemCount() const override { return static_cast<UInt32>(m_items.size()); }
    // index must be below itemCount(), since the vector is indexed directly.
    const ItemProperties& item(UInt32 index) const override { return m_items[index]; }
    ComPtr<IOutArchive> outArchive() const override
    {
        // The query yields an empty pointer when the handler does not implement IOutArchive.
        return ComPtr<IInArchive>(m_link.innermost()).query<IOutArchive>();
    }
    void close() override { m_link.close(); }

    ArchiveLink m_link;
    std::vector<ItemProperties> m_items;
};

}  // namespace

std::unique_ptr<UpdateSource> openUpdateSource(CommandContext& context, const std::string& path)
{
    const CommandOptions& options = context.options;
    auto source = std::make_unique<OpenedArchive>();
    // Opening takes the password only when the switch gives one; the hook is for new archives.
    const bool passwordGiven = options.passwordDefined && !options.password.empty();
    ComPtr<OpenCallback> callback = makeComObject<OpenCallback>(passwordGiven, utf8ToHandlerText(options.password));
    callback->setArchivePath(path);
    OpenOptions openOptions;
    openOptions.registry = &context.registry;
    openOptions.excludedFormats = context.excludedFormats;
    const HRESULT status = source->m_link.open(path, openOptions, *callback);
    // A cancel is reported before anything else, so it never turns into "Can not open" or a
    // recorded password failure.
    if (status == E_ABORT)
        throw SystemError{E_ABORT};
    // An open that returns S_OK but produces no level is treated like a failed open.
    if (status != S_OK || source->m_link.levels().empty()) {
        if (callback->passwordWasAsked())
            recordPasswordFailure();
        // S_OK here means no level was found, and S_FALSE means no format recognised the file;
        // both read as "not an archive" rather than a system error.
        if (status == S_OK || status == S_FALSE)
            throw ErrorText{path + " : Can not open the file as archive"};
        if (const std::string volume = volumeFailureText(); !volume.empty())
            throw ErrorText{volume};
        throw SystemError{status};
    }
    // Nested archives and multi-volume sets cannot be rewritten in place, so either one ends the
    // command.
    if (source->m_link.levels().size() > 1 || source->m_link.isVolumeSet())
        throw ErrorText{path + " : Can not update this archive"};
    const ArchiveLevel& level = source->m_link.innermostLevel();
    if (level.errorFlags != 0)
        throw ErrorText{path + " : " + archiveErrorFlagsText(level.errorFlags)};
    // The writers copy the archive's items and nothing after its end: another archive appended, a
    // signature, the user's data. Such a file is left as it is.
    if (level.tailSize != 0 || (level.warningFlags & kErrorDataAfterEnd))
        throw ErrorText{"There is some data block after the end of the archive"};
    IInArchive* archive = source->m_link.innermost();
    UInt32 count = 0;
    throwIfFailed(archive->GetNumberOfItems(&count));
    source->m_items.reserve(count);
    for (UInt32 i = 0; i < count; ++i)
        source->m_items.push_back(readItemProperties(archive, i));
    return source;
}

}  // namespace brambole::engine
