#pragma once

// Reference-counted interfaces in the manner of COM's IUnknown, a smart pointer that holds
// one reference, and a base that gives a class its reference count.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <atomic>
#include <utility>

namespace Platform::Com {

inline const IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects die through Release, never through delete on an interface pointer.
    ~IUnknown() = default;
};

// Holds one reference; copies add one, destruction releases it.
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) { }
    // Takes a new reference to p (as CComPtr does).
    ComPtr(T* p)
        : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other)
        : ComPtr(other.m_p)
    {
    }
    ComPtr(ComPtr&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr))
    {
    }
    template <class U>
    ComPtr(const ComPtr<U>& other)
        : ComPtr(static_cast<T*>(other.Get()))
    {
    }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t)
    {
        Reset();
        return *this;
    }

    // Adopts a reference the caller already owns (no AddRef).
    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.m_p = p;
        return result;
    }

    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held and hands out the slot.
    T** Receive()
    {
        Reset();
        return &m_p;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // Asks the object for another interface.
    template <class U> HRESULT QueryInterface(REFIID iid, ComPtr<U>* out) const
    {
        if (!out)
            return E_POINTER;
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(iid, out->ReceiveVoid());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};

// Gives a class its reference count: derive, list the interfaces in QueryInterface and
// forward AddRef/Release here. The object deletes itself on the last Release.
class CRefCounted {
public:
    virtual ~CRefCounted() = default;
    ULONG AddRefImpl() { return ++m_refs; }
    ULONG ReleaseImpl()
    {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<ULONG> m_refs { 0 };
};

#define LUMIVEIL_COM_REFCOUNT                                                                                          \
    ::Platform::Com::ULONG AddRef() override                                                                           \
    {                                                                                                                  \
        return AddRefImpl();                                                                                           \
    }                                                                                                                  \
    ::Platform::Com::ULONG Release() override                                                                          \
    {                                                                                                                  \
        return ReleaseImpl();                                                                                          \
    }

} // namespace Platform::Com
