/*
 * Checks the per-network property maps of the policy settings: how many properties each network
 * has and of which kinds, which are write-only, the starting and restrictive sides of chosen
 * switches, the key order of a map, Facebook's reset and app-entry agreement, and how CSettings
 * picks a network's map by name. Each test builds fresh settings objects, so every expected value
 * is the one a new object starts with. The helpers read a network only through Properties() and
 * Find(), and those maps are keyed by the properties' own names.
 */
#include "agent/policy/Settings.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Settings;

namespace {

// Counts the properties whose dynamic type is Kind or derives from it. The tests pick kinds whose
// counts add up to the map size, e.g. 3+1+1+1+13 = 19 for LinkedIn.
template <typename Kind> int countKind(const CBasicSiteSettings& settings)
{
    int count = 0;
    for (const auto& [name, property] : settings.Properties())
        count += dynamic_cast<const Kind*>(property) ? 1 : 0;
    return count;
}

// Collects the names of properties flagged write-only. It also checks that each map key equals the
// name the property holds, so a property filed under another name fails here.
QSet<QString> writeOnlyNames(const CBasicSiteSettings& settings)
{
    QSet<QString> names;
    for (const auto& [name, property] : settings.Properties()) {
        EXPECT_EQ(name, property->m_name);
        if (property->m_writeOnly)
            names.insert(name);
    }
    return names;
}

const CBoolProp& boolProp(const CBasicSiteSettings& settings, const char* name)
{
    // Null comes back both for a name absent from the map and for a property that is not a
    // CBoolProp.
    const auto* property = dynamic_cast<const CBoolProp*>(settings.Find(QString::fromLatin1(name)));
    EXPECT_NE(property, nullptr) << name;
    // Returned instead of dereferencing null, so after the failed check above the caller's loop
    // still runs and reports every name.
    static const CBoolProp missing(-5, -5);
    return property ? *property : missing;
}

} // namespace

TEST(SiteSettings, EachNetworkHasItsPropertiesOfTheRightKinds)
{
    CFacebookSettings facebook;
    EXPECT_EQ(facebook.Properties().size(), 68u);
    EXPECT_EQ(countKind<CPermissionProp>(facebook), 40);
    EXPECT_EQ(countKind<CBoolProp>(facebook), 28);

    CLinkedInSettings linkedIn;
    EXPECT_EQ(linkedIn.Properties().size(), 19u);
    EXPECT_EQ(countKind<CNetworkPermissionProp>(linkedIn), 3);
    EXPECT_EQ(countKind<CNetworkVisibilityProp>(linkedIn), 1);
    EXPECT_EQ(countKind<CMessageTypesProp>(linkedIn), 1);
    EXPECT_EQ(countKind<CInvitationsPermissionProp>(linkedIn), 1);
    EXPECT_EQ(countKind<CBoolProp>(linkedIn), 13);

    CTwitterSettings twitter;
    EXPECT_EQ(twitter.Properties().size(), 5u);
    EXPECT_EQ(countKind<CBoolProp>(twitter), 5);

    CGoogleSettings google;
    EXPECT_EQ(google.Properties().size(), 69u);
    EXPECT_EQ(countKind<CGooglePermissionProp>(google), 3);
    EXPECT_EQ(countKind<CGoogleHangoutProp>(google), 2);
    EXPECT_EQ(countKind<CBoolProp>(google), 64);
    // Find matches keys exactly, so these spellings are the ones the Google map is keyed by; a
    // differently spelt name would not be found.
    for (const char* misspelt : { "FShowCommuntiesPosts", "FSubscriptFriends", "FEmailSuggestsTotAddToYorCircles",
             "FPhoneCommentsPhotoYouTaged" })
        EXPECT_NE(google.Find(QString::fromLatin1(misspelt)), nullptr) << misspelt;
}

