// Google+ without a browser: the action table as the agent registers it (queue order, --only
// names, each action's name and the properties it names), the three site addresses, the
// privacy selector's options and the login's readers of addresses and profile links.

#include "QtPrinters.h"

#include "agent/app/AgentActions.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/SiteAddresses.h"
#include "agent/engine/WebAction.h"
#include "agent/networks/google/GoogleBases.h"
#include "agent/networks/google/GoogleLogin.h"
#include "agent/networks/google/GoogleSelectors.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::Network;

// The notification check list's properties, in its queue order (data-dest 1 is e-mail, 2 the
// phone).
const char* const kNotificationProperties[] = { "FEmailMentionsYouInPost", "FEmailSharesPostWithYou",
    "FEmailSharesPostFromYourCircle", "FEmailCommentsYourPost", "FEmailCommentsPostYouCommented",
    "FEmailSharesYourContent", "FPhoneMentionsYouInPost", "FPhoneSharesPostWithYou", "FPhoneSharesPostFromYourCircle",
    "FPhoneCommentsYourPost", "FPhoneCommentsPostYouCommented", "FPhoneSharesYourContent", "FEmailAddsYouToCircle",
    "FEmailSuggestsTotAddToYorCircles", "FEmailMyContactJoinsGplus", "FPhoneAddsYouToCircle",
    "FPhoneSuggestsTotAddToYorCircles", "FPhoneMyContactJoinsGplus", "FEmailTagsYouInPhoto", "FEmailTagsYourPhoto",
    "FEmailSuggestsProfilePhoto", "FEmailCommentsPhotoYouTaged", "FEmailSharesPhotoWithYou", "FPhoneTagsYouInPhoto",
    "FPhoneTagsYourPhoto", "FPhoneSuggestsProfilePhoto", "FPhoneCommentsPhotoYouTaged", "FPhoneSharesPhotoWithYou",
    "FEmailInvitesYouToVideo", "FEmailStartsHangoutWithYou", "FPhoneInvitesYouToVideo", "FPhoneStartsHangoutWithYou",
    "FEmailInvitesYouToEvent", "FEmailRemindsAboutEvent", "FEmailTakesActionOnYourEvent", "FPhoneInvitesYouToEvent",
    "FPhoneRemindsAboutEvent", "FPhoneTakesActionOnYourEvent", "FEmailInvitesYouToManagePages",
    "FPhoneInvitesYouToManagePages", "FEmailInvitesYouToCommunity", "FEmailSharesWithYourCommunity",
    "FPhoneInvitesYouToCommunity", "FPhoneSharesWithYourCommunity" };

// Each name goes through fromLatin1, so only ASCII names compare as written; the order and any
// duplicates of the list are kept, which the order checks below depend on.
QStringList Names(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The registry is cleared both before and after each test, so site addresses written by SetSite in
// one test are never seen by the next, and the defaults of Google's real sites hold unless a test
// sets its own.
class GoogleLogic : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Writes one site address as a string value under the agent's Sites key, named by the site's
    // display name, the same name SiteName returns. An ASSERT inside this void helper returns only
    // from the helper, so the calling test goes on after a failed write.
    void SetSite(const char* name, const char* address)
    {
        Platform::CRegKey sites;
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(
            sites.SetStringValue(QString::fromLatin1(name), QString::fromLatin1(address)), Platform::ERROR_SUCCESS);
    }

    LumiveilTest::TestEnvironment env;
};

