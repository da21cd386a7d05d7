// The account's registry side of the settings: the stored policy, restore points and the
// current account.

#include "agent/policy/Settings.h"

#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/PolicyDocument.h"
#include "common/EncryptedRegKey.h"
#include "common/ProfileKeys.h"

#include <algorithm>

using namespace Platform;

namespace Settings {

namespace {

const QString kPolicyValue = QStringLiteral("Policy");

// Software\Vantorel\Lumiveil\<network>\Users\<id>\RestorePoints, or empty when the network
// or id cannot name a key.
QString restorePointsKey(const QString& network, const QString& id)
{
    // A network or id that cannot be a single key name gets no path at all, so it can never reach
    // outside its user key.
    if (!UserKeys::IsKeyName(network) || !UserKeys::IsKeyName(id))
        return QString();
    return UserKeys::UserKey(network, id) + QStringLiteral("\\RestorePoints");
}

// Opens the key under the current user's hive in the profile key view and reads one value; false
// when the key cannot be opened or the value not read.
bool readEncrypted(const QString& keyPath, const QString& name, QString* text)
{
    CEncryptedRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, keyPath, false, ProfileKeys::kViewFlag))
        return false;
    return key.QueryValue(name, text);
}

} // namespace

// The encrypted Policy value under the account's user key, or an empty string when either name is
// not a valid key name, the key cannot be opened or the value cannot be read. Callers treat empty
// as no stored policy.
QString CSettings::ReadStoredPolicy(const QString& id, const QString& network)
{
    if (!UserKeys::IsKeyName(id) || !UserKeys::IsKeyName(network))
        return QString();
    QString text;
    if (!readEncrypted(UserKeys::UserKey(network, id), kPolicyValue, &text))
        return QString();
    return text;
}

bool CSettings::HasStoredPolicy() const
{
    return !ReadStoredPolicy(m_id, m_orgName).isEmpty();
}

// Without an id there is no account to read for. When the stored text does not parse, the current
// settings are left as they are and false is returned.
bool CSettings::LoadStoredPolicy()
{
    if (m_id.isEmpty())
        return false;
    const QString text = ReadStoredPolicy(m_id, m_orgName);
    pugi::xml_document document;
    if (!ParsePolicyDocument(text, &document))
        return false;
    // The parsed document goes into the current site's settings, with the Facebook settings passed
    // only when Facebook is the current network.
    LoadStoredFromDocument(document, CurrentSiteSettings(), FacebookIfCurrent());
    return true;
}

// Writes the policy built from the current settings, reloads it into the settings and calls
// m_policyChanged only when the written text differs from the one stored before.
bool CSettings::SavePolicy()
{
    if (m_id.isEmpty() || !UserKeys::IsKeyName(m_id) || !UserKeys::IsKeyName(m_orgName))
        return false;
    const QString text = BuildPolicyDocument();
    CEncryptedRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, UserKeys::UserKey(m_orgName, m_id), true, ProfileKeys::kViewFlag))
        return false;
    QString old;
    // The result is not checked: with no earlier value old stays empty, so any non-empty new text
    // counts as a change.
    key.QueryValue(kPolicyValue, &old);
    if (!key.SetValue(kPolicyValue, text))
        return false;
    // The write handle is closed before LoadStoredPolicy opens the key again to read the text
    // back. A failed reload does not change the true result.
    key.Close();
    LoadStoredPolicy();
    if (text != old && m_policyChanged)
        m_policyChanged();
    return true;
}

// Names of the account's restore-point values, trimmed, without blanks or duplicates, and sorted.
// Because CreateRestorePoint names them "yyyy-MM-dd HH:mm:ss", string order is also time order.
QStringList CSettings::ListRestorePoints(const QString& network, const QString& id)
{
    const QString path = restorePointsKey(network, id);
    if (path.isEmpty())
        return {};
    CRegKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ | ProfileKeys::kViewFlag) != ERROR_SUCCESS)
        return {};
    QStringList names;
    for (DWORD index = 0;; ++index) {
        char16_t buffer[kMaxKeyNameChars + 1];
        // On input chars is the buffer's capacity in characters; on return it holds the name's
        // length without the terminator, which is the length fromUtf16 is given.
        DWORD chars = kMaxKeyNameChars + 1;
        const LSTATUS status = RegEnumValue(key, index, buffer, &chars, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // A value whose name cannot be read at this index, such as one longer than the buffer, is
        // skipped and enumeration goes on with the next index.
        if (status != ERROR_SUCCESS)
            continue;
        const QString name = QString::fromUtf16(buffer, chars).trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the stored policy into a new restore point. Nothing is done when there is no stored
// policy.
void CSettings::CreateRestorePoint(const QString& network, const QString& id) const
{
    const QString path = restorePointsKey(network, id);
    if (path.isEmpty())
        return;
    const QString stored = ReadStoredPolicy(id, network);
    if (stored.isEmpty())
        return;

    // Keep the first restore point ever made and replace the latest one.
    QStringList names = ListRestorePoints(network, id);
    // The last name in sorted order is deleted until at most one is left. Example: [A, B, C] loses
    // C, then B, so A remains and the new point becomes the second.
    while (names.size() >= 2) {
        CRegKey key;
        if (key.Open(HKEY_CURRENT_USER, path, KEY_READ | KEY_SET_VALUE | ProfileKeys::kViewFlag) != ERROR_SUCCESS
            || key.DeleteValue(names.last()) != ERROR_SUCCESS) {
            // A name that was listed trimmed cannot be deleted by that name; stop rather than
            // loop forever.
            break;
        }
        names = ListRestorePoints(network, id);
    }

    CEncryptedRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, path, true, ProfileKeys::kViewFlag))
        return;
    // The value is named by the current time to the second, so two points made in the same second
    // share one name. The write's result is not checked.
    key.SetValue(Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stored);
}

// Reads a restore point of the current account and applies its text through ApplyPolicyDocument;
// this does not save it as the stored policy.
bool CSettings::LoadRestorePoint(const QString& name)
{
    const QString path = restorePointsKey(m_orgName, m_id);
    if (path.isEmpty() || name.isEmpty())
        return false;
    QString text;
    if (!readEncrypted(path, name, &text))
        return false;
    return ApplyPolicyDocument(text);
}

// Copies the account's identity into the settings and saves the user. The user is made the current
// org and user only when no unattended job is running.
void CSettings::SetUser(CUser& user)
{
    m_orgName = user.m_orgName;
    m_email = user.m_email;
    m_id = user.m_id;
    m_userName = user.m_userName;
    user.Save();
    // The query is optional; an empty function counts as not unattended.
    if (m_isUnattendedJob && m_isUnattendedJob())
        return;
    SetCurrentOrgName(m_orgName);
    SetCurrentUser(m_orgName, m_id);
}

} // namespace Settings
