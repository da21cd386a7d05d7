/*
 * Writes and removes the host program's registration: its AppID, its class with ProgIds and
 * local-server path, its type library, and during registration a browser-emulation value. Each
 * step uses the module path the program was started from. Both directions stop at the first
 * failing step and leave the entries already written or removed as they are. Registration order is
 * AppID, emulation, class, type library; unregistration removes the class, then the type library,
 * then the AppID, and leaves any emulation value in place.
 */
#include "browserhost/HostRegistration.h"

#include "browserhost/IBrowserHost.h"
#include "platform/com/Registration.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>

namespace BrowserHost {

using namespace Platform::Com;

namespace {

const QString kModuleName = QStringLiteral("VTRSocialPrivacyQuery");

AppIdRegistration appIdEntries()
{
    // The AppID is named by the module name, with the executable file name formed from the same
    // name plus ".EXE".
    return { APPID_BrowserHost, kModuleName, kModuleName + QStringLiteral(".EXE") };
}

ClassRegistration classEntries(const QString& modulePath)
{
    ClassRegistration reg;
    reg.clsid = CLSID_BrowserHost;
    reg.description = QStringLiteral("BrowserHost Class");
    reg.versionIndependentProgId = kModuleName + QStringLiteral(".BrowserHost");
    // The version-dependent ProgId is the independent one plus ".1", e.g.
    // "<module>.BrowserHost.1".
    reg.progId = reg.versionIndependentProgId + QStringLiteral(".1");
    reg.server = ServerKind::Local;
    reg.modulePath = modulePath;
    reg.threadingModel = QStringLiteral("Apartment");
    reg.appId = APPID_BrowserHost;
    reg.typeLib = LIBID_BrowserHostLib;
    reg.programmable = true;
    return reg;
}

TypeLibRegistration typeLibEntries(const QString& modulePath)
{
    TypeLibRegistration reg;
    reg.libId = LIBID_BrowserHostLib;
    reg.majorVersion = 1;
    reg.minorVersion = 0;
    reg.lcid = 0x409;
    reg.helpText = QStringLiteral("VTRSocialPrivacyQuery 1.0 Type Library");
    reg.path = modulePath;
    reg.interfaces = { { IID_IBrowserHost, QStringLiteral("IBrowserHost") } };
    return reg;
}

} // namespace

void RegisterBrowserEmulation(const QString& modulePath)
{
    Platform::CRegKey ie;
    if (ie.Open(
            Platform::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer"), Platform::KEY_READ)
        != Platform::ERROR_SUCCESS)
        return;
    QString version;
    // svcVersion is read first, and Version only when svcVersion cannot be read.
    if (ie.QueryStringValue(QStringLiteral("svcVersion"), &version, 128) != Platform::ERROR_SUCCESS
        && ie.QueryStringValue(QStringLiteral("Version"), &version, 128) != Platform::ERROR_SUCCESS)
        return;
    // The major version is the text before the first dot: "11.0.9600" gives 11, so 11000 is
    // written. "9.0" stops here, and so does a version with no dot, since empty text does not
    // parse.
    const qsizetype dot = version.indexOf(QLatin1Char('.'));
    const QString majorText = dot < 0 ? QString() : version.left(dot);
    bool ok = false;
    const int major = majorText.toInt(&ok);
    if (!ok || major <= 9)
        return;
    Platform::CRegKey emulation;
    // Opening needs the key to exist already; when it is missing, registration goes on without the
    // value.
    if (emulation.Open(Platform::HKEY_LOCAL_MACHINE,
            QStringLiteral("SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                           "FEATURE_BROWSER_EMULATION"),
            Platform::KEY_ALL_ACCESS)
        != Platform::ERROR_SUCCESS)
        return;
    // The value is named by the file name alone, so a program at /any/dir/host.exe is written as
    // "host.exe".
    emulation.SetDWORDValue(QFileInfo(modulePath).fileName(), Platform::DWORD(major) * 1000);
}

HRESULT RegisterHost(const QString& modulePath)
{
    // The emulation step runs between the AppID and the class entries, and its outcome never
    // affects the returned status.
    HRESULT hr = RegisterAppId(appIdEntries());
    if (FAILED(hr))
        return hr;
    RegisterBrowserEmulation(modulePath);
    hr = RegisterClassEntries(classEntries(modulePath));
    if (FAILED(hr))
        return hr;
    return RegisterTypeLibEntries(typeLibEntries(modulePath));
}

HRESULT UnregisterHost(const QString& modulePath)
{
    HRESULT hr = UnregisterClassEntries(classEntries(modulePath));
    if (FAILED(hr))
        return hr;
    hr = UnregisterTypeLibEntries(typeLibEntries(modulePath));
    if (FAILED(hr))
        return hr;
    return UnregisterAppId(appIdEntries());
}

} // namespace BrowserHost
