/*
 * Resolves class ids to objects. A process-wide table of factories registered under cookies is
 * consulted first; otherwise the registration lookup chooses either an in-process library, opened
 * once and asked through its exported entry, or a local server reached through
 * CreateRemoteInstance. A second table maps interface ids to proxy factories. Each table is a
 * function-local static guarded by its own mutex.
 */
#include "platform/com/Activation.h"

#include "platform/com/Peer.h"
#include "platform/com/Registration.h"
#include "platform/com/RemoteClient.h"

#include <QFile>

#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unordered_map>

namespace Platform::Com {

namespace {

struct ClassObjectTable {
    std::mutex mutex;
    // Cookies start at 1 and only increase, so a revoked cookie is not handed out again.
    DWORD nextCookie = 1;
    // Ordered by cookie, so when one clsid has several registrations the lookup returns the
    // earliest one still registered.
    std::map<DWORD, std::pair<CLSID, ComPtr<IClassFactory>>> entries;
};
ClassObjectTable& classObjects()
{
    static ClassObjectTable table;
    return table;
}

struct ProxyTable {
    std::mutex mutex;
    std::unordered_map<IID, ProxyFactory> factories;
};
ProxyTable& proxies()
{
    static ProxyTable table;
    return table;
}

// In-process servers stay loaded for the life of the process, as COM keeps a library until
// CoFreeUnusedLibraries decides otherwise; objects of it may outlive any one creation.
HRESULT inprocClassObject(const QString& path, REFCLSID clsid, REFIID iid, void** object)
{
    static std::mutex mutex;
    static std::map<QString, void*> loaded;
    // The lock covers only the table of handles; symbol lookup and the entry call run outside it.
    void* handle = nullptr;
    {
        std::lock_guard lock(mutex);
        auto it = loaded.find(path);
        if (it != loaded.end()) {
            handle = it->second;
        } else {
            // RTLD_NOW resolves every symbol at load time, so a library with missing symbols fails
            // here with CO_E_DLLNOTFOUND rather than later; the handle stays in the map and is
            // never closed.
            handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle)
                return CO_E_DLLNOTFOUND;
            loaded[path] = handle;
        }
    }
    auto entry = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, kDllGetClassObjectName));
    if (!entry)
        return CO_E_ERRORINDLL;
    return entry(clsid, iid, object);
}

} // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, DWORD* cookie)
{
    if (!factory || !cookie)
        return E_POINTER;
    auto& table = classObjects();
    std::lock_guard lock(table.mutex);
    *cookie = table.nextCookie++;
    table.entries[*cookie] = { clsid, ComPtr<IClassFactory>(factory) };
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    auto& table = classObjects();
    // Declared before the lock, so it is destroyed after the lock is released, and the factory's
    // final Release runs outside the mutex.
    ComPtr<IClassFactory> revoked;
    std::lock_guard lock(table.mutex);
    auto it = table.entries.find(cookie);
    if (it == table.entries.end())
        return E_INVALIDARG;
    revoked = std::move(it->second.second);
    table.entries.erase(it);
    return S_OK;
}

ComPtr<IClassFactory> RegisteredClassObject(REFCLSID clsid)
{
    auto& table = classObjects();
    std::lock_guard lock(table.mutex);
    for (const auto& [cookie, entry] : table.entries) {
        if (entry.first == clsid)
            return entry.second;
    }
    return {};
}

void RegisterInterfaceProxy(REFIID iid, ProxyFactory make)
{
    auto& table = proxies();
    std::lock_guard lock(table.mutex);
    // A second registration for the same iid replaces the first.
    table.factories[iid] = std::move(make);
}

ProxyFactory FindInterfaceProxy(REFIID iid)
{
    auto& table = proxies();
    std::lock_guard lock(table.mutex);
    auto it = table.factories.find(iid);
    // Returns a copy, so the caller runs the factory without holding the lock; an empty function
    // means no proxy.
    return it == table.factories.end() ? ProxyFactory() : it->second;
}

QString ComSocketFolder(QString* error)
{
    const QString runtime = RuntimeFolder(error);
    // RuntimeFolder is expected to have filled *error when it returns an empty string.
    if (runtime.isEmpty())
        return QString();
    const QString folder = runtime + QStringLiteral("/lumiveil-com");
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return folder;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A factory registered in this process wins whatever the context flags ask for.
    if (ComPtr<IClassFactory> local = RegisteredClassObject(clsid))
        return local->QueryInterface(iid, object);
    ClassLookup lookup;
    const HRESULT hr = LookupClass(clsid, &lookup);
    if (FAILED(hr))
        return hr;
    // Only in-process classes hand out their factory; a local server yields
    // CLASS_E_CLASSNOTAVAILABLE even when its context bit is set.
    if (lookup.server != ServerKind::InProc || !(context & CLSCTX_INPROC_SERVER))
        return CLASS_E_CLASSNOTAVAILABLE; // a local server's factory never leaves its process
    return inprocClassObject(lookup.command.trimmed(), clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (ComPtr<IClassFactory> local = RegisteredClassObject(clsid))
        return local->CreateInstance(outer, iid, object);
    ClassLookup lookup;
    HRESULT hr = LookupClass(clsid, &lookup);
    if (FAILED(hr))
        return hr;
    // Example: an in-process class asked with CLSCTX_LOCAL_SERVER alone returns
    // REGDB_E_CLASSNOTREG without loading anything.
    if (lookup.server == ServerKind::InProc) {
        if (!(context & CLSCTX_INPROC_SERVER))
            return REGDB_E_CLASSNOTREG;
        ComPtr<IClassFactory> factory;
        hr = inprocClassObject(lookup.command.trimmed(), clsid, IID_IClassFactory, factory.ReceiveVoid());
        if (FAILED(hr))
            return hr;
        if (!factory)
            return E_UNEXPECTED;
        return factory->CreateInstance(outer, iid, object);
    }
    if (!(context & CLSCTX_LOCAL_SERVER))
        return REGDB_E_CLASSNOTREG;
    // Aggregation cannot cross a process boundary, so an outer object is refused before any server
    // is started.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    return CreateRemoteInstance(clsid, ServerExecutablePath(lookup.command), iid, object);
}

} // namespace Platform::Com
