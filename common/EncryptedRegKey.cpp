/*
 * Wraps one registry key handle whose values pass through EncryptedValue::Encode and Decode with a
 * shared SID-bound key. The constructor derives the key before any value can be read or written;
 * Open, SetValue and QueryValue all work on m_hKey, which Close and the destructor release.
 */
#include "common/EncryptedRegKey.h"

#include "common/CryptKey.h"
#include "common/EncryptedValue.h"

using namespace Platform;

CEncryptedRegKey::CEncryptedRegKey()
    : CEncryptedRegKey(SidGlobalCryptKey())
{
}

CEncryptedRegKey::CEncryptedRegKey(CSidGlobalCryptKey& key)
    : m_key(key)
{
    // Without a derived key, Crypt fails and every SetValue and QueryValue would return false.
    m_key.EnsureKey();
}

CEncryptedRegKey::~CEncryptedRegKey()
{
    Close();
}

void CEncryptedRegKey::Close()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

bool CEncryptedRegKey::Open(HKEY root, const QString& subKey, bool create, REGSAM extraAccess)
{
    HKEY opened = nullptr;
    LSTATUS status;
    if (create)
        status = RegCreateKeyEx(root, subKey, 0, extraAccess | KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &opened);
    else
        status = RegOpenKeyEx(root, subKey, 0, extraAccess | KEY_READ, &opened);
    if (status != ERROR_SUCCESS)
        return false;
    // The old handle is closed only after the new one opened, so a failed Open keeps the previous
    // key usable.
    Close();
    m_hKey = opened;
    return true;
}

bool CEncryptedRegKey::SetValue(const QString& name, const QString& text)
{
    if (!m_hKey)
        return false;
    QByteArray stored;
    if (!EncryptedValue::Encode(m_key, text, &stored))
        return false;
    return RegSetValueEx(m_hKey, name, REG_BINARY, stored.constData(), static_cast<DWORD>(stored.size()))
        == ERROR_SUCCESS;
}

bool CEncryptedRegKey::QueryValue(const QString& name, QString* text)
{
    if (!m_hKey)
        return false;
    // The buffer holds kMaxStoredBytes, the largest stream Decode accepts; it is cut down to the
    // byte count actually returned before decoding.
    QByteArray stored(EncryptedValue::kMaxStoredBytes, Qt::Uninitialized);
    DWORD type = REG_NONE;
    DWORD bytes = static_cast<DWORD>(stored.size());
    if (RegQueryValueEx(m_hKey, name, &type, stored.data(), &bytes) != ERROR_SUCCESS || type != REG_BINARY)
        return false;
    stored.truncate(static_cast<qsizetype>(bytes));
    return EncryptedValue::Decode(m_key, stored, text);
}
