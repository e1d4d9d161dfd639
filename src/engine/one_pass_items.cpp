/*
 * Visits each item of an archive in one extraction pass. The visitor is called with every index
 * for which the handler asks for a stream, and no stream is handed back, so nothing is written.
 * After the first failing status or exception from the visitor, no further visits happen. An
 * exception is carried across the handler and rethrown once Extract returns.
 */
#include "engine/one_pass_items.h"

#include "engine/open_callback.h"

#include <exception>

namespace brambole::engine {

using namespace brambole::plugin;

namespace {

class VisitingCallback final : public ComObject<IArchiveExtractCallback> {
public:
    explicit VisitingCallback(const std::function<HRESULT(UInt32)>& visit) : m_visit(visit) {}

    HRESULT SetTotal(UInt64) override { return CheckBreak2(); }
    HRESULT SetCompleted(const UInt64*) override { return CheckBreak2(); }
    HRESULT GetStream(UInt32 index, ISequentialOutStream** out, Int32) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Once a visit has failed, each later request returns that same status without visiting
        // again.
        if (m_status != S_OK)
            return m_status;
        try {
            m_status = m_visit(index);
        } catch (...) {
            m_error = std::current_exception();
            m_status = E_FAIL;
        }
        return m_status;
    }
    HRESULT PrepareOperation(Int32) override { return CheckBreak2(); }
    HRESULT SetOperationResult(Int32) override { return CheckBreak2(); }

    HRESULT status() const { return m_status; }
    std::exception_ptr error() const { return m_error; }

private:
    // The visitor is held by reference, so it must stay alive for as long as the callback can be
    // called.
    const std::function<HRESULT(UInt32)>& m_visit;
    HRESULT m_status = S_OK;
    std::exception_ptr m_error;
};

}  // namespace

HRESULT forEachItemInOnePass(IInArchive* archive, const std::function<HRESULT(UInt32)>& visit)
{
    ComPtr<VisitingCallback> callback = makeComObject<VisitingCallback>(visit);
    const HRESULT status = archive->Extract(nullptr, kUnknownItemCount, 1, callback.get());
    if (callback->error())
        std::rethrow_exception(callback->error());
    // The visitor's failure takes precedence over the status Extract returned.
    return callback->status() != S_OK ? callback->status() : status;
}

}  // namespace brambole::engine
