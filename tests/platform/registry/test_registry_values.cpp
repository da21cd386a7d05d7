// Win32 semantics of keys and values within one hive.
#include "RegistryTestSupport.h"

#include <array>
#include <cstring>

using namespace Platform;

namespace {

// Key path shared by most tests; they expect it to be absent at the start, as the user-hive open
// in the machine-hive test shows.
const QString kBase = QStringLiteral("Software\\Vantorel\\Lumiveil");

// Copies the UTF-16 code units as raw bytes in memory order, two bytes per unit, then appends a
// two-byte zero terminator, which REG_SZ data counts in its size: "bc" gives 4 + 2 = 6 bytes.
QByteArray utf16z(const QString& text)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    bytes.append(2, '\0');
    return bytes;
}

// A value's name, its registry type and the exact bytes that must come back.
struct TypedValue {
    const char* name;
    DWORD type;
    QByteArray data;
};

} // namespace

TEST_F(RegistryTest, EveryTypeRoundTripsThroughRawCalls)
{
    // Every byte differs from the others, so a swapped or shortened number fails the comparison.
    const QWORD qword = 0x0102030405060708ull;
    const DWORD dword = 0xA1B2C3D4;
    // The multi-string is "a" and "bc", each terminated, plus one more empty terminator that ends
    // the list: 4 + 6 + 2 = 12 bytes. EmptyBinary checks that zero-length data survives.
    const std::array<TypedValue, 7> values { {
        { "Sz", REG_SZ, utf16z(QStringLiteral("Grüße \u4e2d")) },
        { "Expand", REG_EXPAND_SZ, utf16z(QStringLiteral("%HOME%\\x")) },
        { "Dword", REG_DWORD, QByteArray(reinterpret_cast<const char*>(&dword), 4) },
        { "Qword", REG_QWORD, QByteArray(reinterpret_cast<const char*>(&qword), 8) },
        { "Binary", REG_BINARY, QByteArray("\x00\xff\x00\x7f", 4) },
        { "EmptyBinary", REG_BINARY, QByteArray() },
        { "Multi", REG_MULTI_SZ, utf16z(QStringLiteral("a")) + utf16z(QStringLiteral("bc")) + QByteArray(2, '\0') },
    } };
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    for (const TypedValue& v : values)
        ASSERT_EQ(RegSetValueEx(key, QString::fromLatin1(v.name), v.type, v.data.constData(), DWORD(v.data.size())),
            ERROR_SUCCESS)
            << v.name;
    RegCloseKey(key);
    RegistryResetForTesting(); // read back through a fresh connection

    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kBase, 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const TypedValue& v : values) {
        DWORD type = 0;
        DWORD size = 0;
        // A null data pointer asks only for the type and the byte size.
        ASSERT_EQ(RegQueryValueEx(key, QString::fromLatin1(v.name), &type, nullptr, &size), ERROR_SUCCESS) << v.name;
        EXPECT_EQ(type, v.type) << v.name;
        ASSERT_EQ(size, DWORD(v.data.size())) << v.name;
        // Prefilled with a marker byte, so any byte the read leaves unwritten fails the
        // comparison. For EmptyBinary the size is 0, and the read must still succeed into an empty
        // buffer.
        QByteArray read(qsizetype(size), '\x55');
        ASSERT_EQ(RegQueryValueEx(key, QString::fromLatin1(v.name), &type, read.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(read, v.data) << v.name;
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, CRegKeyTypedAccessorsRoundTripAndCheckTypes)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kBase), ERROR_SUCCESS);
    const QStringList multi { QStringLiteral("one"), QStringLiteral("two") };
    // An empty name addresses the key's unnamed default value.
    ASSERT_EQ(key.SetStringValue(QString(), QStringLiteral("default")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("E"), QStringLiteral("%X%"), REG_EXPAND_SZ), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("D"), 7), ERROR_SUCCESS);
    // All 64 bits are set, so a value cut to 32 bits would not compare equal.
    ASSERT_EQ(key.SetQWORDValue(QStringLiteral("Q"), ~0ull), ERROR_SUCCESS);
    // Built from a C string, the blob is the 3 bytes x, y, z with no trailing zero.
    ASSERT_EQ(key.SetBinaryValue(QStringLiteral("B"), QByteArray("xyz")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetMultiStringValue(QStringLiteral("M"), multi), ERROR_SUCCESS);
    // An empty string ends a multi-string list, so a list holding one is refused.
    EXPECT_EQ(key.SetMultiStringValue(QStringLiteral("Bad"), { QString() }), ERROR_INVALID_PARAMETER);

    QString text;
    DWORD dword = 0;
    QWORD qword = 0;
    QByteArray bytes;
    QStringList items;
    EXPECT_EQ(key.QueryStringValue(QString(), &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("default"));
    EXPECT_EQ(key.QueryStringValue(QStringLiteral("E"), &text), ERROR_SUCCESS);
    EXPECT_EQ(text, QStringLiteral("%X%"));
    EXPECT_EQ(key.QueryDWORDValue(QStringLiteral("D"), &dword), ERROR_SUCCESS);
    EXPECT_EQ(dword, 7u);
    EXPECT_EQ(key.QueryQWORDValue(QStringLiteral("Q"), &qword), ERROR_SUCCESS);
    EXPECT_EQ(qword, ~0ull);
    EXPECT_EQ(key.QueryBinaryValue(QStringLiteral("B"), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, QByteArray("xyz"));
    EXPECT_EQ(key.QueryMultiStringValue(QStringLiteral("M"), &items), ERROR_SUCCESS);
    EXPECT_EQ(items, multi);

    // Wrong type, and a string longer than the caller allows.
    EXPECT_EQ(key.QueryDWORDValue(QStringLiteral("Q"), &dword), ERROR_INVALID_DATA);
    EXPECT_EQ(key.QueryStringValue(QStringLiteral("D"), &text), ERROR_INVALID_DATA);
    // The third argument limits the length. "default" has 7 characters, so a limit of 6 gives
    // ERROR_MORE_DATA and 7 succeeds, which means the terminator is not counted.
    EXPECT_EQ(key.QueryStringValue(QString(), &text, 6), ERROR_MORE_DATA);
    EXPECT_EQ(key.QueryStringValue(QString(), &text, 7), ERROR_SUCCESS);
    // A missing value reports ERROR_FILE_NOT_FOUND, not the wrong-type code.
    EXPECT_EQ(key.QueryDWORDValue(QStringLiteral("Missing"), &dword), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirCase)
{
    CRegKey key;
    DWORD disposition = 0;
    // The non-ASCII Ä checks that matching without case goes beyond ASCII, against the äPFEL
    // spelling below.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, QStringLiteral("Software\\MixedCase\\Äpfel"), KEY_ALL_ACCESS, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("ValueName"), 1), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("VALUENAME"), 2), ERROR_SUCCESS); // same value

    CRegKey other;
    ASSERT_EQ(
        other.Create(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\mixedcase\\äPFEL"), KEY_ALL_ACCESS, &disposition),
        ERROR_SUCCESS);
    // The differently cased path finds the key made above rather than creating another one.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD value = 0;
    // Both spellings name one value, so the lower-case lookup reads 2 from the second write.
    EXPECT_EQ(other.QueryDWORDValue(QStringLiteral("valuename"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);

    CRegKey parent;
    ASSERT_EQ(parent.Open(HKEY_CURRENT_USER, QStringLiteral("software\\MIXEDCASE"), KEY_READ), ERROR_SUCCESS);
    QString name;
    // Enumeration returns the spelling the key was created with, not the one used by the second
    // Create.
    ASSERT_EQ(parent.EnumKey(0, &name), ERROR_SUCCESS);
    EXPECT_EQ(name, QStringLiteral("Äpfel"));
    std::array<char16_t, 64> buffer {};
    // chars goes in as the buffer capacity in characters and comes back as the name length.
    DWORD chars = DWORD(buffer.size());
    ASSERT_EQ(RegEnumValue(other, 0, buffer.data(), &chars, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    // The second write changed the data but kept the first spelling of the name.
    EXPECT_EQ(QString::fromUtf16(buffer.data(), chars), QStringLiteral("ValueName"));
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(other, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(values, 1u);
}

TEST_F(RegistryTest, EnumerationFollowsCreationOrderAndEndsWithNoMoreItems)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kBase), ERROR_SUCCESS);
    // The names are sorted neither with case nor without it, so a sorted enumeration would not
    // match.
    const QStringList names { QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("mid") };
    for (const QString& name : names) {
        CRegKey child;
        ASSERT_EQ(child.Create(key, name), ERROR_SUCCESS);
        // Each value shares its name with a sub-key; keys and values are separate namespaces.
        ASSERT_EQ(key.SetDWORDValue(name, 1), ERROR_SUCCESS);
    }
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("zeta"), 2), ERROR_SUCCESS); // rewriting keeps the place

    QStringList keys;
    QStringList values;
    std::array<char16_t, 256> buffer {};
    // Stops at ERROR_NO_MORE_ITEMS; any other failure ends the test.
    for (DWORD i = 0;; ++i) {
        QString name;
        const LSTATUS status = key.EnumKey(i, &name);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        keys << name;
    }
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because each call overwrites it with the returned name's length.
        DWORD chars = DWORD(buffer.size());
        const LSTATUS status = RegEnumValue(key, i, buffer.data(), &chars, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        values << QString::fromUtf16(buffer.data(), chars);
    }
    EXPECT_EQ(keys, names);
    EXPECT_EQ(values, names);
}

TEST_F(RegistryTest, EnumerationReportsMoreDataForLongNamesAndShortDataBuffers)
{
    CRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kBase), ERROR_SUCCESS);
    const QString fits(255, QLatin1Char('a'));
    // One character more than the 256-character buffer below can hold together with its
    // terminator.
    const QString tooLong(256, QLatin1Char('b'));
    CRegKey child;
    ASSERT_EQ(child.Create(key, fits), ERROR_SUCCESS);
    ASSERT_EQ(child.Create(key, tooLong), ERROR_SUCCESS);
    ASSERT_EQ(child.Create(key, QStringLiteral("short")), ERROR_SUCCESS);

    // A 256-character buffer takes 255 characters and the terminator.
    std::array<char16_t, 256> buffer {};
    DWORD chars = 256;
    // Index 0 is the 255-character name; chars comes back as its length without the terminator.
    EXPECT_EQ(RegEnumKeyEx(key, 0, buffer.data(), &chars), ERROR_SUCCESS);
    EXPECT_EQ(chars, 255u);
    chars = 256;
    // The '#' fill lets the check below see whether the failing call wrote anything.
    buffer.fill(u'#');
    // The 256-character name needs 257 characters. chars returns 256, so a retry must pass one
    // more than the returned length.
    EXPECT_EQ(RegEnumKeyEx(key, 1, buffer.data(), &chars), ERROR_MORE_DATA);
    EXPECT_EQ(chars, 256u) << "the needed length comes back";
    EXPECT_EQ(buffer[0], u'#') << "the buffer is left alone";
    chars = 256;
    EXPECT_EQ(RegEnumKeyEx(key, 2, buffer.data(), &chars), ERROR_SUCCESS);
    EXPECT_EQ(QString::fromUtf16(buffer.data(), chars), QStringLiteral("short"));
    chars = 256;
    // Index 3 is past the three sub-keys.
    EXPECT_EQ(RegEnumKeyEx(key, 3, buffer.data(), &chars), ERROR_NO_MORE_ITEMS);

    // The ATL form skips what does not fit, the way the profile list does.
    QString name;
    EXPECT_EQ(key.EnumKey(1, &name), ERROR_MORE_DATA);

    const QByteArray data(100, 'x');
    ASSERT_EQ(key.SetBinaryValue(QStringLiteral("Blob"), data), ERROR_SUCCESS);
    char small[10] = {};
    DWORD bytes = sizeof small;
    DWORD type = 0;
    chars = 256;
    // Blob is the only value. Its 100 bytes overflow the 10-byte buffer, so bytes becomes 100 and
    // small stays zero.
    EXPECT_EQ(RegEnumValue(key, 0, buffer.data(), &chars, &type, small, &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 100u);
    EXPECT_EQ(small[0], '\0');
    bytes = 5;
    // A direct query by the lower-case name behaves the same way and still reports the type.
    EXPECT_EQ(RegQueryValueEx(key, QStringLiteral("blob"), &type, small, &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 100u);
    EXPECT_EQ(type, REG_BINARY);

    DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxBytes = 0;
    // maxSub is 256 characters for the long name, maxName is 4 for "Blob", and maxBytes is 100 for
    // its data.
    ASSERT_EQ(RegQueryInfoKey(key, &subKeys, &maxSub, &values, &maxName, &maxBytes), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    EXPECT_EQ(maxSub, 256u);
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 4u);
    EXPECT_EQ(maxBytes, 100u);
}

TEST_F(RegistryTest, DeleteKeyNeedsAnEmptyKeyDeleteTreeTakesEverything)
{
    CRegKey key;
    // Creating the deep path also creates Tree and Leaf.
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Tree\\Leaf\\Deeper")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("V"), 1), ERROR_SUCCESS);
    CRegKey base;
    ASSERT_EQ(base.Open(HKEY_CURRENT_USER, kBase), ERROR_SUCCESS);
    ASSERT_EQ(base.SetDWORDValue(QStringLiteral("Kept"), 1), ERROR_SUCCESS);

    // Tree and Leaf still have sub-keys, so deleting either gives ERROR_ACCESS_DENIED.
    EXPECT_EQ(base.DeleteSubKey(QStringLiteral("Tree")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(base.DeleteSubKey(QStringLiteral("Tree\\Leaf")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(base.DeleteSubKey(QStringLiteral("Tree\\Leaf\\Deeper")), ERROR_SUCCESS) << "values do not block it";
    EXPECT_EQ(base.DeleteSubKey(QStringLiteral("Tree\\Leaf\\Deeper")), ERROR_FILE_NOT_FOUND);

    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Tree\\Leaf\\Again")), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDWORDValue(QStringLiteral("V"), 1), ERROR_SUCCESS);
    key.Close();
    // The name matches without case. The whole subtree goes, with its value, while Kept on base
    // stays.
    EXPECT_EQ(base.RecurseDeleteKey(QStringLiteral("TREE")), ERROR_SUCCESS);
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Tree"), KEY_READ), ERROR_FILE_NOT_FOUND);
    DWORD value = 0;
    EXPECT_EQ(base.QueryDWORDValue(QStringLiteral("Kept"), &value), ERROR_SUCCESS);

    // An empty sub-key name empties the key and keeps it.
    ASSERT_EQ(key.Create(base, QStringLiteral("Child")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTree(base, QString()), ERROR_SUCCESS);
    // Starting both counts at 9 shows that the call wrote the zeros.
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKey(base, &subKeys, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
}

TEST_F(RegistryTest, ReadOnlyHandleRefusesWrites)
{
    CRegKey writable;
    ASSERT_EQ(writable.Create(HKEY_CURRENT_USER, kBase), ERROR_SUCCESS);
    ASSERT_EQ(writable.SetDWORDValue(QStringLiteral("V"), 1), ERROR_SUCCESS);
    CRegKey child;
    ASSERT_EQ(child.Create(writable, QStringLiteral("Child")), ERROR_SUCCESS);

    CRegKey reader;
    // KEY_WOW64_64KEY next to KEY_READ grants no write right.
    ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, kBase, KEY_READ | KEY_WOW64_64KEY), ERROR_SUCCESS);
    EXPECT_EQ(reader.SetDWORDValue(QStringLiteral("V"), 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reader.DeleteValue(QStringLiteral("V")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reader.DeleteSubKey(QStringLiteral("Child")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTree(reader, QStringLiteral("Child")), ERROR_ACCESS_DENIED);
    CRegKey created;
    // Creating a sub-key needs write access to the parent handle.
    EXPECT_EQ(created.Create(reader, QStringLiteral("New")), ERROR_ACCESS_DENIED);
    DWORD value = 0;
    EXPECT_EQ(reader.QueryDWORDValue(QStringLiteral("V"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u) << "nothing changed";

    CRegKey writer;
    // Rights are checked per operation: this handle may set values but lacks the read right that
    // queries and enumeration need.
    ASSERT_EQ(writer.Open(HKEY_CURRENT_USER, kBase, KEY_SET_VALUE), ERROR_SUCCESS);
    EXPECT_EQ(writer.QueryDWORDValue(QStringLiteral("V"), &value), ERROR_ACCESS_DENIED);
    QString name;
    EXPECT_EQ(writer.EnumKey(0, &name), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, HandleToDeletedKeyReportsKeyDeleted)
{
    CRegKey doomed;
    ASSERT_EQ(doomed.Create(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Doomed")), ERROR_SUCCESS);
    ASSERT_EQ(doomed.SetDWORDValue(QStringLiteral("V"), 1), ERROR_SUCCESS);
    // Deleted by path while doomed is still open.
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Doomed")), ERROR_SUCCESS);

    // A new key of the same name is a different key.
    CRegKey reborn;
    ASSERT_EQ(reborn.Create(HKEY_CURRENT_USER, kBase + QStringLiteral("\\Doomed")), ERROR_SUCCESS);
    ASSERT_EQ(reborn.SetDWORDValue(QStringLiteral("V"), 2), ERROR_SUCCESS);

    DWORD value = 0;
    QString name;
    CRegKey child;
    // The handle stays bound to the deleted key rather than to its path. Even with a new key at
    // that path, each call through it gives ERROR_KEY_DELETED.
    EXPECT_EQ(doomed.QueryDWORDValue(QStringLiteral("V"), &value), ERROR_KEY_DELETED);
    // A name that never existed gets the same code, not ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(doomed.QueryDWORDValue(QStringLiteral("Other"), &value), ERROR_KEY_DELETED);
    EXPECT_EQ(doomed.SetDWORDValue(QStringLiteral("V"), 3), ERROR_KEY_DELETED);
    EXPECT_EQ(doomed.DeleteValue(QStringLiteral("V")), ERROR_KEY_DELETED);
    EXPECT_EQ(doomed.EnumKey(0, &name), ERROR_KEY_DELETED);
    EXPECT_EQ(child.Create(doomed, QStringLiteral("Sub")), ERROR_KEY_DELETED);
    EXPECT_EQ(child.Open(doomed, QStringLiteral("Sub")), ERROR_KEY_DELETED);
    // The new key is untouched by the writes tried through the stale handle.
    EXPECT_EQ(reborn.QueryDWORDValue(QStringLiteral("V"), &value), ERROR_SUCCESS);
    EXPECT_EQ(value, 2u);
}

TEST_F(RegistryTest, BadArgumentsAndHandlesAreRefused)
{
    HKEY key = nullptr;
    // A doubled backslash makes an empty path component, which is refused as a bad parameter
    // rather than reported as not found.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\\\Twice"), 0, KEY_READ, &key),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("\\Leading"), 0, KEY_ALL_ACCESS, &key),
        ERROR_INVALID_PARAMETER);
    // The failed calls leave the output handle null.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(
        RegOpenKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Missing"), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

    // A single trailing backslash is accepted.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, QStringLiteral("Software\\Trailing\\"), 0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "a closed handle is not reused";
    DWORD size = 0;
    // Any call through the closed handle gives ERROR_INVALID_HANDLE.
    EXPECT_EQ(RegQueryValueEx(key, QString(), nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS) << "predefined roots are never closed";
}

TEST_F(RegistryTest, MachineHivesAreSeparateFromTheUserHive)
{
    CRegKey machine;
    ASSERT_EQ(machine.Create(HKEY_LOCAL_MACHINE, kBase), ERROR_SUCCESS);
    ASSERT_EQ(machine.SetStringValue(QStringLiteral("InstallPath"), QStringLiteral("/opt/lumiveil")), ERROR_SUCCESS);
    CRegKey classes;
    ASSERT_EQ(classes.Create(HKEY_CLASSES_ROOT, QStringLiteral("CLSID")), ERROR_SUCCESS);

    CRegKey user;
    // A key made under HKEY_LOCAL_MACHINE is absent from the user and classes roots.
    EXPECT_EQ(user.Open(HKEY_CURRENT_USER, kBase, KEY_READ), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(user.Open(HKEY_CLASSES_ROOT, kBase, KEY_READ), ERROR_FILE_NOT_FOUND);
    // The machine value below is read back after the reset.
    RegistryResetForTesting();
    QString path;
    ASSERT_EQ(machine.Open(HKEY_LOCAL_MACHINE, kBase, KEY_READ), ERROR_SUCCESS);
    // Value names match without case here, as they do in the user hive.
    EXPECT_EQ(machine.QueryStringValue(QStringLiteral("installpath"), &path), ERROR_SUCCESS);
    EXPECT_EQ(path, QStringLiteral("/opt/lumiveil"));
}
