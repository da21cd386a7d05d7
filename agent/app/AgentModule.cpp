/*
 * Implements the in-process COM module over the Platform::Com helpers. GetClassObject hands out
 * the one class factory for the agent's class id, and CanUnloadNow reads the module lock count.
 * RegisterServer and UnregisterServer build three registration descriptions (AppID, class, type
 * library) from the fixed identities and write or remove them under the system locale, each
 * stopping at the first failure. An optional database-reset callback, stored under a mutex, runs
 * only after all three registrations succeeded.
 */
#include "agent/app/AgentModule.h"

#include "agent/app/AgentIds.h"
#include "agent/app/AppInterfaces.h"
#include "agent/app/SocialPrivacyApp.h"

#include "platform/com/Registration.h"

#include <QLocale>

#include <mutex>

using namespace Platform::Com;

namespace {

// Guards g_resetDatabase, which SetLocalDatabaseReset writes and RegisterServer reads, possibly on
// different threads.
std::mutex g_resetMutex;
std::function<HRESULT()> g_resetDatabase;

// The same description serves registration and removal, so UnregisterServer removes exactly the
// keys RegisterServer wrote for that modulePath.
ClassRegistration ClassEntries(const QString& modulePath)
{
    ClassRegistration reg;
    reg.clsid = App::CLSID_SocialPrivacyApp;
    reg.description = App::ClassDescription();
    reg.progId = App::ProgId();
    reg.versionIndependentProgId = App::VersionIndependentProgId();
    reg.server = ServerKind::InProc;
    reg.modulePath = modulePath;
    // "Apartment" makes COM call the object on the apartment that created it, matching the agent's
    // rule that everything lives on the creating thread.
    reg.threadingModel = QStringLiteral("Apartment");
    reg.appId = App::APPID_VTRSocialPrivacy;
    reg.typeLib = App::LIBID_VTRSocialPrivacyLib;
    reg.programmable = true;
    return reg;
}

AppIdRegistration AppIdEntries()
{
    AppIdRegistration reg;
    reg.appId = App::APPID_VTRSocialPrivacy;
    reg.description = QStringLiteral("VTRSocialPrivacy");
    reg.exeName = QStringLiteral("VTRSocialPrivacy.DLL");
    return reg;
}

TypeLibRegistration TypeLibEntries(const QString& modulePath)
{
    TypeLibRegistration reg;
    reg.libId = App::LIBID_VTRSocialPrivacyLib;
    reg.majorVersion = App::kTypeLibMajor;
    reg.minorVersion = App::kTypeLibMinor;
    reg.lcid = App::kTypeLibLcid;
    reg.helpText = QStringLiteral("VTRSocialPrivacy 1.0 Type Library");
    reg.path = modulePath;
    // Both the dual interface and the event interface are listed, so one type-library registration
    // covers the marshalling of both.
    reg.interfaces = { { App::IID_IVTRSocialPrivacyApp, QStringLiteral("IVTRSocialPrivacyApp") },
        { App::DIID__IVTRSocialPrivacyAppEvents, QStringLiteral("_IVTRSocialPrivacyAppEvents") } };
    return reg;
}

// Registration texts are written in the system's locale, whatever the user interface chose.
class CSystemLocaleScope {
public:
    // Saves the current default locale and restores it in the destructor, so every early return
    // below also restores it.
    CSystemLocaleScope()
        : m_saved(QLocale())
    {
        QLocale::setDefault(QLocale::system());
    }
    ~CSystemLocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

} // namespace

HRESULT CFacebookModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // The out pointer is cleared before any other check, so each failure past this point leaves
    // the caller holding null.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (clsid != App::CLSID_SocialPrivacyApp)
        return CLASS_E_CLASSNOTAVAILABLE;
    return App::SocialPrivacyAppFactory()->QueryInterface(iid, object);
}

HRESULT CFacebookModule::CanUnloadNow()
{
    return Module::LockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT CFacebookModule::RegisterServer(const QString& modulePath)
{
    CSystemLocaleScope locale;
    HRESULT hr = RegisterAppId(AppIdEntries());
    if (FAILED(hr))
        return hr;
    hr = RegisterClassEntries(ClassEntries(modulePath));
    if (FAILED(hr))
        return hr;
    // The type library and the interface's marshalling entries are one registration here:
    // the dual interface is marshalled from its type library.
    hr = RegisterTypeLibEntries(TypeLibEntries(modulePath));
    if (FAILED(hr))
        return hr;
    // The callback is copied under the lock and then called outside it, so slow reset work does
    // not hold the mutex and a callback that calls SetLocalDatabaseReset cannot deadlock.
    std::function<HRESULT()> reset;
    {
        std::lock_guard lock(g_resetMutex);
        reset = g_resetDatabase;
    }
    return reset ? reset() : S_OK;
}

HRESULT CFacebookModule::UnregisterServer(const QString& modulePath)
{
    CSystemLocaleScope locale;
    // Removal runs in the reverse order of registration; a failure stops the sequence and leaves
    // the later entries in place.
    HRESULT hr = UnregisterClassEntries(ClassEntries(modulePath));
    if (FAILED(hr))
        return hr;
    hr = UnregisterTypeLibEntries(TypeLibEntries(modulePath));
    if (FAILED(hr))
        return hr;
    return UnregisterAppId(AppIdEntries());
}

void CFacebookModule::SetLocalDatabaseReset(std::function<HRESULT()> reset)
{
    std::lock_guard lock(g_resetMutex);
    g_resetDatabase = std::move(reset);
}
