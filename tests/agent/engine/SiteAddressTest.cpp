// The site address setting and the rule that says whether an address lies on a site, without
// a browser: what a setting may be, what is refused and said, and which pages count as the
// site's own.

#include "agent/engine/SiteAddresses.h"
#include "agent/engine/SiteGuard.h"

#include "platform/registry/Registry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Each test starts and ends with a reset registry. SetUp creates the Sites key under HKLM, whose
// string value named after a network holds that network's site setting.
class SiteAddress : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
    }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment env;
    Platform::CRegKey sites;
};

// With no value under Sites, each of the four known networks resolves to its fixed address. An
// unknown network is refused: the out-argument stays as it was, and the error names the network.
TEST_F(SiteAddress, WithoutASettingEachNetworkHasItsRealSite)
{
    const std::pair<const char*, const char*> real[] = {
        { "Facebook", "https://www.facebook.com" },
        { "LinkedIn", "https://www.linkedin.com" },
        { "Twitter", "https://twitter.com" },
        { "Google+", "https://plus.google.com" },
    };
    for (const auto& [network, site] : real) {
        QString address;
        EXPECT_TRUE(Engine::SiteBaseAddress(QString::fromLatin1(network), &address)) << network;
        EXPECT_EQ(address, QString::fromLatin1(site));
    }
    // Presetting "untouched" shows that a refusal never writes the address.
    QString address = QStringLiteral("untouched");
    QString error;
    EXPECT_FALSE(Engine::SiteBaseAddress(QStringLiteral("MySpace"), &address, &error));
    EXPECT_EQ(address, QStringLiteral("untouched"));
    EXPECT_TRUE(error.contains(QStringLiteral("MySpace"))) << error.toStdString();
}

// One row of the setting table. When used is non-null, it is the address expected back. When it is
// null, the setting is refused, and saying must appear in the error.
struct SettingCase {
    const char* setting;
    const char* used; // null: refused
    const char* saying; // a part of the refusal
};

// Each value as the Facebook setting: used as it is (trimmed, trailing slashes dropped), or
// refused with a sentence that names the setting and the rule, never replaced by the real site.
TEST_F(SiteAddress, SettingTable)
{
    const SettingCase cases[] = {
        { "https://www.facebook.com", "https://www.facebook.com", nullptr },
        { " https://staging.example.org:8443// ", "https://staging.example.org:8443", nullptr },
        { "http://facebook.localhost:4711", "http://facebook.localhost:4711", nullptr },
        { "http://localhost:8080", "http://localhost:8080", nullptr },
        { "http://127.0.0.1:8080", "http://127.0.0.1:8080", nullptr },
        { "http://127.45.6.7", "http://127.45.6.7", nullptr },
        { "http://[::1]:8080", "http://[::1]:8080", nullptr },
        { "HTTP://Facebook.LocalHost:81", "HTTP://Facebook.LocalHost:81", nullptr },
        { "http://www.facebook.com", nullptr, "plain http" },
        { "http://facebook.localhost.example.com", nullptr, "plain http" },
        { "http://localhost.example.com", nullptr, "plain http" },
        { "http://128.0.0.1", nullptr, "plain http" },
        { "http://10.0.0.1:80", nullptr, "plain http" },
        { "http://[::2]", nullptr, "plain http" },
        { "ftp://www.facebook.com", nullptr, "not a web address" },
        { "www.facebook.com", nullptr, "not a web address" },
        { "https://", nullptr, "not a web address" },
        { "not an address at all", nullptr, "not a web address" },
        { "https://www.facebook.com/home.php", nullptr, "only the scheme" },
        { "https://www.facebook.com?x=1", nullptr, "only the scheme" },
        { "https://user:pw@www.facebook.com", nullptr, "only the scheme" },
    };
    // Every row rewrites the same Facebook value, so no row depends on an earlier one. FacebookUrl
    // is checked alongside, which shows it accepts and refuses on the same resolved address.
    for (const SettingCase& c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), QString::fromLatin1(c.setting)),
            Platform::ERROR_SUCCESS);
        QString address = QStringLiteral("untouched");
        QString error;
        const bool used = Engine::SiteBaseAddress(QStringLiteral("Facebook"), &address, &error);
        QString url;
        const bool urlBuilt = Engine::FacebookUrl(QStringLiteral("/login.php"), &url);
        if (c.used) {
            EXPECT_TRUE(used) << error.toStdString();
            EXPECT_EQ(address, QString::fromLatin1(c.used));
            EXPECT_TRUE(urlBuilt);
            EXPECT_EQ(url, QString::fromLatin1(c.used) + QStringLiteral("/login.php"));
        } else {
            EXPECT_FALSE(used);
            EXPECT_FALSE(urlBuilt);
            EXPECT_EQ(address, QStringLiteral("untouched"));
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.saying))) << error.toStdString();
            // Every refusal must also mention "Sites", the key that holds the setting.
            EXPECT_TRUE(error.contains(QStringLiteral("Sites"))) << error.toStdString();
        }
    }
    // An empty value is no setting: the real site.
    sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("  "));
    QString address;
    EXPECT_TRUE(Engine::SiteBaseAddress(QStringLiteral("Facebook"), &address));
    EXPECT_EQ(address, QStringLiteral("https://www.facebook.com"));
    // One network's setting leaves the others alone.
    sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("http://www.facebook.com"));
    // The Facebook value left here is refused, yet LinkedIn still resolves to its real site, so a
    // refused setting affects only its own network.
    EXPECT_TRUE(Engine::SiteBaseAddress(QStringLiteral("LinkedIn"), &address));
    EXPECT_EQ(address, QStringLiteral("https://www.linkedin.com"));
}

