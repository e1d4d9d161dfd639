#pragma once

// Owning pointer to a plug-in interface: one reference, released on destruction. Plug-in objects
// count references without atomics, so a ComPtr to a plug-in object must stay on one thread at a time.

#include "engine/plugin/plugin_interfaces.h"

#include <utility>

namespace brambole::plugin {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    // Takes a new reference to p.
    explicit ComPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { reset(); }

    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(m_p, other.m_p);
        return *this;
    }

    // Adopts a reference the caller already owns (an out parameter of the plug-in).
    static ComPtr adopt(T* p)
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }

    void reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }

    // For out parameters: releases what is held and returns the slot to fill.
    T** put()
    {
        reset();
        return &m_p;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T* detach() { return std::exchange(m_p, nullptr); }

    // QueryInterface for U; empty when the object does not implement it.
    template <class U>
    ComPtr<U> query() const
    {
        ComPtr<U> result;
        if (m_p && m_p->QueryInterface(U::iid, result.putVoid()) != S_OK)
            result.put();
        return result;
    }

private:
    T* m_p = nullptr;
};

}  // namespace brambole::plugin