// The queues, the --only names and the login come from Google's one table, as the agent
// registers it; the order is the network's settings order in both modes.
TEST_F(GoogleLogic, TheTableGivesTheQueuesAndTheOnlyNames)
{
    // Each test registers the actions against its own settings object; the property check in the
    // next test compares pointers, so it relies on the actions holding properties of this very
    // object.
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);

    const QStringList order = Names({ "Google::CGoogleWhoCanInteract", "Google::CGoogleWhoCanHangout",
        "Google::CGoogleNotifications", "Google::CGoogleGeneral", "Google::CGoogleProfile", "Google::CGooglePhotos",
        "Google::CGoogleEndorsements" });
    // Both the review queue and the update queue must come from the table and keep the same order,
    // so the loop checks each mode against the one expected list.
    for (const bool review : { true, false }) {
        const Engine::CQueueOrder settingsQueue = registry.SettingsQueue(Network::GooglePlus, review);
        EXPECT_TRUE(settingsQueue.fromTable);
        EXPECT_EQ(settingsQueue.names, order);
        const Engine::CQueueOrder loginQueue = registry.LoginQueue(Network::GooglePlus, review);
        EXPECT_TRUE(loginQueue.fromTable);
        EXPECT_EQ(loginQueue.names, Names({ "Google::CGoogleLogin" }));
    }
    // The log names are the class names without the namespace and without the leading C, in the
    // same queue order as above.
    EXPECT_EQ(App::SettingsActionLogNames(QStringLiteral("Google+")),
        Names({ "GoogleWhoCanInteract", "GoogleWhoCanHangout", "GoogleNotifications", "GoogleGeneral", "GoogleProfile",
            "GooglePhotos", "GoogleEndorsements" }));
    EXPECT_EQ(App::LoginActionLogNames(QStringLiteral("Google+")), Names({ "GoogleLogin" }));

    // The login needs its user; the settings phase gives none.
    CUser user;
    user.m_orgName = QStringLiteral("Google+");
    // An empty argument list gives no login action, while the same class name with a user pointer
    // gives one.
    EXPECT_FALSE(registry.Create(QStringLiteral("Google::CGoogleLogin"), {}));
    const std::unique_ptr<CWebAction> login = registry.Create(QStringLiteral("Google::CGoogleLogin"), { &user });
    ASSERT_TRUE(login);
    // The action's own name keeps the leading C that the log names drop.
    EXPECT_EQ(login->GetName(), QStringLiteral("CGoogleLogin"));
    EXPECT_EQ(login->m_optional, 0);
}

// Each action is named as its class, clones into the same class and names the properties an
// update needs, in order.
TEST_F(GoogleLogic, EachActionNamesItsClassAndItsProperties)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);

    // Built in the array's order, because the action must name its properties in queue order, not
    // merely the same set.
    QStringList notifications;
    for (const char* name : kNotificationProperties)
        notifications << QString::fromLatin1(name);
    const std::pair<const char*, QStringList> cases[] = {
        { "Google::CGoogleWhoCanInteract", Names({ "EWhoCanSendYouNotifications", "EWhoCanCommentYourPosts" }) },
        { "Google::CGoogleWhoCanHangout",
            Names({ "EHangoutCircles", "EHangoutEveryoneElse", "FGetNotifiedHangoutRequest" }) },
        { "Google::CGoogleNotifications", notifications },
        { "Google::CGoogleGeneral",
            Names({ "FSubscriptFriends", "FSubscriptOutside", "FChangePresentation", "FAddHashtags",
                "FLocationSharing" }) },
        { "Google::CGoogleProfile",
            Names({ "FShowCommuntiesPosts", "FShowInSearchResults", "FAllowSendMessageFromProfile",
                "EWhoCanSendMessageFromProfile", "FShowProfileTabsPhotos", "FShowProfileTabsVideos",
                "FShowProfileTabsPlusOne", "FShowProfileTabsReviews" }) },
        { "Google::CGooglePhotos",
            Names({ "FShowPhotosGeoLocation", "FAllowDownloadPhotos", "FFindMyFaceOnPhotos", "FAutoApproveTags",
                "FShowDrivePhotos", "FAutoAwesomePhotos" }) },
        { "Google::CGoogleEndorsements", Names({ "FShareEndorsements" }) },
    };
    for (const auto& [className, properties] : cases) {
        SCOPED_TRACE(className);
        const std::unique_ptr<CWebAction> action = registry.Create(QString::fromLatin1(className), {});
        ASSERT_TRUE(action);
        // section with start 1 keeps everything after the first "::", so "Google::CGoogleProfile"
        // becomes "CGoogleProfile", the name both the action and its clone must report.
        const QString ownName = QString::fromLatin1(className).section(QStringLiteral("::"), 1);
        EXPECT_EQ(action->GetName(), ownName);
        // Clone hands back a raw pointer; the unique_ptr takes ownership so the clone is freed at
        // the end of each case.
        const std::unique_ptr<CWebAction> clone(action->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetName(), ownName);
        QStringList named;
        // Each property is found by pointer identity among the Google+ settings; a property held
        // nowhere there keeps the placeholder, so a mismatch shows in the failure output rather
        // than being skipped. If two keys held the same pointer, the last one would win.
        for (const Settings::IProperty* property : action->m_properties) {
            QString name = QStringLiteral("(not a Google+ property)");
            for (const auto& [key, value] : settings.m_google.Properties()) {
                if (value == property)
                    name = key;
            }
            named << name;
        }
        EXPECT_EQ(named, properties);
    }
}

