#include "platform/registry/Registry.h"

#include "platform/registry/Hive.h"
#include "platform/registry/HiveFiles.h"

#include <QDir>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <unordered_set>

using namespace Platform::Detail;

namespace Platform {

namespace {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users, None };

// Longest key or value name accepted when creating (the Win32 value-name limit).
constexpr int kMaxNameChars = 16383;
constexpr REGSAM kDeleteRights = DELETE_ACCESS | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

} // namespace

struct RegKeyObject {
    Root root = Root::None;
    std::shared_ptr<Hive> hive;
    qint64 id = 0;
    REGSAM access = 0;
};

namespace {

RegKeyObject g_classesRoot { Root::ClassesRoot, {}, 0, KEY_ALL_ACCESS };
RegKeyObject g_currentUser { Root::CurrentUser, {}, 0, KEY_ALL_ACCESS };
RegKeyObject g_localMachine { Root::LocalMachine, {}, 0, KEY_ALL_ACCESS };
RegKeyObject g_users { Root::Users, {}, 0, KEY_ALL_ACCESS };

bool isPredefined(HKEY key)
{
    return key == &g_classesRoot || key == &g_currentUser || key == &g_localMachine || key == &g_users;
}

// Process-wide registry state: the resolved root, one open hive per database, and the set of
// live handles (so that a stale or foreign pointer is refused instead of followed).
struct State {
    std::mutex mutex;
    QString root;
    bool rootResolved = false;
    std::map<QString, std::shared_ptr<Hive>> hives;
    std::unordered_set<HKEY> handles;

    const QString& rootLocked()
    {
        if (!rootResolved) {
            root = ResolveSystemRoot();
            rootResolved = true;
        }
        return root;
    }
};

State& state()
{
    // Never destroyed: handles may still be closed from other static destructors at exit.
    static State* s = new State;
    return *s;
}

// Where the hive of that name is stored below root: the machine's two, or a user's by SID.
bool locateHive(const QString& root, const QString& name, HiveLocation* location)
{
    if (name == QLatin1String("HKLM") || name == QLatin1String("HKCR")) {
        *location = MachineHiveLocation(root, name);
        return true;
    }
    if (const auto uid = UidFromSid(name)) {
        *location = UserHiveLocation(root, *uid);
        return true;
    }
    return false;
}

LSTATUS openHive(const QString& name, std::shared_ptr<Hive>* hive)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    HiveLocation location;
    if (!locateHive(s.rootLocked(), name, &location))
        return ERROR_FILE_NOT_FOUND;
    auto it = s.hives.find(location.dbPath);
    if (it != s.hives.end()) {
        *hive = it->second;
        return ERROR_SUCCESS;
    }
    // The root is checked each time a hive is opened (once per hive and process while the
    // connection is cached), and the hive is then reached through the checked folder.
    TrustedRoot root;
    LSTATUS status = TrustSystemRoot(s.rootLocked(), &root);
    if (status != ERROR_SUCCESS)
        return status;
    const QString cacheKey = location.dbPath;
    locateHive(root.folder, name, &location);
    location.root = root;
    if (location.machine)
        location.owner = root.owner;
    std::shared_ptr<Hive> opened = Hive::open(location, &status);
    if (!opened)
        return status;
    s.hives.emplace(cacheKey, opened);
    *hive = std::move(opened);
    return ERROR_SUCCESS;
}

// What a handle stands for right now.
struct Target {
    std::shared_ptr<Hive> hive;
    qint64 id = kRootKeyId;
    REGSAM access = KEY_ALL_ACCESS;
    bool users = false; // HKEY_USERS itself: the list of user hives, no values
};

LSTATUS resolve(HKEY key, Target* target)
{
    if (key == &g_users) {
        target->users = true;
        return ERROR_SUCCESS;
    }
    if (key == &g_localMachine)
        return openHive(QStringLiteral("HKLM"), &target->hive);
    if (key == &g_classesRoot)
        return openHive(QStringLiteral("HKCR"), &target->hive);
    if (key == &g_currentUser)
        return openHive(CurrentUserSid(), &target->hive);
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!key || !s.handles.count(key))
        return ERROR_INVALID_HANDLE;
    target->hive = key->hive;
    target->id = key->id;
    target->access = key->access;
    return ERROR_SUCCESS;
}

