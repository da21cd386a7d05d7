/*
 * Tests CHelpSupportManager, which maps numeric help ids to site paths and builds full URLs by
 * joining the help-site base and the path. The base is read from the HelpSiteBase string under the
 * product's local-machine registry key; HelpSiteBase falls back to kDefaultHelpSiteBase when that
 * value is missing or malformed. OpenHelp and OpenAddress pass URLs to an injected opener, here a
 * recorder that keeps each URL and returns a set result. The emulated registry is reset around
 * every test so one test's base cannot reach another.
 */
#include "common/HelpLinks.h"
#include "platform/registry/Registry.h"
#include "support/RecordingUrlOpener.h"
#include "support/TestEnvironment.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

using RecordingOpener = LumiveilTest::CRecordingUrlOpener;

class HelpLinksTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Writes the base value, or deletes it for nullopt. A failed ASSERT here returns only from
    // this helper, not from the test.
    static void SetBase(const std::optional<QString>& base)
    {
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil")),
            Platform::ERROR_SUCCESS);
        if (base)
            ASSERT_EQ(key.SetStringValue(QStringLiteral("HelpSiteBase"), *base), Platform::ERROR_SUCCESS);
        else
            key.DeleteValue(QStringLiteral("HelpSiteBase"));
    }

    LumiveilTest::TestEnvironment env;
    RecordingOpener opener;
};

// Arbitrary ids; 7 is used below as an id that was never added.
constexpr int kScheduleHelp = 1001;
constexpr int kSettingHelp = 1002;

TEST_F(HelpLinksTest, UrlIsBasePlusPath)
{
    CHelpSupportManager help(&opener);
    help.AddHelp(kScheduleHelp, QStringLiteral("/help/Lumiveil-Operation.aspx#G"));
    help.AddHelp(kSettingHelp, QStringLiteral("/help/facebook-settings-assistance/Who-can-follow-you-32/"));

    EXPECT_TRUE(help.HasHelp(kScheduleHelp));
    EXPECT_FALSE(help.HasHelp(7));
    EXPECT_EQ(help.GetAddress(kScheduleHelp), QStringLiteral("/help/Lumiveil-Operation.aspx#G"));
    // With no base value set, the default base is used.
    EXPECT_EQ(help.GetUrl(kScheduleHelp), QStringLiteral("https://www.vantorel.com/help/Lumiveil-Operation.aspx#G"));
    EXPECT_EQ(help.GetUrl(kSettingHelp),
        QStringLiteral("https://www.vantorel.com/help/facebook-settings-assistance/Who-can-follow-you-32/"));
    EXPECT_TRUE(help.GetUrl(7).isEmpty());

    // The base is read again on each GetUrl call, so changing it after AddHelp still takes effect.
    SetBase(QStringLiteral("http://help.example.org:8080/"));
    // The base's trailing slash and the path's leading slash join into a single slash.
    EXPECT_EQ(
        help.GetUrl(kScheduleHelp), QStringLiteral("http://help.example.org:8080/help/Lumiveil-Operation.aspx#G"));
}

TEST_F(HelpLinksTest, BadBaseSettingFallsBackToDefault)
{
    // Each is refused: a non-web scheme, no scheme, no host, a query or fragment, empty text, or
    // not a URL at all.
    const char* const bad[] = {
        "ftp://help.example.org",
        "file:///etc",
        "javascript:alert(1)",
        "help.example.org",
        "https://",
        "https://help.example.org/?page=1",
        "https://help.example.org/#top",
        "",
        "not a url at all",
    };
    for (const char* base : bad) {
        SetBase(QString::fromUtf8(base));
        EXPECT_EQ(HelpSiteBase(), QString::fromLatin1(kDefaultHelpSiteBase)) << base;
    }
    SetBase(std::nullopt);
    EXPECT_EQ(HelpSiteBase(), QString::fromLatin1(kDefaultHelpSiteBase));
    // The scheme is matched case-insensitively and trailing slashes are stripped, while the given
    // case is kept.
    SetBase(QStringLiteral("HTTPS://Help.Example.org//"));
    EXPECT_EQ(HelpSiteBase(), QStringLiteral("HTTPS://Help.Example.org"));
}

TEST_F(HelpLinksTest, OpenerGetsTheFullUrl)
{
    SetBase(QStringLiteral("https://help.example.org"));
    CHelpSupportManager help(&opener);
    help.AddHelp(kScheduleHelp, QStringLiteral("/help/Lumiveil-Operation.aspx#G"));
    // A path without a leading slash still gets one slash between it and the base.
    help.AddHelp(kSettingHelp, QStringLiteral("help/relative.aspx"));

    EXPECT_TRUE(help.OpenHelp(kScheduleHelp));
    EXPECT_TRUE(help.OpenHelp(kSettingHelp));
    // An unknown id fails without calling the opener, so only two URLs are recorded.
    EXPECT_FALSE(help.OpenHelp(7));
    EXPECT_EQ(opener.urls,
        QStringList({ QStringLiteral("https://help.example.org/help/Lumiveil-Operation.aspx#G"),
            QStringLiteral("https://help.example.org/help/relative.aspx") }));

    // OpenHelp returns the opener's own result.
    opener.result = false;
    EXPECT_FALSE(help.OpenHelp(kScheduleHelp));
}

TEST_F(HelpLinksTest, OnlyWebAddressesAreOpened)
{
    CHelpSupportManager help(&opener);
    // Unlike the base setting, a query is allowed here, but only http(s) addresses reach the
    // opener.
    EXPECT_TRUE(help.OpenAddress(QStringLiteral("https://share.example.org/page?x=1")));
    EXPECT_FALSE(help.OpenAddress(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(help.OpenAddress(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(help.OpenAddress(QStringLiteral("mailto:someone@example.org")));
    EXPECT_EQ(opener.urls, QStringList { QStringLiteral("https://share.example.org/page?x=1") });
}

TEST_F(HelpLinksTest, ReplacedAddressWins)
{
    CHelpSupportManager help(&opener);
    help.AddHelp(kScheduleHelp, QStringLiteral("/a"));
    // A second AddHelp for the same id replaces the first path.
    help.AddHelp(kScheduleHelp, QStringLiteral("/b"));
    EXPECT_EQ(help.GetUrl(kScheduleHelp), QStringLiteral("https://www.vantorel.com/b"));
}

} // namespace
