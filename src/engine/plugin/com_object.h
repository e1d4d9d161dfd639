#pragma once

// Base for our own objects handed to the plug-in (callbacks, streams). The plug-in calls them from
// its worker threads, so the reference count is atomic, and QueryInterface declines every id it
// does not serve: the plug-in asks odd objects for odd interfaces (the tar writer asks the output
// stream for IArchiveUpdateCallbackFile).
//
// Usage: class MyStream final : public ComObject<IInStream, IStreamGetSize> { ... };
// Create with makeComObject<MyStream>(...), which returns the first reference.

#include "engine/plugin/com_ptr.h"

#include <atomic>

namespace brambole::plugin {

namespace detail {

template <class I>
concept HasBaseInterface = requires { typename I::BaseInterface; };

// True when iid names I or one of the interfaces it extends (IUnknown excepted).
template <class I>
constexpr bool servesIid(const GUID& iid)
{
    if (iid == I::iid)
        return true;
    if constexpr (HasBaseInterface<I>)
        return servesIid<typename I::BaseInterface>(iid);
    return false;
}

}  // namespace detail

template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (iid == IUnknown::iid) {
            *out = static_cast<First*>(this);
        } else if (!findInterface<First, Rest...>(iid, out)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    UInt32 AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }

    UInt32 Release() override
    {
        const UInt32 left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

private:
    template <class I, class... More>
    bool findInterface(const GUID& iid, void** out)
    {
        if (detail::servesIid<I>(iid)) {
            *out = static_cast<I*>(this);
            return true;
        }
        if constexpr (sizeof...(More) > 0)
            return findInterface<More...>(iid, out);
        return false;
    }

    std::atomic<UInt32> m_refs{0};
};

// Creates a ComObject-derived T and returns the owning pointer (reference count 1).
template <class T, class... Args>
ComPtr<T> makeComObject(Args&&... args)
{
    return ComPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace brambole::plugin