// resolve() for a call that needs at least one of the given rights on the handle.
LSTATUS resolveWith(HKEY key, REGSAM rights, Target* target)
{
    const LSTATUS status = resolve(key, target);
    if (status != ERROR_SUCCESS)
        return status;
    return (target->access & rights) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY newHandle(const std::shared_ptr<Hive>& hive, qint64 id, REGSAM access)
{
    HKEY key = new RegKeyObject { Root::None, hive, id, access };
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.handles.insert(key);
    return key;
}

// "A\B\C" -> {A, B, C}. One trailing backslash is tolerated; a leading one or an empty
// component is not a key path.
LSTATUS splitPath(const QString& subKey, QStringList* parts)
{
    parts->clear();
    QString path = subKey;
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    if (path.isEmpty())
        return subKey.isEmpty() ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    *parts = path.split(QLatin1Char('\\'));
    for (const QString& part : *parts) {
        if (part.isEmpty() || part.size() > kMaxNameChars)
            return ERROR_INVALID_PARAMETER;
    }
    return ERROR_SUCCESS;
}

// The key a path starts from and the path's names, as the calls that take a sub-key need them.
LSTATUS resolvePath(HKEY key, const QString& subKey, QStringList* parts, Target* target)
{
    const LSTATUS status = splitPath(subKey, parts);
    return status == ERROR_SUCCESS ? resolve(key, target) : status;
}

// HKEY_USERS\<sid>\rest: the user's hive and the rest of the path.
LSTATUS enterUserHive(QStringList* parts, Target* target)
{
    if (!UidFromSid(parts->front()))
        return ERROR_FILE_NOT_FOUND;
    const LSTATUS status = openHive(parts->takeFirst(), &target->hive);
    if (status != ERROR_SUCCESS)
        return status;
    target->users = false;
    target->id = kRootKeyId;
    return ERROR_SUCCESS;
}

LSTATUS copyName(const QString& name, char16_t* buffer, DWORD* chars)
{
    const DWORD length = DWORD(name.size());
    if (length + 1 > *chars) {
        *chars = length;
        return ERROR_MORE_DATA;
    }
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    std::memcpy(buffer, name.utf16(), length * sizeof(char16_t));
    buffer[length] = u'\0';
    *chars = length;
    return ERROR_SUCCESS;
}

LSTATUS copyData(const ValueRecord& value, DWORD* type, void* data, DWORD* dataBytes)
{
    if (type)
        *type = value.type;
    if (!dataBytes)
        return ERROR_SUCCESS;
    const DWORD size = DWORD(value.data.size());
    if (data && *dataBytes < size) {
        *dataBytes = size;
        return ERROR_MORE_DATA;
    }
    if (data && size)
        std::memcpy(data, value.data.constData(), size);
    *dataBytes = size;
    return ERROR_SUCCESS;
}

} // namespace

HKEY const HKEY_CLASSES_ROOT = &g_classesRoot;
HKEY const HKEY_CURRENT_USER = &g_currentUser;
HKEY const HKEY_LOCAL_MACHINE = &g_localMachine;
HKEY const HKEY_USERS = &g_users;

LSTATUS RegOpenKeyEx(HKEY key, const QString& subKey, DWORD /*options*/, REGSAM access, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    QStringList parts;
    Target target;
    LSTATUS status = resolvePath(key, subKey, &parts, &target);
    if (status != ERROR_SUCCESS)
        return status;
    if (target.users) {
        if (parts.isEmpty()) {
            *result = HKEY_USERS;
            return ERROR_SUCCESS;
        }
        if ((status = enterUserHive(&parts, &target)) != ERROR_SUCCESS)
            return status;
    }
    qint64 id = 0;
    {
        std::lock_guard lock(target.hive->mutex());
        status = target.hive->findKey(target.id, parts, &id);
    }
    if (status == ERROR_SUCCESS)
        *result = newHandle(target.hive, id, access);
    return status;
}

