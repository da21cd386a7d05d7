#pragma once

// Class factories and the module's lock count, in the manner of IClassFactory and ATL's
// module: every live object of a server holds one lock, and a local server ends when the
// count has stayed at zero for its grace time.

#include "platform/com/Unknown.h"

#include <functional>
#include <new>

namespace Platform::Com {

inline const IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Process-wide count of live objects and explicit locks. Listeners are told whenever the
// count reaches zero (the local server starts its idle grace then).
namespace Module {
void Lock();
void Unlock();
long LockCount();
void SetOnLastUnlock(std::function<void()> callback);
} // namespace Module

// Holds one module lock for the lifetime of the object that contains it.
class CModuleLock {
public:
    CModuleLock() { Module::Lock(); }
    ~CModuleLock() { Module::Unlock(); }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;
};

// A factory whose objects are made by a function. Aggregation is refused: no class of this
// system is created aggregated over this platform.
class CClassFactory final : public IClassFactory, public CRefCounted {
public:
    // create makes an object (objects of CRefCounted start with no reference; the pointer
    // takes the first), or null.
    using Creator = std::function<ComPtr<IUnknown>()>;
    explicit CClassFactory(Creator create)
        : m_create(std::move(create))
    {
    }
    LUMIVEIL_COM_REFCOUNT

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        ComPtr<IUnknown> created = m_create ? m_create() : ComPtr<IUnknown>();
        if (!created)
            return E_OUTOFMEMORY;
        return created->QueryInterface(iid, object);
    }

    HRESULT LockServer(bool lock) override
    {
        if (lock)
            Module::Lock();
        else
            Module::Unlock();
        return S_OK;
    }

private:
    Creator m_create;
};

} // namespace Platform::Com