// Google's three sites are address settings of their own, each defaulting to Google's real site;
// the profile link's host is the Google+ site's, with its port when it has one.
TEST_F(GoogleLogic, TheThreeSitesAndTheProfileHost)
{
    const struct {
        Google::Base base;
        const char* name;
        const char* real;
    } bases[] = {
        { Google::Base::Accounts, "Google Accounts", "https://accounts.google.com" },
        { Google::Base::Settings, "Google Settings", "https://www.google.com" },
        { Google::Base::Plus, "Google+", "https://plus.google.com" },
    };
    for (const auto& base : bases) {
        SCOPED_TRACE(base.name);
        EXPECT_EQ(Google::SiteName(base.base), QString::fromLatin1(base.name));
        QString url;
        ASSERT_TRUE(Google::BaseUrl(base.base, QStringLiteral("/settings/plus"), &url));
        EXPECT_EQ(url, QString::fromLatin1(base.real) + QStringLiteral("/settings/plus"));
    }
    QString host;
    ASSERT_TRUE(Google::PlusHostName(&host));
    EXPECT_EQ(host, QStringLiteral("plus.google.com"));

    // The Google+ address ends in a slash while the Settings one does not: the host read back
    // keeps the port but not the slash, and the Settings path is joined without a doubled slash.
    SetSite("Google+", "http://plus.google.localhost:8123/");
    SetSite("Google Settings", "http://www.google.localhost:8123");
    SetSite("Google Accounts", "http://accounts.google.example:8123");
    ASSERT_TRUE(Google::PlusHostName(&host));
    EXPECT_EQ(host, QStringLiteral("plus.google.localhost:8123"));
    QString url;
    ASSERT_TRUE(Google::BaseUrl(Google::Base::Settings, QStringLiteral("/settings/account"), &url));
    EXPECT_EQ(url, QStringLiteral("http://www.google.localhost:8123/settings/account"));
    // Plain http off the machine would carry the password in the clear: refused, and said.
    QString error;
    // Set beforehand so the check below can show that a refused address leaves the output
    // untouched instead of emptying it.
    url = QStringLiteral("untouched");
    EXPECT_FALSE(Google::BaseUrl(Google::Base::Accounts, QStringLiteral("/ServiceLogin"), &url, &error));
    EXPECT_EQ(url, QStringLiteral("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("Google Accounts"))) << error.toStdString();
}

// The five options of the privacy list, in page order, and which value writes which option:
// Specific People is read but never written, nor is an undefined value.
TEST_F(GoogleLogic, PrivacyOptionsTable)
{
    // Each row gives a page option, the value reading it yields, and the option that writing that
    // value selects.
    const struct {
        int option;
        int value;
        int writtenBy; // the option that writes value; -1 never written
    } cases[] = {
        { 0, Settings::GoogleExtendedCircles, 0 },
        { 1, Settings::GoogleAnyone, 1 },
        { 2, Settings::GoogleYourCircles, 2 },
        { 3, Settings::GoogleOnlyYou, 3 },
        { 4, Settings::GoogleSpecificPeople, -1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mshtml::GooglePrivacyValueOfOption(c.option), c.value) << c.option;
        EXPECT_EQ(Mshtml::GooglePrivacyOptionOfValue(c.value), c.writtenBy) << c.value;
    }
    // Options outside the five, on either side, read as undefined rather than as a neighbouring
    // audience.
    for (const int option : { -1, 5, 6 })
        EXPECT_EQ(Mshtml::GooglePrivacyValueOfOption(option), Settings::GoogleUndefined) << option;
    // Values with no option of their own, including the unused value and a negative one, write
    // nothing and give -1.
    for (const int value : { int(Settings::GoogleUnused5), int(Settings::GoogleUndefined), -1 })
        EXPECT_EQ(Mshtml::GooglePrivacyOptionOfValue(value), -1) << value;
}

// What the login reads from addresses: the page's path, the security check's page, and the
// account id of a profile link, which must be on the Google+ site.
TEST_F(GoogleLogic, LoginReadersTable)
{
    // Each address maps to its path in lower case, without scheme, host, query, fragment or the
    // leading and trailing slashes; an address with no path gives an empty string, and
    // about:blank, which has no host, is kept whole.
    const std::pair<const char*, const char*> paths[] = {
        { "https://www.google.com/settings/account?hl=en", "settings/account" },
        { "http://www.google.localhost:8123/Settings/PersonalInfo/#top", "settings/personalinfo" },
        { "https://www.google.com/settings/general-light", "settings/general-light" },
        { "https://accounts.google.com/signin/challenge/sl/password?x=1", "signin/challenge/sl/password" },
        { "https://accounts.google.com", "" },
        { "about:blank", "about:blank" },
    };
    for (const auto& [url, path] : paths)
        EXPECT_EQ(Google::PagePath(QString::fromLatin1(url)), QString::fromLatin1(path)) << url;

    // The check matches "signin/challenge" itself or with further segments after a slash; a longer
    // last segment such as "challenges" does not count.
    EXPECT_TRUE(Google::IsSecurityCheckPath(QStringLiteral("signin/challenge")));
    EXPECT_TRUE(Google::IsSecurityCheckPath(QStringLiteral("signin/challenge/ipp")));
    EXPECT_FALSE(Google::IsSecurityCheckPath(QStringLiteral("signin/challenges")));
    EXPECT_FALSE(Google::IsSecurityCheckPath(QStringLiteral("servicelogin")));

    // A profile link yields its id only when its host, compared without regard to case and with
    // its port, equals the given host and its path is exactly the id followed by "about".
    const struct {
        const char* href;
        const char* host;
        const char* id;
    } links[] = {
        { "https://plus.google.com/112233445566778899/about", "plus.google.com", "112233445566778899" },
        { "http://plus.google.localhost:8123/1234/about", "plus.google.localhost:8123", "1234" },
        { "HTTP://PLUS.GOOGLE.COM/77/about", "plus.google.com", "77" },
        { "http://plus.google.localhost:9999/1234/about", "plus.google.localhost:8123", "" },
        { "https://evil.example/plus.google.com.x/1234/about", "plus.google.com", "" },
        { "https://plus.google.com/u/0/1234/about", "plus.google.com", "" },
        { "https://plus.google.com/1234", "", "" },
    };
    // The failing rows give an empty id: a different port, the Google+ host appearing only inside
    // the path of another site, a "u/0" prefix before the id, and a link without "about", where
    // the empty host shows the host check is not what rejects it.
    for (const auto& link : links) {
        EXPECT_EQ(Google::ProfileIdFromHref(QString::fromLatin1(link.href), QString::fromLatin1(link.host)),
            QString::fromLatin1(link.id))
            << link.href;
    }
}

} // namespace
