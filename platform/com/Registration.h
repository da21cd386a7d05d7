#pragma once

// Registration of classes, application ids and type libraries under the classes root,
// written key for key as the servers' registry scripts write them, and their removal.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <QList>
#include <QString>

#include <optional>

namespace Platform::Com {

enum class ServerKind { InProc, Local };

// One class: `CLSID\{clsid}` with its server key, and its two ProgIDs.
struct ClassRegistration {
    CLSID clsid;
    QString description;
    QString progId; // versioned, "Name.Class.1"; empty: none
    QString versionIndependentProgId; // "Name.Class"; empty: none
    ServerKind server = ServerKind::InProc;
    QString modulePath; // default value of InprocServer32 / LocalServer32
    QString threadingModel; // empty: no ThreadingModel value
    std::optional<GUID> appId;
    std::optional<GUID> typeLib;
    bool programmable = false;
};

// `AppID\{appid}` = description, and `AppID\<exe name>` with value AppID = {appid}.
struct AppIdRegistration {
    GUID appId;
    QString description;
    QString exeName; // empty: no executable entry
};

struct InterfaceRegistration {
    IID iid;
    QString name;
};

// `TypeLib\{libid}\<major>.<minor>` and the `Interface\{iid}` entries of its dual interfaces.
struct TypeLibRegistration {
    GUID libId;
    int majorVersion = 1;
    int minorVersion = 0;
    unsigned lcid = 0;
    QString helpText;
    QString path;
    QList<InterfaceRegistration> interfaces;
};

// Each returns S_OK or the first failing registry status as an HRESULT. Registration replaces
// an existing `CLSID\{clsid}` key and its `Programmable` key whole (ForceRemove); removal deletes
// what registration wrote but never the `CLSID`, `AppID`, `TypeLib` or `Interface` keys.
HRESULT RegisterClassEntries(const ClassRegistration& reg);
HRESULT UnregisterClassEntries(const ClassRegistration& reg);
HRESULT RegisterAppId(const AppIdRegistration& reg);
HRESULT UnregisterAppId(const AppIdRegistration& reg);
HRESULT RegisterTypeLibEntries(const TypeLibRegistration& reg);
HRESULT UnregisterTypeLibEntries(const TypeLibRegistration& reg);

// What activation needs to know about a registered class.
struct ClassLookup {
    ServerKind server = ServerKind::InProc;
    QString command; // the server key's default value, as written
};
// REGDB_E_CLASSNOTREG when neither server key exists.
HRESULT LookupClass(REFCLSID clsid, ClassLookup* out);

// The executable path of a LocalServer32 command: surrounding spaces and quotes removed, and
// arguments after an unquoted path dropped.
QString ServerExecutablePath(const QString& command);

} // namespace Platform::Com
