// ArchiveLink::openStandardInput: an archive that arrives on standard input ("-si").

#include "engine/open_chain.h"
#include "engine/open_problems.h"

#include "engine/plugin/property_ids.h"
#include "engine/plugin/variant.h"

#include <optional>

namespace brambole::engine {

namespace {

std::optional<UInt64> numberOf(IInArchive* archive, PROPID id)
{
    PropVariant value;
    if (archive->GetArchiveProperty(id, value.put()) != S_OK)
        return std::nullopt;
    return value.unsignedValue();
}

}  // namespace

HRESULT ArchiveLink::openStandardInput(const OpenOptions& options)
{
    close();
    m_fileName.clear();
    // A stream that cannot be read twice cannot be tried by one handler after another: the type
    // is the user's to give.
    // One level only: a stream read once has no inner archive to hand out.
    const int type = options.types.size() == 1 ? options.types[0] : -1;
    if (type < 0)
        return E_NOTIMPL;
    ComPtr<IInArchive> archive;
    HRESULT status = options.registry->createInArchive(type, archive);
    if (status != S_OK || !archive)
        return status != S_OK ? status : E_FAIL;
    const ComPtr<IArchiveOpenSeq> sequential = archive.query<IArchiveOpenSeq>();
    if (!sequential)
        return E_NOTIMPL;
    status = applyHandlerProperties(archive.get(), options.properties);
    if (status != S_OK)
        return status;
    m_standardInput = makeComObject<StdInStream>();
    status = sequential->OpenSeq(m_standardInput.get());
    if (status != S_OK) {
        archive->Close();
        return status;
    }
    ArchiveLevel level;
    level.archive = std::move(archive);
    level.formatIndex = type;
    level.formatName = options.registry->formats()[static_cast<size_t>(type)].name;
    readOpenProblems(level, std::nullopt);
    m_levels.push_back(std::move(level));
    return S_OK;
}

uint64_t ArchiveLink::standardInputSize() const
{
    if (!m_standardInput || m_levels.empty())
        return 0;
    return numberOf(m_levels.front().archive.get(), kpidPhySize).value_or(m_standardInput->bytesRead());
}

}  // namespace brambole::engine