// Row: whether url counts as lying on the address site.
struct OriginCase {
    const char* url;
    const char* site;
    bool on;
};

TEST(SiteOrigin, SameSchemeHostAndPortOnly)
{
    const OriginCase cases[] = {
        { "https://www.facebook.com/login.php?x=1#f", "https://www.facebook.com", true },
        { "https://www.facebook.com:443/", "https://www.facebook.com", true },
        { "https://WWW.Facebook.COM/", "https://www.facebook.com", true },
        { "http://facebook.localhost:4711/checkpoint/", "http://facebook.localhost:4711", true },
        { "http://facebook.localhost/", "http://facebook.localhost:80", true },
        // Plain http where the site is https: the password would travel readable.
        { "http://www.facebook.com/login.php", "https://www.facebook.com", false },
        { "https://m.facebook.com/", "https://www.facebook.com", false },
        { "https://facebook.com/", "https://www.facebook.com", false },
        { "https://www.facebook.com.evil.example/", "https://www.facebook.com", false },
        { "https://www.facebook.com:8443/", "https://www.facebook.com", false },
        { "http://facebook.localhost:4712/", "http://facebook.localhost:4711", false },
        { "http://127.0.0.1:4711/", "http://facebook.localhost:4711", false },
        { "about:blank", "https://www.facebook.com", false },
        { "data:text/html,<form>", "https://www.facebook.com", false },
        { "", "https://www.facebook.com", false },
        { "/relative/path", "https://www.facebook.com", false },
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " on " + c.site);
        EXPECT_EQ(Engine::IsSiteOrigin(QUrl(QString::fromLatin1(c.url)), QUrl(QString::fromLatin1(c.site))), c.on);
    }
}

TEST_F(SiteAddress, LinksAreFollowedOnTheSiteOnly)
{
    sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("http://facebook.localhost:4711"));
    QString reason;
    EXPECT_TRUE(
        Engine::IsSiteLink(QStringLiteral("Facebook"), QStringLiteral("http://facebook.localhost:4711/log?a=1"), &reason));
    EXPECT_FALSE(Engine::IsSiteLink(
        QStringLiteral("Facebook"), QStringLiteral("http://127.0.0.1:4711/log?token=secret"), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("http://127.0.0.1:4711"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("secret"))) << "the query stays out of the log";
    // With a refused setting nothing is followed, and the setting's error is the reason.
    sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("http://www.facebook.com"));
    EXPECT_FALSE(
        Engine::IsSiteLink(QStringLiteral("Facebook"), QStringLiteral("http://www.facebook.com/log"), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("plain http"))) << reason.toStdString();
}

} // namespace