LSTATUS RegCreateKeyEx(
    HKEY key, const QString& subKey, DWORD /*options*/, REGSAM access, HKEY* result, DWORD* disposition)
{
    // Volatile keys are stored like any other: nothing here outlives a reboot differently.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    QStringList parts;
    Target target;
    LSTATUS status = resolvePath(key, subKey, &parts, &target);
    // As on Windows, only an administrator makes keys in the machine hives: a machine hive
    // that is not there yet is not this caller's to create.
    if (status == ERROR_FILE_NOT_FOUND && (key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT))
        status = ERROR_ACCESS_DENIED;
    if (status != ERROR_SUCCESS)
        return status;
    if (target.users) {
        // HKEY_USERS holds the hives that exist; a key path cannot make a new one.
        if (parts.isEmpty())
            return ERROR_ACCESS_DENIED;
        status = enterUserHive(&parts, &target);
        if (status == ERROR_FILE_NOT_FOUND)
            status = ERROR_ACCESS_DENIED;
        if (status != ERROR_SUCCESS)
            return status;
    }
    qint64 id = 0;
    bool created = false;
    {
        std::lock_guard lock(target.hive->mutex());
        status = target.hive->findKey(target.id, parts, &id);
        if (status == ERROR_FILE_NOT_FOUND) {
            status = (target.access & KEY_CREATE_SUB_KEY) ? target.hive->createKey(target.id, parts, &id, &created)
                                                          : ERROR_ACCESS_DENIED;
        }
    }
    if (status != ERROR_SUCCESS)
        return status;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = newHandle(target.hive, id, access);
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    if (isPredefined(key))
        return ERROR_SUCCESS;
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (!key || s.handles.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    // The last handle of a hive dropped by a reset closes its connection here, outside the lock.
    delete key;
    return ERROR_SUCCESS;
}

namespace {

// Shared by the two value reads: fetch picks the value in the handle's key, under the hive's
// lock. HKEY_USERS has no values; a read there gives onUsers.
template <typename Fetch> LSTATUS readValue(HKEY key, LSTATUS onUsers, Fetch fetch, ValueRecord* value)
{
    Target target;
    const LSTATUS status = resolveWith(key, KEY_QUERY_VALUE, &target);
    if (status != ERROR_SUCCESS)
        return status;
    if (target.users)
        return onUsers;
    std::lock_guard lock(target.hive->mutex());
    return fetch(*target.hive, target.id, value);
}

} // namespace

LSTATUS RegQueryValueEx(HKEY key, const QString& name, DWORD* type, void* data, DWORD* dataBytes)
{
    if (data && !dataBytes)
        return ERROR_INVALID_PARAMETER;
    ValueRecord value;
    const LSTATUS status = readValue(
        key, ERROR_FILE_NOT_FOUND,
        [&name](Hive& hive, qint64 id, ValueRecord* found) { return hive.queryValue(id, name, found); }, &value);
    return status == ERROR_SUCCESS ? copyData(value, type, data, dataBytes) : status;
}

LSTATUS RegSetValueEx(HKEY key, const QString& name, DWORD type, const void* data, DWORD dataBytes)
{
    if (!data && dataBytes)
        return ERROR_INVALID_PARAMETER;
    if (name.size() > kMaxNameChars)
        return ERROR_INVALID_PARAMETER;
    Target target;
    const LSTATUS status = resolveWith(key, KEY_SET_VALUE, &target);
    if (status != ERROR_SUCCESS)
        return status;
    if (target.users)
        return ERROR_ACCESS_DENIED;
    const QByteArray bytes
        = dataBytes ? QByteArray(static_cast<const char*>(data), qsizetype(dataBytes)) : QByteArray("");
    std::lock_guard lock(target.hive->mutex());
    return target.hive->setValue(target.id, name, type, bytes);
}

LSTATUS RegDeleteValue(HKEY key, const QString& name)
{
    Target target;
    const LSTATUS status = resolveWith(key, KEY_SET_VALUE, &target);
    if (status != ERROR_SUCCESS)
        return status;
    if (target.users)
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(target.hive->mutex());
    return target.hive->deleteValue(target.id, name);
}

namespace {

// Shared by the two deletes: finds subKey below key for a handle that may delete.
LSTATUS findForDelete(HKEY key, const QString& subKey, Target* target, qint64* id)
{
    QStringList parts;
    const LSTATUS status = resolvePath(key, subKey, &parts, target);
    if (status != ERROR_SUCCESS)
        return status;
    if (!(target->access & kDeleteRights) || target->users)
        return ERROR_ACCESS_DENIED;
    std::lock_guard lock(target->hive->mutex());
    return target->hive->findKey(target->id, parts, id);
}

} // namespace

LSTATUS RegDeleteKey(HKEY key, const QString& subKey)
{
    Target target;
    qint64 id = 0;
    const LSTATUS status = findForDelete(key, subKey, &target, &id);
    if (status != ERROR_SUCCESS)
        return status;
    std::lock_guard lock(target.hive->mutex());
    return target.hive->deleteKey(id);
}

LSTATUS RegDeleteTree(HKEY key, const QString& subKey)
{
    Target target;
    qint64 id = 0;
    const LSTATUS status = findForDelete(key, subKey, &target, &id);
    if (status != ERROR_SUCCESS)
        return status;
    std::lock_guard lock(target.hive->mutex());
    return target.hive->deleteTree(id, subKey.isEmpty());
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char16_t* name, DWORD* nameChars)
{
    if (!nameChars)
        return ERROR_INVALID_PARAMETER;
    Target target;
    LSTATUS status = resolveWith(key, KEY_ENUMERATE_SUB_KEYS, &target);
    if (status != ERROR_SUCCESS)
        return status;
    QString found;
    if (target.users) {
        const QStringList sids = ExistingUserSids(SystemRoot());
        if (index >= DWORD(sids.size()))
            return ERROR_NO_MORE_ITEMS;
        found = sids.at(index);
    } else {
        std::lock_guard lock(target.hive->mutex());
        status = target.hive->enumKey(target.id, index, &found);
    }
    return status == ERROR_SUCCESS ? copyName(found, name, nameChars) : status;
}

LSTATUS RegEnumValue(HKEY key, DWORD index, char16_t* name, DWORD* nameChars, DWORD* type, void* data, DWORD* dataBytes)
{
    if (!nameChars || (data && !dataBytes))
        return ERROR_INVALID_PARAMETER;
    ValueRecord value;
    LSTATUS status = readValue(
        key, ERROR_NO_MORE_ITEMS,
        [index](Hive& hive, qint64 id, ValueRecord* found) { return hive.enumValue(id, index, found); }, &value);
    if (status != ERROR_SUCCESS)
        return status;
    if ((status = copyName(value.name, name, nameChars)) != ERROR_SUCCESS)
        return status;
    return copyData(value, type, data, dataBytes);
}

LSTATUS RegQueryInfoKey(
    HKEY key, DWORD* subKeys, DWORD* maxSubKeyChars, DWORD* values, DWORD* maxValueNameChars, DWORD* maxValueBytes)
{
    Target target;
    LSTATUS status = resolveWith(key, KEY_QUERY_VALUE, &target);
    if (status != ERROR_SUCCESS)
        return status;
    KeyInfo info;
    if (target.users) {
        const QStringList sids = ExistingUserSids(SystemRoot());
        info.subKeys = DWORD(sids.size());
        for (const QString& sid : sids)
            info.maxSubKeyChars = std::max<DWORD>(info.maxSubKeyChars, DWORD(sid.size()));
    } else {
        std::lock_guard lock(target.hive->mutex());
        status = target.hive->queryInfo(target.id, &info);
    }
    if (status != ERROR_SUCCESS)
        return status;
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyChars)
        *maxSubKeyChars = info.maxSubKeyChars;
    if (values)
        *values = info.values;
    if (maxValueNameChars)
        *maxValueNameChars = info.maxValueNameChars;
    if (maxValueBytes)
        *maxValueBytes = info.maxValueBytes;
    return ERROR_SUCCESS;
}

QString UserSid(unsigned uid)
{
    return QStringLiteral("S-1-22-1-%1").arg(uid);
}

QString CurrentUserSid()
{
    return UserSid(::geteuid());
}

QString SystemRoot()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.rootLocked();
}

QString HiveFilePath(const QString& hiveName)
{
    HiveLocation location;
    return locateHive(SystemRoot(), hiveName, &location) ? location.dbPath : QString();
}

void RegistryResetForTesting()
{
    std::map<QString, std::shared_ptr<Hive>> dropped;
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.hives);
        s.rootResolved = false;
        s.root.clear();
    }
    // Connections close here, outside the state lock, unless an open handle still holds one.
}

} // namespace Platform
