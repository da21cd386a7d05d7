#pragma once

// Creating objects by class id, in the manner of CoCreateInstance: a class registered in this
// process (CoRegisterClassObject) first; else the registered server: an in-process server is a
// shared library asked through its exported DllGetClassObject, a local server is its program,
// started on demand and reached over a private Unix-domain socket.

#include "platform/com/ClassFactory.h"
#include "platform/com/Dispatch.h"

#include <functional>

namespace Platform::Com {

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = 0x17;
inline constexpr DWORD CLSCTX_SERVER = 0x15;

// The export an in-process server library provides.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
inline constexpr const char* kDllGetClassObjectName = "DllGetClassObject";

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, REFIID iid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

template <class T> HRESULT CoCreateInstance(REFCLSID clsid, DWORD context, REFIID iid, ComPtr<T>* out)
{
    if (!out)
        return E_POINTER;
    return CoCreateInstance(clsid, nullptr, context, iid, out->ReceiveVoid());
}

// Classes served by this process, as CoRegisterClassObject with REGCLS_MULTIPLEUSE: one
// factory serves every creation while it is registered.
HRESULT CoRegisterClassObject(REFCLSID clsid, IClassFactory* factory, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
// The factory registered for clsid in this process, if any.
ComPtr<IClassFactory> RegisteredClassObject(REFCLSID clsid);

// Typed proxies for dual interfaces: when a client asks a remote object for iid, the object is
// asked across the socket and, when it agrees, make wraps the remote dispatch into the typed
// interface (returning an object with one reference, or null).
using ProxyFactory = std::function<IUnknown*(ComPtr<IDispatch> remote)>;
void RegisterInterfaceProxy(REFIID iid, ProxyFactory make);
ProxyFactory FindInterfaceProxy(REFIID iid);

// The private folder of this user's local-server sockets.
QString ComSocketFolder(QString* error = nullptr);
// How long a client waits for a started server to listen.
inline constexpr int kServerStartTimeoutMs = 20000;

} // namespace Platform::Com