TEST(SiteSettings, WriteOnlyFlagsAndSwitchSides)
{
    CFacebookSettings facebook;
    const QSet<QString> expected
        = { "FLimitAudience", "EDefWhoCanSeeApps", "FDefRemoveNonrequired", "FRemoveAllNonrequired", "FClearSearches" };
    EXPECT_EQ(writeOnlyNames(facebook), expected);
    EXPECT_TRUE(writeOnlyNames(CGoogleSettings()).isEmpty());
    EXPECT_TRUE(writeOnlyNames(CLinkedInSettings()).isEmpty());

    // For a fresh object, initial is the value that both the policy side and the site side start
    // with, and restrictive is the value the switch holds as its restrictive one.
    struct Side {
        const char* name;
        int initial;
        int restrictive;
    };
    // The rows mix starting values of 1 and 0 with both restrictive values, and they include two
    // write-only switches, FClearSearches and FRemoveAllNonrequired.
    for (const Side& side : { Side { "FSecureBrowsing", 1, 1 }, Side { "FReviewPostsFriendsTag", 0, 1 },
             Side { "FClearSearches", 1, 1 }, Side { "FRemoveAllNonrequired", 0, 1 }, Side { "FBio", 0, 0 } }) {
        const CBoolProp& p = boolProp(facebook, side.name);
        EXPECT_EQ(p.m_policy, side.initial) << side.name;
        EXPECT_EQ(p.m_site, side.initial) << side.name;
        EXPECT_EQ(p.m_restrictive, side.restrictive) << side.name;
    }
    CLinkedInSettings linkedIn;
    EXPECT_EQ(boolProp(linkedIn, "FDisplayViewersBox").m_restrictive, 1);
    EXPECT_EQ(boolProp(linkedIn, "FSecureBrowsing").m_restrictive, 1);
    EXPECT_EQ(boolProp(linkedIn, "FCareer").m_restrictive, 0);
    CTwitterSettings twitter;
    EXPECT_EQ(boolProp(twitter, "FProtectTweets").m_restrictive, 1);
    EXPECT_EQ(boolProp(twitter, "FTailorAdds").m_restrictive, 0);
}

