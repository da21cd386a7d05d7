/*
 * Stores the administrator profile as one encrypted registry value under the product key. Load
 * parses it into this object and Save writes it back, each through the key passed at construction
 * or else the process-wide SID-bound key.
 */
#include "common/Admin.h"

#include "common/CryptKey.h"
#include "common/EncryptedRegKey.h"
#include "common/ProfileKeys.h"

bool CAdmin::Load()
{
    // Clearing first means a missing key or value leaves every field empty, so the id check below
    // returns false.
    Clear();
    CEncryptedRegKey key(m_key ? *m_key : SidGlobalCryptKey());
    if (key.Open(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey(), true, ProfileKeys::kViewFlag)) {
        QString text;
        if (key.QueryValue(ValueName(), &text))
            UserRecord::Parse(text, true, this);
    }
    return m_id == Id();
}

bool CAdmin::Save()
{
    // Every field is checked before the key is opened, so a value that cannot be stored writes
    // nothing at all.
    if (!UserRecord::IsStorable(m_userName) || !UserRecord::IsStorable(m_email) || !UserRecord::IsStorable(m_password))
        return false;
    CEncryptedRegKey key(m_key ? *m_key : SidGlobalCryptKey());
    if (!key.Open(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey(), true, ProfileKeys::kViewFlag))
        return false;
    m_id = Id();
    return key.SetValue(ValueName(), UserRecord::Build(*this, false));
}
