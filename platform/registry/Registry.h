#pragma once

// The product's registry: hives of typed values under case-insensitive keys, with the
// semantics of the Win32 registry calls the rest of the code is written against.
//
// Hives: HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT are machine hives; HKEY_USERS holds one
// hive per user, named by the user's SID ("S-1-22-1-<uid>"); HKEY_CURRENT_USER is the
// calling user's hive. Each hive is a SQLCipher database below the system root (see
// SystemRoot()).
//
// Strings are stored as Windows stores them: UTF-16LE with a terminating zero (REG_SZ,
// REG_EXPAND_SZ) or a double terminator (REG_MULTI_SZ); DWORD/QWORD little-endian.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Platform {

using DWORD = std::uint32_t;
using QWORD = std::uint64_t;
using LSTATUS = std::int32_t;
using REGSAM = DWORD;

struct RegKeyObject;
using HKEY = RegKeyObject*;

// Predefined roots. They are never closed; RegCloseKey ignores them.
extern HKEY const HKEY_CLASSES_ROOT;
extern HKEY const HKEY_CURRENT_USER;
extern HKEY const HKEY_LOCAL_MACHINE;
extern HKEY const HKEY_USERS;

// Status codes (Win32 values).
inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_INVALID_DATA = 13;
inline constexpr LSTATUS ERROR_OUTOFMEMORY = 14;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_BUSY = 170;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_NO_MORE_ITEMS = 259;
inline constexpr LSTATUS ERROR_BADDB = 1009;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights. KEY_WOW64_* are accepted and ignored: this platform has one view.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM DELETE_ACCESS = 0x00010000; // Win32 DELETE
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Create dispositions.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key or value name that enumeration returns without ERROR_MORE_DATA, excluding the
// terminator (the Parts enumerate into 256-character buffers).
inline constexpr DWORD kMaxKeyNameChars = 255;

LSTATUS RegOpenKeyEx(HKEY key, const QString& subKey, DWORD options, REGSAM access, HKEY* result);
LSTATUS RegCreateKeyEx(
    HKEY key, const QString& subKey, DWORD options, REGSAM access, HKEY* result, DWORD* disposition = nullptr);
LSTATUS RegCloseKey(HKEY key);

// data may be null to ask for the size. When *dataBytes is too small the call returns
// ERROR_MORE_DATA, sets *dataBytes to the size needed and leaves data unchanged.
LSTATUS RegQueryValueEx(HKEY key, const QString& name, DWORD* type, void* data, DWORD* dataBytes);
LSTATUS RegSetValueEx(HKEY key, const QString& name, DWORD type, const void* data, DWORD dataBytes);
LSTATUS RegDeleteValue(HKEY key, const QString& name);

// Deletes an empty sub-key; a sub-key that has sub-keys of its own gives ERROR_ACCESS_DENIED.
LSTATUS RegDeleteKey(HKEY key, const QString& subKey);
// Deletes subKey with everything below it; with an empty subKey, everything below key
// (its values and sub-keys), keeping key itself.
LSTATUS RegDeleteTree(HKEY key, const QString& subKey);

// Enumeration by index in a stable order (order of creation). As in Win32, *nameChars is the
// size of the name buffer in characters, terminator included, on entry, and the name length
// (without terminator) on return; so a 256-character buffer takes names of up to 255
// characters. A name that does not fit gives ERROR_MORE_DATA with *nameChars set to the length
// needed (without terminator) and the buffer untouched. Past the end: ERROR_NO_MORE_ITEMS.
// RegEnumValue's data follows RegQueryValueEx: a short data buffer gives ERROR_MORE_DATA with
// the name filled in and *dataBytes set to the size needed.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, char16_t* name, DWORD* nameChars);
LSTATUS RegEnumValue(
    HKEY key, DWORD index, char16_t* name, DWORD* nameChars, DWORD* type, void* data, DWORD* dataBytes);

LSTATUS RegQueryInfoKey(
    HKEY key, DWORD* subKeys, DWORD* maxSubKeyChars, DWORD* values, DWORD* maxValueNameChars, DWORD* maxValueBytes);

// The calling user's SID in this platform's form, "S-1-22-1-<uid>".
QString CurrentUserSid();
// The SID of any uid.
QString UserSid(unsigned uid);

// Folder that holds the machine hives and the users' hive folder: $LUMIVEIL_SYSTEM_ROOT, else
// the installed root /var/lib/vantorel when it exists, else the per-user root
// $XDG_DATA_HOME/vantorel/system. A root that may not be trusted (see StoreTrust.h) is
// refused with ERROR_ACCESS_DENIED by every call that opens a hive, never replaced by another.
// In a root owned by root, callers other than root open the machine hives read-only.
QString SystemRoot();

// Forgets cached connections and the resolved system root (tests change the environment).
// Handles that are still open keep their own connection until closed.
//
// A process that forks must not use the registry in the child while the parent had hive
// connections open at the time of the fork (SQLite connections do not survive fork()); call
// this before forking, or exec a program in the child.
void RegistryResetForTesting();

// Path of the database file of a hive, for tools and tests: "HKLM", "HKCR" or a user SID.
QString HiveFilePath(const QString& hiveName);

// RAII key in the manner of ATL's CRegKey: the form most code uses.
class CRegKey {
public:
    CRegKey() = default;
    explicit CRegKey(HKEY key)
        : m_hKey(key)
    {
    }
    ~CRegKey() { Close(); }
    CRegKey(CRegKey&& other) noexcept
        : m_hKey(other.Detach())
    {
    }
    CRegKey& operator=(CRegKey&& other) noexcept;
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    LSTATUS Open(HKEY parent, const QString& subKey, REGSAM access = KEY_READ | KEY_WRITE);
    LSTATUS Create(
        HKEY parent, const QString& subKey, REGSAM access = KEY_READ | KEY_WRITE, DWORD* disposition = nullptr);
    LSTATUS Close();
    HKEY Detach();
    void Attach(HKEY key);
    operator HKEY() const { return m_hKey; }
    bool IsOpen() const { return m_hKey != nullptr; }

    // *maxChars bounds the text read (excluding terminator); a longer value gives ERROR_MORE_DATA.
    LSTATUS QueryStringValue(const QString& name, QString* value, DWORD maxChars = 0xFFFFFFFF) const;
    LSTATUS SetStringValue(const QString& name, const QString& value, DWORD type = REG_SZ);
    LSTATUS QueryMultiStringValue(const QString& name, QStringList* value) const;
    LSTATUS SetMultiStringValue(const QString& name, const QStringList& value);
    LSTATUS QueryDWORDValue(const QString& name, DWORD* value) const;
    LSTATUS SetDWORDValue(const QString& name, DWORD value);
    LSTATUS QueryQWORDValue(const QString& name, QWORD* value) const;
    LSTATUS SetQWORDValue(const QString& name, QWORD value);
    LSTATUS QueryBinaryValue(const QString& name, QByteArray* value) const;
    LSTATUS SetBinaryValue(const QString& name, const QByteArray& value);
    // Any type, raw bytes.
    LSTATUS QueryValue(const QString& name, DWORD* type, QByteArray* data) const;
    LSTATUS DeleteValue(const QString& name);
    LSTATUS DeleteSubKey(const QString& subKey);
    LSTATUS RecurseDeleteKey(const QString& subKey);
    // Name of the index-th sub-key, at most maxChars characters (ERROR_MORE_DATA beyond).
    LSTATUS EnumKey(DWORD index, QString* name, DWORD maxChars = kMaxKeyNameChars) const;

    HKEY m_hKey = nullptr;
};

} // namespace Platform
