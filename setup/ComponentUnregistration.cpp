#include "setup/ComponentUnregistration.h"

#include "setup/ProductLayout.h"

// The agent's identities only, no code of it: the removal must work without the library.
#include "agent/app/AgentIds.h"
#include "browserhost/HostRegistration.h"
#include "platform/com/Registration.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <dlfcn.h>

namespace Setup {

using namespace Platform::Com;

namespace {

// The service's application id (its registration script's %APPID%).
const GUID kServiceAppId = MakeGuid("{49D06F6A-53D8-44B6-93D0-6A12E1C90343}");

// True when the program ran and reported success. Waits without limit: a component's
// unregistration that hangs holds the removal, as it would hold the system's tool.
bool RunUnregServer(const QString& program)
{
    if (!QFileInfo(program).isFile())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments({ QStringLiteral("/unregserver") });
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForFinished(-1))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The library stays loaded: its static objects may refer to each other until the process
// ends, as they would in the registration tool's process.
bool CallDllUnregisterServer(const QString& library)
{
    if (!QFileInfo(library).isFile())
        return false;
    void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return false;
    using Entry = HRESULT (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "DllUnregisterServer"));
    return entry && SUCCEEDED(entry());
}

} // namespace

void RemoveBrowserHostEntries(const QString& programPath)
{
    BrowserHost::UnregisterHost(programPath);
}

void RemoveServiceEntries()
{
    UnregisterAppId(
        { kServiceAppId, QStringLiteral("VTRSocialPrivacyService"), QStringLiteral("VTRSocialPrivacyService.EXE") });
}

void RemoveAgentEntries(const QString& libraryPath)
{
    ClassRegistration cls;
    cls.clsid = App::CLSID_SocialPrivacyApp;
    cls.progId = App::ProgId();
    cls.versionIndependentProgId = App::VersionIndependentProgId();
    cls.modulePath = libraryPath;
    UnregisterClassEntries(cls);

    TypeLibRegistration lib;
    lib.libId = App::LIBID_VTRSocialPrivacyLib;
    lib.majorVersion = App::kTypeLibMajor;
    lib.minorVersion = App::kTypeLibMinor;
    lib.lcid = App::kTypeLibLcid;
    lib.path = libraryPath;
    lib.interfaces = { { App::IID_IVTRSocialPrivacyApp, QStringLiteral("IVTRSocialPrivacyApp") },
        { App::DIID__IVTRSocialPrivacyAppEvents, QStringLiteral("_IVTRSocialPrivacyAppEvents") } };
    UnregisterTypeLibEntries(lib);

    UnregisterAppId(
        { App::APPID_VTRSocialPrivacy, QStringLiteral("VTRSocialPrivacy"), QStringLiteral("VTRSocialPrivacy.DLL") });
}

UnregistrationReport UnregisterComponents(const QString& installFolder)
{
    const QDir folder(installFolder);
    UnregistrationReport report;

    const QString host = folder.filePath(BrowserHostProgramName());
    if (RunUnregServer(host))
        report.browserHost = UnregisteredBy::Component;
    else
        RemoveBrowserHostEntries(host);

    if (RunUnregServer(folder.filePath(ServiceProgramName())))
        report.service = UnregisteredBy::Component;
    else
        RemoveServiceEntries();

    const QString agent = folder.filePath(AgentLibraryName());
    if (CallDllUnregisterServer(agent))
        report.agent = UnregisteredBy::Component;
    else
        RemoveAgentEntries(agent);
    return report;
}

} // namespace Setup
