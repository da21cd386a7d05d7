// Twitter's privacy action in headless Chromium against the sandbox, run by the agent's run
// controller: a review reads the five boxes; an update clicks the boxes, saves, types the
// account's password into the page's confirmation and waits for the save; the confirmation
// refused leaves the server as it was and fails the action; nothing changed asks for no
// confirmation; an unattended job only narrows; the optional box may be missing, the others not.

#include "TwitterSuite.h"

namespace TwitterTest {
namespace {

const QStringList kPrivacy { QStringLiteral("TwitterPrivacy") };
const QStringList kNames { "FProtectTweets", "FAddLocation", "FLetOthersFindMe", "FTailorTwitter", "FTailorAdds" };

// The server's settings as the agent's values, in kNames order.
QList<int> ServerValues()
{
    const QJsonObject settings = Runner().ServerSettings();
    QList<int> values;
    for (const QString& name : kNames)
        values << (settings.value(name).toBool() ? 1 : 0);
    return values;
}

QJsonObject SettingsOf(const QList<int>& values)
{
    QJsonObject settings;
    for (int i = 0; i < kNames.size(); ++i)
        settings.insert(kNames[i], values[i] != 0);
    return settings;
}

Settings::IProperty& Property(const QString& name)
{
    return TwitterBrowser::Property(name);
}

void SetPolicy(const QList<int>& values)
{
    for (int i = 0; i < kNames.size(); ++i)
        Property(kNames[i]).SetValue(values[i]);
}

QList<int> AgentValues()
{
    QList<int> values;
    for (const QString& name : kNames)
        values << Property(name).GetValue();
    return values;
}

const QList<int> kWideOpen { 0, 1, 1, 1, 1 };
const QList<int> kNarrow { 1, 0, 0, 0, 0 };
const QStringList kDone { QStringLiteral("CTwitterLogin:1:"), QStringLiteral("CTwitterPrivacy:1:") };

// A wide-open account is read as it is; an update to the narrow policy stores it on the server
// (through the password confirmation); a second review reads it back without violations.
TEST_F(TwitterBrowser, ReviewUpdateAndReviewAgain)
{
    ASSERT_TRUE(runner->PutAccount(Account(SettingsOf(kWideOpen))));
    ASSERT_TRUE(runner->Run(kPrivacy, 1));
    EXPECT_EQ(runner->results, kDone);
    EXPECT_EQ(AgentValues(), kWideOpen) << "the review reads the wide-open site";

    SetPolicy(kNarrow);
    ASSERT_TRUE(runner->Run(kPrivacy, 0));
    EXPECT_EQ(runner->results, kDone);
    EXPECT_EQ(ServerValues(), kNarrow) << "the update stored the policy";

    SetPolicy(kWideOpen); // nothing read yet, as a new review of the stored policy starts
    ASSERT_TRUE(runner->Run(kPrivacy, 1));
    EXPECT_EQ(runner->results, kDone);
    EXPECT_EQ(AgentValues(), kNarrow);
    EXPECT_EQ(runner->LastJob().violations, 0) << "the second review finds the site as the policy wants it";
}

// The page stores a change only once the confirmation takes the account's password, typed into
// it key by key. The server's password changed after the sign-in (the stored one is now wrong):
// the action fails on its step time-out and nothing is stored. With the right one the change is
// stored. With nothing to change, no confirmation is asked for, so even a wrong password does not
// matter.
TEST_F(TwitterBrowser, ThePasswordConfirmationDecidesTheSave)
{
    struct Case {
        const char* label;
        QList<int> policy;
        bool passwordChanged;
        const char* result;
        QList<int> server;
    };
    const QList<int> oneChange { 0, 0, 1, 1, 1 };
    const Case cases[] = {
        { "the confirmation refuses the stored password", oneChange, true, "CTwitterPrivacy:0:", kWideOpen },
        { "nothing to change: nothing is confirmed", kWideOpen, true, "CTwitterPrivacy:1:", kWideOpen },
        { "the confirmation takes the stored password", oneChange, false, "CTwitterPrivacy:1:", oneChange },
    };
    runner->SetAutomaticTest(true, 0, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QJsonObject account = Account(SettingsOf(kWideOpen));
        ASSERT_TRUE(runner->PutAccount(account));
        runner->afterLogin = [&] {
            if (!c.passwordChanged)
                return;
            QJsonObject changed = runner->ServerAccount();
            changed.insert(QStringLiteral("password"), QStringLiteral("changed-meanwhile"));
            EXPECT_TRUE(runner->PutAccount(changed));
        };
        SetPolicy(c.policy);
        ASSERT_TRUE(runner->Run(kPrivacy, 0));
        ASSERT_EQ(runner->results.size(), 2) << runner->results.join(' ').toStdString();
        EXPECT_EQ(runner->results.front(), QStringLiteral("CTwitterLogin:1:"));
        EXPECT_TRUE(runner->results.back().startsWith(QLatin1String(c.result))) << runner->results.back().toStdString();
        EXPECT_EQ(ServerValues(), c.server);
        runner->afterLogin = nullptr;
        ASSERT_TRUE(runner->PutAccount(account)); // the password as the agent stored it
    }
}

// An unattended job (automatic-test mode off) never widens a setting: a box on the restrictive
// side stays as it is whatever the policy says; a wider one is narrowed to the policy.
TEST_F(TwitterBrowser, AnUnattendedUpdateOnlyNarrows)
{
    //                            protect  location  find-me  tailor  ads
    const QList<int> site { 1, 1, 0, 1, 0 };
    const QList<int> policy { 0, 0, 1, 0, 1 };
    const QList<int> narrowed { 1, 0, 0, 0, 0 };
    ASSERT_TRUE(runner->PutAccount(Account(SettingsOf(site))));
    SetPolicy(policy);
    runner->SetAutomaticTest(false);
    runner->unattended = true;
    ASSERT_TRUE(runner->Run(kPrivacy, 0));
    EXPECT_EQ(runner->results, kDone);
    EXPECT_EQ(ServerValues(), narrowed);
}

// The box of "use_cookie_personalization" is optional: a page without it is synchronised on the
// other four (its setting stays as stored). Any other box missing fails the action, nothing saved.
TEST_F(TwitterBrowser, OnlyTheCookieBoxMayBeMissing)
{
    const QJsonObject noLocationBox { { "kind", "missing" }, { "selector", "#user_geo_enabled" },
        { "page", "/settings/security" } };
    struct Case {
        const char* label;
        QJsonObject more;
        const char* result;
        QList<int> server;
    };
    const Case cases[] = {
        { "without the cookie box", { { "cookiePersonalizationBox", false } },
            "CTwitterPrivacy:1:", { 1, 0, 0, 1, 0 } },
        { "without the location box", { { "faults", QJsonArray { noLocationBox } } }, "CTwitterPrivacy:0:", kWideOpen },
    };
    runner->SetAutomaticTest(true, 0, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(runner->PutAccount(Account(SettingsOf(kWideOpen), c.more)));
        runner->settings.Reset();
        SetPolicy(kNarrow);
        ASSERT_TRUE(runner->Run(kPrivacy, 0));
        ASSERT_EQ(runner->results.size(), 2) << runner->results.join(' ').toStdString();
        EXPECT_TRUE(runner->results.back().startsWith(QLatin1String(c.result))) << runner->results.back().toStdString();
        EXPECT_EQ(ServerValues(), c.server);
    }
    ASSERT_TRUE(runner->PutAccount(Account(SettingsOf(kWideOpen))));
}

} // namespace
} // namespace TwitterTest
