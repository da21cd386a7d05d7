// The entry points of Lumiveil.so, the agent's in-process COM server library, exported by name.

#include "agent/app/AgentModule.h"
#include "agent/app/RegisteredMessages.h"
#include "agent/app/ServiceQueries.h"

#include "agent/desktop/DesktopShell.h"

#include "platform/paths/Paths.h"

#define LUMIVEIL_EXPORT extern "C" __attribute__((visibility("default")))

using Platform::Com::HRESULT;

namespace {

// The library's load: the system's registered messages get their numbers in this process.
[[maybe_unused]] const bool g_messagesRegistered = [] {
    App::Messages::RegisterAll();
    return true;
}();

QString ThisLibrary()
{
    static const int anchor = 0;
    return Platform::ModulePathOf(&anchor);
}

} // namespace

LUMIVEIL_EXPORT HRESULT DllCanUnloadNow()
{
    return CFacebookModule::CanUnloadNow();
}

LUMIVEIL_EXPORT HRESULT DllGetClassObject(Platform::Com::REFCLSID clsid, Platform::Com::REFIID iid, void** object)
{
    // A desktop program that loads the library gets the agent's windows with the object.
    return Desktop::GetClassObject(clsid, iid, object);
}

LUMIVEIL_EXPORT HRESULT DllRegisterServer()
{
    App::InstallLocalDatabaseReset();
    return CFacebookModule::RegisterServer(ThisLibrary());
}

LUMIVEIL_EXPORT HRESULT DllUnregisterServer()
{
    return CFacebookModule::UnregisterServer(ThisLibrary());
}
