/*
 * Builds the registry paths of accounts and stores each account as a key whose default value holds
 * the user name and whose Signature value holds the record written through CEncryptedRegKey. Every
 * path built from an org name or id is checked with IsKeyName first, so an empty name, or one with
 * a backslash, never reaches the registry. Load and LoadExisting share LoadFromKey and differ only
 * in whether opening may create the key.
 */
#include "agent/accounts/User.h"

#include "common/EncryptedRegKey.h"
#include "common/ProfileKeys.h"

using namespace Platform;

namespace UserKeys {

QString UsersKey(const QString& orgName)
{
    return ProfileKeys::ProductKey() + u'\\' + orgName + QStringLiteral("\\Users");
}

QString UserKey(const QString& orgName, const QString& id)
{
    return UsersKey(orgName) + u'\\' + id;
}

bool IsKeyName(const QString& name)
{
    // An empty name would address the Users key itself, and a backslash would step into a sub-key.
    // For example, "a\b" is refused.
    return !name.isEmpty() && !name.contains(u'\\');
}

bool ReadAccountDword(const QString& orgName, const QString& id, const QString& name, DWORD* value)
{
    if (!IsKeyName(orgName) || !IsKeyName(id))
        return false;
    CRegKey key;
    return key.Open(HKEY_CURRENT_USER, UserKey(orgName, id), KEY_READ | ProfileKeys::kViewFlag) == ERROR_SUCCESS
        && key.QueryDWORDValue(name, value) == ERROR_SUCCESS;
}

bool WriteAccountDword(const QString& orgName, const QString& id, const QString& name, DWORD value)
{
    if (!IsKeyName(orgName) || !IsKeyName(id))
        return false;
    CRegKey key;
    return key.Create(HKEY_CURRENT_USER, UserKey(orgName, id),
               KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag)
        == ERROR_SUCCESS
        && key.SetDWORDValue(name, value) == ERROR_SUCCESS;
}

} // namespace UserKeys

bool CUser::Load(const QString& orgName, const QString& id, bool withPassword)
{
    return LoadFromKey(orgName, id, withPassword, true);
}

bool CUser::LoadExisting(const QString& orgName, const QString& id, bool withPassword)
{
    return LoadFromKey(orgName, id, withPassword, false);
}

bool CUser::LoadFromKey(const QString& orgName, const QString& id, bool withPassword, bool createKey)
{
    // Clearing first means a failed load leaves none of an earlier account's fields behind.
    Clear();
    if (UserKeys::IsKeyName(orgName) && UserKeys::IsKeyName(id)) {
        CEncryptedRegKey key;
        if (key.Open(HKEY_CURRENT_USER, UserKeys::UserKey(orgName, id), createKey, ProfileKeys::kViewFlag)) {
            QString text;
            if (key.QueryValue(UserKeys::SignatureValue(), &text)) {
                UserRecord::Parse(text, withPassword, this);
                // Set only after a record was found and parsed, so a failed read leaves the org
                // name cleared as well.
                m_orgName = orgName;
            }
        }
    }
    // Completeness is judged on the parsed fields. The password counts only when withPassword asks
    // for it.
    return !m_id.isEmpty() && !m_userName.isEmpty() && !m_email.isEmpty() && (!withPassword || !m_password.isEmpty());
}

bool CUser::Save()
{
    if (m_id.isEmpty() || m_email.isEmpty() || m_password.isEmpty())
        return false;
    if (!UserKeys::IsKeyName(m_orgName) || !UserKeys::IsKeyName(m_id))
        return false;
    // Every field, the org name included, must be storable in the record before anything is
    // written, so a refused field leaves the registry untouched.
    for (const QString* field : { &m_id, &m_userName, &m_email, &m_password, &m_orgName }) {
        if (!UserRecord::IsStorable(*field))
            return false;
    }
    const QString path = UserKeys::UserKey(m_orgName, m_id);
    {
        // The display name is a convenience copy; the record below is what counts.
        CRegKey plain;
        // A failure to create or write the plain key is ignored. The encrypted open below may
        // still create the key and store the record.
        if (plain.Create(
                HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ProfileKeys::kViewFlag)
            == ERROR_SUCCESS)
            plain.SetStringValue(QString(), m_userName);
    }
    CEncryptedRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, true, ProfileKeys::kViewFlag))
        return false;
    return key.SetValue(UserKeys::SignatureValue(), UserRecord::Build(*this, true));
}
