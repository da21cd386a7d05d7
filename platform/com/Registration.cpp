/*
 * Writes and deletes the classes-root keys that describe classes, application ids and type
 * libraries, and reads a class's server command back for activation. Each register or unregister
 * function runs its steps through one CScript. CScript records the first failing registry status
 * and turns every later step into a no-op, so a function returns S_OK or that first failure, and
 * the steps after it are left undone. LookupClass and ServerExecutablePath work the other way:
 * they find the server key a registration wrote and take the program path out of its command.
 */
#include "platform/com/Registration.h"

#include "platform/registry/Registry.h"

#include <QFileInfo>

namespace Platform::Com {

using Platform::CRegKey;
using Platform::ERROR_FILE_NOT_FOUND;
using Platform::ERROR_SUCCESS;
using Platform::HKEY_CLASSES_ROOT;
using Platform::LSTATUS;

namespace {

// Accumulates the first failure so that a script's steps read as a list.
class CScript {
public:
    HRESULT result() const { return m_hr; }

    // Creates (or opens) the key and sets its default value when given.
    bool key(CRegKey* key, Platform::HKEY parent, const QString& path, const QString* defaultValue = nullptr)
    {
        // Once a step has failed, every later step returns false without touching the registry, so
        // a script can chain its steps without checking each one.
        if (FAILED(m_hr))
            return false;
        // A failed Create records its status and leaves the default value unwritten;
        // SetStringValue with an empty name writes the key's default value.
        if (!check(key->Create(parent, path)))
            return false;
        if (defaultValue)
            return check(key->SetStringValue(QString(), *defaultValue));
        return true;
    }
    bool value(CRegKey& key, const QString& name, const QString& data)
    {
        if (FAILED(m_hr))
            return false;
        return check(key.SetStringValue(name, data));
    }
    // ForceRemove: the key is deleted with its content before it is written again.
    bool forceRemove(Platform::HKEY parent, const QString& path)
    {
        if (FAILED(m_hr))
            return false;
        const LSTATUS status = Platform::RegDeleteTree(parent, path);
        // A tree that was never there counts as removed: ERROR_FILE_NOT_FOUND returns true without
        // recording a failure, so a first registration does not fail on its own cleanup.
        return status == ERROR_FILE_NOT_FOUND || check(status);
    }
    // Removal: a key that is already gone is not an error.
    bool remove(Platform::HKEY parent, const QString& path)
    {
        if (FAILED(m_hr))
            return false;
        const LSTATUS status = Platform::RegDeleteTree(parent, path);
        // Because a missing key is not a failure, unregistering twice returns S_OK.
        return status == ERROR_FILE_NOT_FOUND || check(status);
    }

private:
    bool check(LSTATUS status)
    {
        // m_hr keeps the first failure only, since every public step checks FAILED(m_hr) before it
        // can reach here.
        if (status != ERROR_SUCCESS) {
            m_hr = HResultFromWin32(status);
            return false;
        }
        return true;
    }
    HRESULT m_hr = S_OK;
};

QString serverKeyName(ServerKind kind)
{
    return kind == ServerKind::Local ? QStringLiteral("LocalServer32") : QStringLiteral("InprocServer32");
}

QString versionKey(const TypeLibRegistration& reg)
{
    // Versions are written in hexadecimal: major 10, minor 0 gives TypeLib\{libid}\a.0.
    // Registration and removal both build the key here, so they agree on its name.
    return QStringLiteral("TypeLib\\%1\\%2.%3")
        .arg(StringFromGUID(reg.libId))
        .arg(reg.majorVersion, 0, 16)
        .arg(reg.minorVersion, 0, 16);
}

// The marshaller of OLE automation interfaces, the proxy/stub class of every dual interface.
const QString kAutomationProxyStub = QStringLiteral("{00020424-0000-0000-C000-000000000046}");

} // namespace

HRESULT RegisterClassEntries(const ClassRegistration& reg)
{
    CScript s;
    const QString clsid = StringFromGUID(reg.clsid);
    if (!reg.progId.isEmpty()) {
        CRegKey key, sub;
        s.key(&key, HKEY_CLASSES_ROOT, reg.progId, &reg.description);
        s.key(&sub, key, QStringLiteral("CLSID"), &clsid);
    }
    if (!reg.versionIndependentProgId.isEmpty()) {
        CRegKey key, sub, curVer;
        s.key(&key, HKEY_CLASSES_ROOT, reg.versionIndependentProgId, &reg.description);
        s.key(&sub, key, QStringLiteral("CLSID"), &clsid);
        // CurVer links the version-independent ProgID to the versioned one, so it is written only
        // when both are given.
        if (!reg.progId.isEmpty())
            s.key(&curVer, key, QStringLiteral("CurVer"), &reg.progId);
    }

    const QString classPath = QStringLiteral("CLSID\\") + clsid;
    // The class key is deleted whole before it is written, so subkeys from an earlier
    // registration, such as a server key of the other kind, do not survive.
    s.forceRemove(HKEY_CLASSES_ROOT, classPath);
    CRegKey cls;
    s.key(&cls, HKEY_CLASSES_ROOT, classPath, &reg.description);
    if (!reg.progId.isEmpty()) {
        CRegKey k;
        s.key(&k, cls, QStringLiteral("ProgID"), &reg.progId);
    }
    if (!reg.versionIndependentProgId.isEmpty()) {
        CRegKey k;
        s.key(&k, cls, QStringLiteral("VersionIndependentProgID"), &reg.versionIndependentProgId);
    }
    if (reg.programmable) {
        CRegKey k;
        // Programmable is an empty key with no default value; it is deleted first under the
        // ForceRemove rule, and recreated only when that deletion did not fail.
        if (s.forceRemove(cls, QStringLiteral("Programmable")))
            s.key(&k, cls, QStringLiteral("Programmable"));
    }
    {
        CRegKey server;
        // ThreadingModel is a value on the server key, so it is set only when that key was
        // created. The server key's default value is the module path that LookupClass reads back.
        if (s.key(&server, cls, serverKeyName(reg.server), &reg.modulePath) && !reg.threadingModel.isEmpty())
            s.value(server, QStringLiteral("ThreadingModel"), reg.threadingModel);
    }
    // AppID is a named value on the class key, while TypeLib below is a subkey whose default value
    // is the library id.
    if (reg.appId)
        s.value(cls, QStringLiteral("AppID"), StringFromGUID(*reg.appId));
    if (reg.typeLib) {
        CRegKey k;
        const QString libId = StringFromGUID(*reg.typeLib);
        s.key(&k, cls, QStringLiteral("TypeLib"), &libId);
    }
    return s.result();
}

HRESULT UnregisterClassEntries(const ClassRegistration& reg)
{
    CScript s;
    if (!reg.progId.isEmpty())
        s.remove(HKEY_CLASSES_ROOT, reg.progId);
    if (!reg.versionIndependentProgId.isEmpty())
        s.remove(HKEY_CLASSES_ROOT, reg.versionIndependentProgId);
    // The ProgIDs go before the class key; a missing key at any of the three paths is not a
    // failure.
    s.remove(HKEY_CLASSES_ROOT, QStringLiteral("CLSID\\") + StringFromGUID(reg.clsid));
    return s.result();
}

HRESULT RegisterAppId(const AppIdRegistration& reg)
{
    CScript s;
    const QString appId = StringFromGUID(reg.appId);
    CRegKey key;
    s.key(&key, HKEY_CLASSES_ROOT, QStringLiteral("AppID\\") + appId, &reg.description);
    if (!reg.exeName.isEmpty()) {
        CRegKey exe;
        // The executable entry has no default value; its AppID value maps the program name back to
        // the application id.
        if (s.key(&exe, HKEY_CLASSES_ROOT, QStringLiteral("AppID\\") + reg.exeName))
            s.value(exe, QStringLiteral("AppID"), appId);
    }
    return s.result();
}

HRESULT UnregisterAppId(const AppIdRegistration& reg)
{
    CScript s;
    s.remove(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\") + StringFromGUID(reg.appId));
    if (!reg.exeName.isEmpty())
        s.remove(HKEY_CLASSES_ROOT, QStringLiteral("AppID\\") + reg.exeName);
    return s.result();
}

HRESULT RegisterTypeLibEntries(const TypeLibRegistration& reg)
{
    CScript s;
    CRegKey version, flags, lcid, platform, helpDir;
    const QString zero = QStringLiteral("0");
    // HELPDIR holds the folder of the library file: /opt/x/lib.tlb gives /opt/x.
    const QString dir = QFileInfo(reg.path).absolutePath();
    s.key(&version, HKEY_CLASSES_ROOT, versionKey(reg), &reg.helpText);
    s.key(&flags, version, QStringLiteral("FLAGS"), &zero);
    // The lcid subkey name is hexadecimal without padding: lcid 0 gives "0" and 0x409 gives "409".
    // The library path is the default value of the platform subkey below it.
    s.key(&lcid, version, QString::number(reg.lcid, 16));
    // The platform key: this is a 64-bit Linux build, so no "win32" key pretends otherwise.
    s.key(&platform, lcid, QStringLiteral("linux64"), &reg.path);
    s.key(&helpDir, version, QStringLiteral("HELPDIR"), &dir);
    const QString libId = StringFromGUID(reg.libId);
    const QString versionText = QStringLiteral("%1.%2").arg(reg.majorVersion, 0, 16).arg(reg.minorVersion, 0, 16);
    // Every listed interface is routed to the automation marshaller under both proxy-stub names.
    // Its TypeLib subkey names the library, with a Version value in the same hex form as the
    // version key.
    for (const InterfaceRegistration& itf : reg.interfaces) {
        CRegKey key, proxy, proxy32, lib;
        s.key(&key, HKEY_CLASSES_ROOT, QStringLiteral("Interface\\") + StringFromGUID(itf.iid), &itf.name);
        s.key(&proxy, key, QStringLiteral("ProxyStubClsid"), &kAutomationProxyStub);
        s.key(&proxy32, key, QStringLiteral("ProxyStubClsid32"), &kAutomationProxyStub);
        if (s.key(&lib, key, QStringLiteral("TypeLib"), &libId))
            s.value(lib, QStringLiteral("Version"), versionText);
    }
    return s.result();
}

HRESULT UnregisterTypeLibEntries(const TypeLibRegistration& reg)
{
    CScript s;
    // Interfaces are removed before the version key, and the library's own key is checked only
    // after its version subkey is gone.
    for (const InterfaceRegistration& itf : reg.interfaces)
        s.remove(HKEY_CLASSES_ROOT, QStringLiteral("Interface\\") + StringFromGUID(itf.iid));
    s.remove(HKEY_CLASSES_ROOT, versionKey(reg));
    // The library's key goes when no other version is left below it.
    const QString libPath = QStringLiteral("TypeLib\\") + StringFromGUID(reg.libId);
    CRegKey lib;
    if (lib.Open(HKEY_CLASSES_ROOT, libPath, Platform::KEY_READ) == ERROR_SUCCESS) {
        QString first;
        // Index 0 answering ERROR_NO_MORE_ITEMS means the key has no subkey at all. The handle is
        // closed before the delete is attempted.
        const bool empty = lib.EnumKey(0, &first) == Platform::ERROR_NO_MORE_ITEMS;
        lib.Close();
        if (empty)
            s.remove(HKEY_CLASSES_ROOT, libPath);
    }
    return s.result();
}

HRESULT LookupClass(REFCLSID clsid, ClassLookup* out)
{
    if (!out)
        return E_POINTER;
    const QString base = QStringLiteral("CLSID\\") + StringFromGUID(clsid) + QLatin1Char('\\');
    // InProc is tried before Local, so a class registered with both kinds reports its in-process
    // server.
    for (ServerKind kind : { ServerKind::InProc, ServerKind::Local }) {
        CRegKey key;
        if (key.Open(HKEY_CLASSES_ROOT, base + serverKeyName(kind), Platform::KEY_READ) != ERROR_SUCCESS)
            continue;
        QString command;
        // A server key whose default value is missing or only whitespace is passed over as if it
        // were absent.
        if (key.QueryStringValue(QString(), &command, 1024) != ERROR_SUCCESS || command.trimmed().isEmpty())
            continue;
        out->server = kind;
        out->command = command;
        return S_OK;
    }
    return REGDB_E_CLASSNOTREG;
}

QString ServerExecutablePath(const QString& command)
{
    QString text = command.trimmed();
    // A quoted path ends at the next quote: "/opt/a b/srv" -Embedding gives /opt/a b/srv. Without
    // a closing quote, everything after the opening one is kept.
    if (text.startsWith(u'"')) {
        const qsizetype end = text.indexOf(u'"', 1);
        return end < 0 ? text.mid(1) : text.mid(1, end - 1);
    }
    // An unquoted path ends at the first switch.
    const qsizetype sw = text.indexOf(QStringLiteral(" -"));
    const qsizetype sl = text.indexOf(QStringLiteral(" /"), 1);
    qsizetype cut = -1;
    if (sw > 0)
        cut = sw;
    // A space-slash cut is taken only when it comes before any space-dash and the whole text is
    // not an existing file, so an existing path such as /opt/my dir /srv stays whole.
    if (sl > 0 && (cut < 0 || sl < cut) && !QFileInfo::exists(text))
        cut = sl;
    if (cut > 0)
        text = text.left(cut);
    // Trailing quotes and spaces left in front of the cut are chopped off.
    while (text.endsWith(u'"') || text.endsWith(u' '))
        text.chop(1);
    return text;
}

} // namespace Platform::Com