TEST(SiteSettings, MapIsOrderedByUtf16CodeUnits)
{
    CLinkedInSettings linkedIn;
    QStringList names;
    for (const auto& [name, property] : linkedIn.Properties())
        names.append(name);
    // The order goes by code units, so every E-prefixed name precedes every F-prefixed one, which
    // puts EMessageTypes first and FVentures last among LinkedIn's 19 keys.
    EXPECT_LT(names.indexOf("EWhoCanSeePhoto"), names.indexOf("FActivityBroadcast"));
    EXPECT_EQ(names.front(), QStringLiteral("EMessageTypes"));
    EXPECT_EQ(names.back(), QStringLiteral("FVentures"));

    // Code units, not locale or case-insensitive order: 'Z' (0x5A) sorts before 'a' (0x61), and
    // a surrogate pair (0xD83D...) sorts before U+FF01.
    Utf16Less less;
    EXPECT_TRUE(less(QStringLiteral("EZ"), QStringLiteral("Ea")));
    EXPECT_TRUE(less(QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xEF\xBC\x81")));
}

TEST(SiteSettings, FacebookResetForgetsFriendsAndApps)
{
    CFacebookSettings facebook;
    // Adds one friend and one app entry and changes m_EWhoCanFollowMe, so Reset has something to
    // undo in each of the three places checked below.
    facebook.m_friends.push_back({ QStringLiteral("1"), QStringLiteral("Ann"), CBoolProp(0, 0) });
    facebook.m_apps.push_back(CAppEntry { QStringLiteral("Some App"), {}, CBoolProp(0, 0) });
    facebook.m_EWhoCanFollowMe.SetValue(FacebookFriends);
    facebook.Reset();
    EXPECT_TRUE(facebook.m_friends.empty());
    EXPECT_TRUE(facebook.m_apps.empty());
    EXPECT_EQ(facebook.m_EWhoCanFollowMe.m_policy, FacebookUndefined);
}

TEST(SiteSettings, AppEntryAgreement)
{
    CAppEntry app { QStringLiteral("A b"), {}, CBoolProp(0, 0) };
    EXPECT_EQ(app.SectionName(), QStringLiteral("Ab"));
    app.m_ECanSee.m_stored = FacebookFriends;
    app.m_ECanSee.m_policy = FacebookFriends;
    app.m_FNonrequired.m_stored = 1;
    app.m_FNonrequired.m_policy = 0; // removing permissions is always in line
    EXPECT_TRUE(app.AgreesWithStored());
    app.m_FNonrequired.m_stored = 0;
    app.m_FNonrequired.m_policy = 1;
    // The reverse, stored 0 with policy 1, disagrees even though ECanSee still matches.
    EXPECT_FALSE(app.AgreesWithStored());
    app.m_FNonrequired.m_policy = 0;
    app.m_ECanSee.m_policy = FacebookOnlyMe;
    // With FNonrequired back in line, a differing ECanSee alone makes the entry disagree.
    EXPECT_FALSE(app.AgreesWithStored());
}

TEST(SettingsObject, GetSiteSettingsFollowsTheNetworkName)
{
    CSettings settings;
    // GetSiteSettings returns a reference to one network's own map, so the test compares
    // addresses. Any name not matched exactly, the empty one included, falls back to Facebook.
    EXPECT_EQ(&settings.GetSiteSettings(), &settings.m_facebook.Properties()); // empty name
    settings.m_orgName = QStringLiteral("Google+");
    EXPECT_EQ(&settings.GetSiteSettings(), &settings.m_google.Properties());
    settings.m_orgName = QStringLiteral("Twitter");
    EXPECT_EQ(&settings.GetSiteSettings(), &settings.m_twitter.Properties());
    settings.m_orgName = QStringLiteral("LinkedIn");
    EXPECT_EQ(&settings.GetSiteSettings(), &settings.m_linkedIn.Properties());
    settings.m_orgName = QStringLiteral("linkedin");
    // Matching is case-sensitive: lower-case "linkedin" gets Facebook's map.
    EXPECT_EQ(&settings.GetSiteSettings(), &settings.m_facebook.Properties());
    // A fresh CSettings starts with m_newPolicy 1 and m_newAccount 0.
    EXPECT_EQ(settings.m_newPolicy, 1);
    EXPECT_EQ(settings.m_newAccount, 0);

    EXPECT_EQ(CSettings::GetPolicyExtension("Facebook"), QStringLiteral(".fbpolicy"));
    EXPECT_EQ(CSettings::GetPolicyExtension("LinkedIn"), QStringLiteral(".lipolicy"));
    EXPECT_EQ(CSettings::GetPolicyExtension("Twitter"), QStringLiteral(".twpolicy"));
    EXPECT_EQ(CSettings::GetPolicyExtension("Google+"), QStringLiteral(".gppolicy"));
    // An unknown network name gets an empty extension rather than a default one.
    EXPECT_EQ(CSettings::GetPolicyExtension("MySpace"), QString());
}

TEST(SettingsObject, ClearAccountKeepsTheNetwork)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    settings.m_id = QStringLiteral("100");
    settings.m_email = QStringLiteral("a@b.c");
    settings.m_userName = QStringLiteral("Ann");
    settings.m_facebook.m_profileAddress = QStringLiteral("https://facebook.example/ann");
    // ClearAccount empties the id, email, user name and Facebook profile address but keeps
    // m_orgName, so GetSiteSettings still returns the same network's map afterwards.
    settings.ClearAccount();
    EXPECT_TRUE(settings.m_id.isEmpty());
    EXPECT_TRUE(settings.m_email.isEmpty());
    EXPECT_TRUE(settings.m_userName.isEmpty());
    EXPECT_TRUE(settings.m_facebook.m_profileAddress.isEmpty());
    EXPECT_EQ(settings.m_orgName, QStringLiteral("Facebook"));
}
