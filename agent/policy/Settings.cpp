/*
 * Routes the application-wide settings to the properties of the current network and applies bulk
 * operations to them. SiteSettingsOf picks the current network by m_orgName, with the Facebook
 * object as the fall-back. Facebook's app entries join the bulk operations only while Facebook is
 * the current network, which FacebookIfCurrent decides by comparing addresses. Policy documents
 * are built from, and loaded into, the current network's properties through the PolicyDocument
 * functions.
 */
#include "agent/policy/Settings.h"

#include "agent/policy/PolicyDocument.h"

namespace Settings {

std::unique_ptr<CBasicSiteSettings> CreateSiteSettings(const QString& network)
{
    if (network == QLatin1String("LinkedIn"))
        return std::make_unique<CLinkedInSettings>();
    if (network == QLatin1String("Twitter"))
        return std::make_unique<CTwitterSettings>();
    if (network == QLatin1String("Google+"))
        return std::make_unique<CGoogleSettings>();
    // Any other name, including an empty one, gets Facebook's settings.
    return std::make_unique<CFacebookSettings>();
}

CBasicSiteSettings& CSettings::CurrentSiteSettings()
{
    // The non-const overload reuses the const one. The const_cast only removes the const that
    // std::as_const added to this non-const object.
    return const_cast<CBasicSiteSettings&>(std::as_const(*this).CurrentSiteSettings());
}

const CBasicSiteSettings& CSettings::CurrentSiteSettings() const
{
    const CBasicSiteSettings* site = SiteSettingsOf(m_orgName);
    // An empty or unknown m_orgName selects Facebook, so callers always get an object.
    return site ? *site : m_facebook;
}

CBasicSiteSettings* CSettings::SiteSettingsOf(const QString& network)
{
    return const_cast<CBasicSiteSettings*>(std::as_const(*this).SiteSettingsOf(network));
}

const CBasicSiteSettings* CSettings::SiteSettingsOf(const QString& network) const
{
    if (network == QLatin1String("Facebook"))
        return &m_facebook;
    if (network == QLatin1String("LinkedIn"))
        return &m_linkedIn;
    if (network == QLatin1String("Twitter"))
        return &m_twitter;
    if (network == QLatin1String("Google+"))
        return &m_google;
    return nullptr;
}

CFacebookSettings* CSettings::FacebookIfCurrent()
{
    // Compares addresses rather than names, so an unknown m_orgName, which also falls back to
    // m_facebook, counts as Facebook too.
    return &CurrentSiteSettings() == &m_facebook ? &m_facebook : nullptr;
}

const CFacebookSettings* CSettings::FacebookIfCurrent() const
{
    return &CurrentSiteSettings() == &m_facebook ? &m_facebook : nullptr;
}

QString CSettings::GetPolicyExtension(const QString& network)
{
    if (network == QLatin1String("Facebook"))
        return QStringLiteral(".fbpolicy");
    if (network == QLatin1String("LinkedIn"))
        return QStringLiteral(".lipolicy");
    if (network == QLatin1String("Twitter"))
        return QStringLiteral(".twpolicy");
    if (network == QLatin1String("Google+"))
        return QStringLiteral(".gppolicy");
    return QString();
}

QString CSettings::BuildPolicyDocument() const
{
    return Settings::BuildPolicyDocument(CurrentSiteSettings(), FacebookIfCurrent());
}

bool CSettings::ApplyPolicyDocument(const QString& document)
{
    pugi::xml_document parsed;
    // Properties change only after a successful parse, so a rejected document leaves every value
    // as it was.
    if (!ParsePolicyDocument(document, &parsed))
        return false;
    LoadPolicyFromDocument(parsed, CurrentSiteSettings(), FacebookIfCurrent());
    return true;
}

bool CSettings::AllMatchStored() const
{
    // Stops at the first mismatch, checking the properties first and then each app entry's own
    // agreement with its stored values.
    for (const auto& [name, property] : GetSiteSettings()) {
        if (!property->MatchesStored())
            return false;
    }
    if (const CFacebookSettings* facebook = FacebookIfCurrent()) {
        for (const CAppEntry& app : facebook->m_apps) {
            if (!app.AgreesWithStored())
                return false;
        }
    }
    return true;
}

void CSettings::RevertAll()
{
    for (const auto& [name, property] : GetSiteSettings())
        property->RevertToStored();
    if (CFacebookSettings* facebook = FacebookIfCurrent()) {
        for (CAppEntry& app : facebook->m_apps) {
            // App entries take part through their m_ECanSee and m_FNonrequired properties.
            app.m_ECanSee.RevertToStored();
            app.m_FNonrequired.RevertToStored();
        }
    }
}

void CSettings::TakeAllSiteValues()
{
    for (const auto& [name, property] : GetSiteSettings())
        property->TakeSiteValue();
    if (CFacebookSettings* facebook = FacebookIfCurrent()) {
        for (CAppEntry& app : facebook->m_apps) {
            app.m_ECanSee.TakeSiteValue();
            app.m_FNonrequired.TakeSiteValue();
        }
    }
}

void CSettings::ClearAccount()
{
    m_email.clear();
    m_id.clear();
    m_userName.clear();
    // The profile address belongs to the Facebook settings, so it is cleared only while Facebook
    // is current.
    if (FacebookIfCurrent())
        m_facebook.m_profileAddress.clear();
}

void CSettings::ResetAll()
{
    // Resets all four networks, not only the current one.
    m_facebook.Reset();
    m_linkedIn.Reset();
    m_twitter.Reset();
    m_google.Reset();
}

void CSettings::ResetAllKeepingFriends()
{
    // Swapping keeps the entries where they are: the flags stay the same objects.
    std::deque<CFriendEntry> friends;
    // ResetAll runs while m_facebook.m_friends is empty. The second swap puts the saved entries
    // back, and the list ResetAll left is dropped with the local deque.
    friends.swap(m_facebook.m_friends);
    ResetAll();
    m_facebook.m_friends.swap(friends);
}

QDateTime CSettings::Now() const
{
    // A clock set through SetClock takes precedence; otherwise the local current time is used.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

} // namespace Settings
