// CRegKey: the typed convenience layer over the Reg* calls, following ATL's behaviour
// (type mismatches give ERROR_INVALID_DATA; strings carry their terminator on disk).

#include "platform/registry/Registry.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace Platform {

namespace {

// Copies the string's UTF-16 code units as raw bytes in host order, two per unit; terminate
// appends one zero unit, so "ab" becomes 6 bytes with it and 4 without.
QByteArray utf16Bytes(const QString& text, bool terminate)
{
    QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    if (terminate)
        bytes.append(2, '\0');
    return bytes;
}

QString textFromBytes(const QByteArray& bytes)
{
    // An odd trailing byte is dropped by the integer division: 5 bytes give 2 characters.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// Text up to the first terminator (a stored string need not have one).
QString stringFromBytes(const QByteArray& bytes)
{
    const QString text = textFromBytes(bytes);
    // Stored "ab\0x" reads as "ab"; text with no zero unit is returned whole.
    const qsizetype end = text.indexOf(QChar(u'\0'));
    return end < 0 ? text : text.left(end);
}

// A value's bytes, provided it is stored with one of the given types.
LSTATUS queryTyped(const CRegKey& key, const QString& name, std::initializer_list<DWORD> types, QByteArray* data)
{
    DWORD type = REG_NONE;
    const LSTATUS status = key.QueryValue(name, &type, data);
    if (status != ERROR_SUCCESS)
        return status;
    // The stored type must be one of the listed ones; on a mismatch *data already holds the bytes,
    // but callers only use it after ERROR_SUCCESS.
    return std::find(types.begin(), types.end(), type) != types.end() ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// A DWORD or QWORD value: the stored type and exactly the number's size.
template <typename Number> LSTATUS queryNumber(const CRegKey& key, const QString& name, DWORD type, Number* value)
{
    QByteArray data;
    const LSTATUS status = queryTyped(key, name, { type }, &data);
    if (status != ERROR_SUCCESS)
        return status;
    // A stored size other than the number's is refused rather than truncated or zero-padded: a
    // REG_DWORD holding 8 bytes gives ERROR_INVALID_DATA.
    if (data.size() != sizeof(Number))
        return ERROR_INVALID_DATA;
    // A null value still checks that the value exists with the right type and size.
    if (value)
        std::memcpy(value, data.constData(), sizeof(Number));
    return ERROR_SUCCESS;
}

} // namespace

// Closes the handle held here before adopting the other's; Detach leaves `other` empty, so only
// this object closes it. The self-check stops the handle from being closed just before it would be
// adopted.
CRegKey& CRegKey::operator=(CRegKey&& other) noexcept
{
    if (this != &other) {
        Close();
        m_hKey = other.Detach();
    }
    return *this;
}

LSTATUS CRegKey::Open(HKEY parent, const QString& subKey, REGSAM access)
{
    HKEY key = nullptr;
    // Attach runs only on success, so a failed open leaves any handle already held open and in
    // place.
    const LSTATUS status = RegOpenKeyEx(parent, subKey, 0, access, &key);
    if (status == ERROR_SUCCESS)
        Attach(key);
    return status;
}

LSTATUS CRegKey::Create(HKEY parent, const QString& subKey, REGSAM access, DWORD* disposition)
{
    HKEY key = nullptr;
    const LSTATUS status = RegCreateKeyEx(parent, subKey, 0, access, &key, disposition);
    if (status == ERROR_SUCCESS)
        Attach(key);
    return status;
}

// Calling it again does nothing; the handle is cleared even when RegCloseKey fails, so the
// returned status is the only trace of that.
LSTATUS CRegKey::Close()
{
    LSTATUS status = ERROR_SUCCESS;
    if (m_hKey) {
        status = RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
    return status;
}

// Hands the handle to the caller without closing it; this object then owns nothing.
HKEY CRegKey::Detach()
{
    HKEY key = m_hKey;
    m_hKey = nullptr;
    return key;
}

void CRegKey::Attach(HKEY key)
{
    // Any handle already held is closed first, so attaching never leaks the previous one.
    Close();
    m_hKey = key;
}

LSTATUS CRegKey::QueryValue(const QString& name, DWORD* type, QByteArray* data) const
{
    DWORD valueType = REG_NONE;
    DWORD size = 0;
    // The first call passes no buffer and only learns the stored size.
    LSTATUS status = RegQueryValueEx(m_hKey, name, &valueType, nullptr, &size);
    // The value can grow between asking for the size and reading it: ask again.
    for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
        QByteArray buffer(qsizetype(size), Qt::Uninitialized);
        DWORD got = size;
        // A zero-length value is read with a null buffer.
        status = RegQueryValueEx(m_hKey, name, &valueType, size ? buffer.data() : nullptr, &got);
        if (status == ERROR_MORE_DATA) {
            size = got;
            status = ERROR_SUCCESS;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        // Cuts the buffer to the bytes actually read, since the value may have shrunk since its
        // size was asked for.
        buffer.truncate(got);
        if (type)
            *type = valueType;
        if (data)
            *data = buffer;
        return ERROR_SUCCESS;
    }
    // Any failure returns before *type or *data is touched.
    return status == ERROR_SUCCESS ? ERROR_MORE_DATA : status;
}

LSTATUS CRegKey::QueryStringValue(const QString& name, QString* value, DWORD maxChars) const
{
    QByteArray data;
    const LSTATUS status = queryTyped(*this, name, { REG_SZ, REG_EXPAND_SZ }, &data);
    if (status != ERROR_SUCCESS)
        return status;
    const QString text = stringFromBytes(data);
    // The length counts characters without the terminator: "abc" fits maxChars 3 and gives
    // ERROR_MORE_DATA with 2, leaving *value unchanged.
    if (DWORD(text.size()) > maxChars)
        return ERROR_MORE_DATA;
    if (value)
        *value = text;
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::SetStringValue(const QString& name, const QString& value, DWORD type)
{
    // Only the two string types are accepted; any other type writes nothing.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_INVALID_PARAMETER;
    const QByteArray bytes = utf16Bytes(value, true);
    return RegSetValueEx(m_hKey, name, type, bytes.constData(), DWORD(bytes.size()));
}

LSTATUS CRegKey::QueryMultiStringValue(const QString& name, QStringList* value) const
{
    QByteArray data;
    const LSTATUS status = queryTyped(*this, name, { REG_MULTI_SZ }, &data);
    if (status != ERROR_SUCCESS)
        return status;
    // Items end with a terminator each; an empty item (the second terminator) ends the list.
    QStringList items;
    const QString text = textFromBytes(data);
    qsizetype start = 0;
    while (start < text.size()) {
        // For the units "one\0two\0\0" the loop yields ["one", "two"]; a last item without a
        // terminator is still taken, and empty data gives an empty list.
        qsizetype end = text.indexOf(QChar(u'\0'), start);
        if (end < 0)
            end = text.size();
        if (end == start)
            break;
        items << text.mid(start, end - start);
        start = end + 1;
    }
    if (value)
        *value = items;
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::SetMultiStringValue(const QString& name, const QStringList& value)
{
    // Each item is written with its terminator, then one more terminator ends the list. An empty
    // list is stored as two zero bytes, which reads back as an empty list. One bad item rejects
    // the call before anything is written.
    QByteArray bytes;
    for (const QString& item : value) {
        // An empty or zero-containing item would end the list early on reading.
        if (item.isEmpty() || item.contains(QChar(u'\0')))
            return ERROR_INVALID_PARAMETER;
        bytes += utf16Bytes(item, true);
    }
    bytes.append(2, '\0');
    return RegSetValueEx(m_hKey, name, REG_MULTI_SZ, bytes.constData(), DWORD(bytes.size()));
}

LSTATUS CRegKey::QueryDWORDValue(const QString& name, DWORD* value) const
{
    return queryNumber(*this, name, REG_DWORD, value);
}

LSTATUS CRegKey::SetDWORDValue(const QString& name, DWORD value)
{
    // Stores the 4 bytes in host order, which is what queryNumber copies back.
    return RegSetValueEx(m_hKey, name, REG_DWORD, &value, sizeof value);
}

LSTATUS CRegKey::QueryQWORDValue(const QString& name, QWORD* value) const
{
    return queryNumber(*this, name, REG_QWORD, value);
}

LSTATUS CRegKey::SetQWORDValue(const QString& name, QWORD value)
{
    return RegSetValueEx(m_hKey, name, REG_QWORD, &value, sizeof value);
}

LSTATUS CRegKey::QueryBinaryValue(const QString& name, QByteArray* value) const
{
    QByteArray data;
    const LSTATUS status = queryTyped(*this, name, { REG_BINARY }, &data);
    if (status != ERROR_SUCCESS)
        return status;
    if (value)
        *value = data;
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::SetBinaryValue(const QString& name, const QByteArray& value)
{
    // Stored as given, with no size rule, unlike the numeric types.
    return RegSetValueEx(m_hKey, name, REG_BINARY, value.constData(), DWORD(value.size()));
}

LSTATUS CRegKey::DeleteValue(const QString& name)
{
    return RegDeleteValue(m_hKey, name);
}

LSTATUS CRegKey::DeleteSubKey(const QString& subKey)
{
    return RegDeleteKey(m_hKey, subKey);
}

LSTATUS CRegKey::RecurseDeleteKey(const QString& subKey)
{
    // An empty name would empty this key itself; ATL's RecurseDeleteKey names a sub-key.
    if (subKey.isEmpty())
        return ERROR_INVALID_PARAMETER;
    return RegDeleteTree(m_hKey, subKey);
}

LSTATUS CRegKey::EnumKey(DWORD index, QString* name, DWORD maxChars) const
{
    // No stored name is longer than the registry's name limit, so a larger bound changes nothing.
    const DWORD bound = std::min<DWORD>(maxChars, 16383);
    QVarLengthArray<char16_t, kMaxKeyNameChars + 1> buffer(qsizetype(bound) + 1);
    // The capacity passed in counts the terminator; on success chars comes back as the name's
    // length, and *name is set only then.
    DWORD chars = bound + 1;
    const LSTATUS status = RegEnumKeyEx(m_hKey, index, buffer.data(), &chars);
    if (status == ERROR_SUCCESS && name)
        *name = QString::fromUtf16(buffer.data(), chars);
    return status;
}

} // namespace Platform
