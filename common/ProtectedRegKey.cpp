/*
 * Wraps an owned registry key handle and stores string values either as plain REG_SZ or, by
 * default, as REG_BINARY encrypted with a CGlobalCryptKey through EncryptedValue. Attach and
 * Detach move ownership of the handle, and the destructor closes whatever handle is still
 * attached. Reads go through the buffer QueryValue; the QString overload wraps it with a temporary
 * buffer that it zeroes afterwards.
 */
#include "common/ProtectedRegKey.h"

#include "common/CryptKey.h"
#include "common/EncryptedValue.h"

#include <cstring>
#include <vector>

using namespace Platform;

CProtectedRegKey::CProtectedRegKey()
    : CProtectedRegKey(UserGlobalCryptKey())
{
}

CProtectedRegKey::CProtectedRegKey(CGlobalCryptKey& key)
    : m_key(key)
{
    m_key.EnsureKey();
}

CProtectedRegKey::~CProtectedRegKey()
{
    Attach(nullptr);
}

void CProtectedRegKey::Attach(HKEY key)
{
    // Attaching the handle already held does not close it, so re-attaching the same key keeps it
    // usable.
    if (m_hKey && m_hKey != key)
        RegCloseKey(m_hKey);
    m_hKey = key;
}

HKEY CProtectedRegKey::Detach()
{
    HKEY key = m_hKey;
    m_hKey = nullptr;
    return key;
}

bool CProtectedRegKey::SetValue(const QString& text, const QString& name)
{
    if (!m_hKey)
        return false;
    if (!m_encrypt) {
        // The byte size includes the terminator: "abc" gives (3 + 1) * 2 = 8 bytes.
        return RegSetValueEx(m_hKey, name, REG_SZ, text.utf16(), static_cast<DWORD>((text.size() + 1) * 2))
            == ERROR_SUCCESS;
    }
    QByteArray stored;
    if (!EncryptedValue::EncodeProtected(m_key, text, &stored))
        return false;
    const bool written = RegSetValueEx(m_hKey, name, REG_BINARY, stored.constData(), static_cast<DWORD>(stored.size()))
        == ERROR_SUCCESS;
    // The encrypted copy is zeroed whether or not the write succeeded.
    std::memset(stored.data(), 0, static_cast<std::size_t>(stored.size()));
    return written;
}

bool CProtectedRegKey::QueryValue(char16_t* buffer, const QString& name, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return false;
    // capacity counts characters but the registry call takes bytes: 256 characters are 512 bytes.
    const DWORD bufferBytes = capacity * static_cast<DWORD>(sizeof(char16_t));
    DWORD type = REG_NONE;
    DWORD bytes = bufferBytes;
    const LSTATUS status = m_hKey ? RegQueryValueEx(m_hKey, name, &type, buffer, &bytes) : ERROR_INVALID_HANDLE;

    if (!m_encrypt) {
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return false;
        // A stored string need not carry its terminator; it must fit with one.
        DWORD chars = bytes / 2;
        if (chars > 0 && buffer[chars - 1] == u'\0')
            return true;
        // When the terminator is missing, one more character of room is needed: 4 characters read
        // with capacity 4 fail, while with capacity 5 they get buffer[4] = 0.
        if (chars >= capacity)
            return false;
        buffer[chars] = u'\0';
        return true;
    }

    if (status != ERROR_SUCCESS || type != REG_BINARY) {
        std::memset(buffer, 0, bufferBytes);
        return false;
    }
    if (!EncryptedValue::DecodeProtectedInPlace(m_key, buffer, static_cast<qsizetype>(bytes))) {
        // Never hand out a half-decrypted or unterminated buffer.
        std::memset(buffer, 0, bufferBytes);
        return false;
    }
    return true;
}

bool CProtectedRegKey::QueryValue(QString* text, const QString& name, DWORD capacity)
{
    if (capacity == 0)
        return false;
    std::vector<char16_t> buffer(capacity, u'\0');
    const bool read = QueryValue(buffer.data(), name, capacity);
    if (read)
        *text = QString::fromUtf16(buffer.data());
    std::memset(buffer.data(), 0, buffer.size() * sizeof(char16_t));
    return read;
}
