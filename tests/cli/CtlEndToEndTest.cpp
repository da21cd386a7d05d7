// lumiveilctl against the sandbox's Facebook with real headless Chromium: an account whose
// settings are wide open is added with a preset, reviewed (violations), updated with the
// command add prints, reviewed again (none); then a wider policy is left alone by a scan and
// applied by an update. The site's state, the reports and the CSV logs are checked. A Google+,
// a LinkedIn and a Twitter account each go through add, update, review and a scan that must
// widen nothing.

#include "../sandbox/SandboxProcess.h"
#include "CtlRunner.h"

#include "agent/app/AgentActions.h"

#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/policy/Settings.h"

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/AutomaticTest.h"
#include "support/ServiceEndpoint.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using CtlRun::Ctl;
using CtlRun::Result;

QStringList Files(const QString& folder, const QString& pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files, QDir::Name);
}

std::string SiteValue(const SandboxTest::SandboxProcess& sandbox, const char* key)
{
    return sandbox.settingValue(QStringLiteral("100001"), key);
}

// The report path of the job line "<network> <id>: review finished, ..., report: PATH".
QString ReportOf(const QString& out)
{
    return out.section(QStringLiteral(", report: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

TEST(CtlEndToEnd, AddReviewUpdateReviewScanAgainstTheSandbox)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    // The account starts wide open: everything the recommended level narrows is public.
    SandboxTest::SandboxProcess sandbox(QJsonDocument::fromJson(R"({"accounts":[{"id":"100001",)"
                                                                R"("email":"demo@example.com","password":"demo-pw",)"
                                                                R"("name":"Demo User","username":"demo.user",)"
                                                                R"("settings":{"composer":"public","follow":"public",)"
                                                                R"("findemail":"everyone","findphone":"everyone",)"
                                                                R"("canfriend":"everyone","publicSearch":true}}]})")
                                            .object());
    ASSERT_TRUE(sandbox.started());
    ASSERT_EQ(SiteValue(sandbox, "follow"), "public");
    const QString facebook = sandbox.facebookAddress();
    ASSERT_FALSE(facebook.isEmpty());
    {
        Platform::CRegKey sites;
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), facebook), Platform::ERROR_SUCCESS);
        ASSERT_TRUE(LumiveilTest::SetServiceEndpoint(sandbox.serviceUrl()));
        Platform::CRegKey product;
        ASSERT_EQ(product.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(product.SetDWORDValue(QStringLiteral("DebugMode"), 1), Platform::ERROR_SUCCESS);
    }
    qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());

    Result r = Ctl({ "register" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    r = Ctl({ "add", "Facebook", "wrong@example.com" }, QStringLiteral("nope\n"));
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(Ctl({ "accounts" }).out.contains(QStringLiteral("no accounts")));

    // Adding stores the policy and leaves the site alone.
    r = Ctl({ "add", "Facebook", "demo@example.com", "--preset", "recommended" }, QStringLiteral("demo-pw\n"));
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("added Facebook 100001 (Demo User)")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("demo-pw")));
    EXPECT_TRUE(Ctl({ "accounts" }).out.contains(QStringLiteral("Facebook\t100001\tDemo User\tdemo@example.com")));
    EXPECT_EQ(SiteValue(sandbox, "follow"), "public") << r.out.toStdString();
    const QString applyLine = r.out.section(QStringLiteral("apply it with: "), 1).section(QLatin1Char('\n'), 0, 0);
    QStringList apply = applyLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ASSERT_EQ(apply.value(0), QStringLiteral("lumiveilctl")) << r.out.toStdString();
    apply.removeFirst();

    // The review finds the wide settings and says so in its report.
    r = Ctl({ "review", "Facebook", "100001" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(": read"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, violations found"))) << r.out.toStdString();
    const QString firstReport = ReportOf(r.out);
    EXPECT_TRUE(QFile::exists(firstReport)) << firstReport.toStdString();

    // The command add printed is the one that applies the policy.
    r = Ctl(apply);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(": applied"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 0 failed")));
    EXPECT_EQ(SiteValue(sandbox, "follow"), "friends") << r.out.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "findemail"), "friends") << r.out.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "composer"), "friends") << r.out.toStdString();

    r = Ctl({ "review", "Facebook", "100001" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, no violations"))) << r.out.toStdString();
    EXPECT_NE(ReportOf(r.out), firstReport);

    // A wider policy: the scan (an unattended job) leaves narrower settings as they are, the
    // person's update widens them.
    ASSERT_EQ(Ctl({ "policy", "Facebook", "100001", "--preset", "minimal" }).code, 0);
    r = Ctl({ "scan" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s)")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("update (narrowing only)"))) << r.out.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "follow"), "friends") << r.out.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "findemail"), "friends") << r.out.toStdString();
    r = Ctl({ "update", "Facebook", "100001", "--only", "WhoCanFollowMe,WhoCanLookYouUpByEmail" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "follow"), "public") << r.out.toStdString();
    EXPECT_EQ(SiteValue(sandbox, "findemail"), "friends_of_friends") << r.out.toStdString();

    // The runs left reports that the notifications list can read back.
    const QStringList reports = Files(Platform::ReportsFolder(), QStringLiteral("*.htm"));
    ASSERT_FALSE(reports.isEmpty());
    r = Ctl({ "reports" });
    EXPECT_TRUE(r.out.contains(QStringLiteral("Facebook setting for Demo User (demo@example.com)")))
        << r.out.toStdString();

    // Debug mode keeps the CSV logs: every action of both modes in Global.csv.
    QFile global(QDir(Platform::CsvLogFolder()).filePath(QStringLiteral("Global.csv")));
    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(global.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral(",apply,succeeded,")));
    EXPECT_TRUE(log.contains(QStringLiteral(",read,succeeded,")));
    EXPECT_FALSE(log.contains(QStringLiteral("demo-pw")));
    EXPECT_GE(Files(Platform::CsvLogFolder(), QStringLiteral("*.csv")).size(), 2);

    Ctl({ "unregister" });
    qunsetenv("LUMIVEIL_INSTALL_DIR");
    Platform::RegistryResetForTesting();
}

// A setting's JSON value as readable text, for comparisons that print what they compare.
std::string JsonText(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).toStdString();
}

// A setting as the sandbox's state holds it.
struct SiteSetting {
    const char* key;
    QJsonValue value;
};

// One network's round trip through lumiveilctl: its actions, its sandbox account (settings
// wide open), the level add stores and the settings the update must leave on the site, the
// wider level the scan must not apply, and two action log names, one of each mode.
struct RoundTrip {
    const char* network;
    const char* typed; // the network as a person types it
    std::vector<const char*> actions; // the login and one settings action: the network can run
    const char* accountsKey; // the state's array of the network's accounts
    std::vector<const char*> sites; // the site settings that point at the sandbox
    const char* seed;
    const char* id;
    const char* email;
    const char* password;
    const char* name;
    const char* level;
    std::vector<SiteSetting> updated; // the first one differs from the seed
    const char* widerLevel;
    const char* appliedLog; // a settings action's log name
    const char* readLog;
};

bool AgentCanRun(const RoundTrip& trip)
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);
    for (const char* name : trip.actions) {
        if (!registry.Has(QLatin1String(name)))
            return false;
    }
    return true;
}

// The account's settings as the sandbox's pages saved them.
QJsonObject AccountSettings(const SandboxTest::SandboxProcess& sandbox, const RoundTrip& trip)
{
    for (const QJsonValue& account : sandbox.state().value(QLatin1String(trip.accountsKey)).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == QLatin1String(trip.id))
            return account.toObject().value(QStringLiteral("settings")).toObject();
    }
    return {};
}

// An account whose settings are wide open is added with a level and updated with the command
// add prints; a review then finds nothing. A wider level after that makes the account stricter
// than its policy, and a scan (an unattended job) widens nothing.
void AddUpdateReviewAndAScanThatWidensNothing(const RoundTrip& trip)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    const QString id = QString::fromUtf8(trip.id);
    const QString network = QString::fromUtf8(trip.network);
    const QString email = QString::fromUtf8(trip.email);
    const QString name = QString::fromUtf8(trip.name);
    SandboxTest::SandboxProcess sandbox(QJsonDocument::fromJson(trip.seed).object());
    ASSERT_TRUE(sandbox.started());
    const QJsonObject seeded = AccountSettings(sandbox, trip);
    ASSERT_FALSE(trip.updated.empty());
    ASSERT_NE(JsonText(seeded.value(QLatin1String(trip.updated.front().key))), JsonText(trip.updated.front().value))
        << "the update has something to change";
    {
        Platform::CRegKey sites;
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        for (const char* base : trip.sites) {
            const QString address = sandbox.SiteUrl(QLatin1String(base));
            ASSERT_FALSE(address.isEmpty()) << "the sandbox serves no site " << base;
            ASSERT_EQ(sites.SetStringValue(QLatin1String(base), address), Platform::ERROR_SUCCESS);
        }
        ASSERT_TRUE(LumiveilTest::SetServiceEndpoint(sandbox.serviceUrl()));
        Platform::CRegKey product;
        ASSERT_EQ(product.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(product.SetDWORDValue(QStringLiteral("DebugMode"), 1), Platform::ERROR_SUCCESS);
    }
    qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());
    Result r = Ctl({ "register" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // The login fills in the account's id; nothing reaches the site yet.
    r = Ctl({ QStringLiteral("add"), QString::fromUtf8(trip.typed), email, QStringLiteral("--preset"),
                QString::fromUtf8(trip.level) },
        QString::fromUtf8(trip.password) + u'\n');
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("added %1 %2 (%3)").arg(network, id, name))) << r.out.toStdString();
    EXPECT_TRUE(Ctl({ "accounts" }).out.contains(QStringLiteral("%1\t%2\t%3\t%4").arg(network, id, name, email)));
    EXPECT_EQ(JsonText(AccountSettings(sandbox, trip)), JsonText(seeded));
    QStringList apply
        = r.out.section(QStringLiteral("apply it with: "), 1).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    ASSERT_EQ(apply.value(0), QStringLiteral("lumiveilctl")) << r.out.toStdString();
    apply.removeFirst();

    r = Ctl(apply);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 0 failed, 0 with violations, 0 action(s) given up")))
        << r.out.toStdString();
    const QJsonObject updated = AccountSettings(sandbox, trip);
    for (const SiteSetting& setting : trip.updated)
        EXPECT_EQ(JsonText(updated.value(QLatin1String(setting.key))), JsonText(setting.value)) << setting.key;
    EXPECT_TRUE(QFile::exists(ReportOf(r.out))) << r.out.toStdString();

    r = Ctl({ QStringLiteral("review"), network, id });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, no violations"))) << r.out.toStdString();
    EXPECT_EQ(ReportOf(r.out).toStdString(), "none");

    // The account is now stricter than its policy: the scan narrows only, so nothing changes.
    ASSERT_EQ(
        Ctl({ QStringLiteral("policy"), network, id, QStringLiteral("--preset"), QString::fromUtf8(trip.widerLevel) })
            .code,
        0);
    r = Ctl({ "scan" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("update (narrowing only) finished"))) << r.out.toStdString();
    EXPECT_EQ(ReportOf(r.out).toStdString(), "none") << "nothing narrowed, nothing to report";
    EXPECT_EQ(JsonText(AccountSettings(sandbox, trip)), JsonText(updated));

    // The update's report as the notifications list reads it, and the CSV logs of both modes.
    r = Ctl({ "reports" });
    EXPECT_TRUE(r.out.contains(QStringLiteral("Updating %1 setting for %2 (%3)").arg(network, name, email)))
        << r.out.toStdString();
    QFile global(QDir(Platform::CsvLogFolder()).filePath(QStringLiteral("Global.csv")));
    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(global.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral(",%1,apply,succeeded,%2,").arg(email, QLatin1String(trip.appliedLog))))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(",%1,read,succeeded,%2,").arg(email, QLatin1String(trip.readLog))));
    EXPECT_FALSE(log.contains(QString::fromUtf8(trip.password)));

    Ctl({ "unregister" });
    qunsetenv("LUMIVEIL_INSTALL_DIR");
    Platform::RegistryResetForTesting();
}

const RoundTrip kGooglePlus {
    "Google+",
    "google+",
    { "Google::CGoogleLogin", "Google::CGoogleEndorsements" },
    "googleAccounts",
    { "Google+", "Google Accounts", "Google Settings" },
    R"({"googleAccounts":[{"id":"112233445566778899","email":"carol@example.com","password":"carol-pw",)"
    R"("name":"Carol Example"}]})",
    "112233445566778899",
    "carol@example.com",
    "carol-pw",
    "Carol Example",
    "recommended",
    // The recommended level, one setting of each kind and page.
    {
        { "EWhoCanSendYouNotifications", QStringLiteral("your_circles") },
        { "EWhoCanCommentYourPosts", QStringLiteral("your_circles") },
        { "EHangoutCircles", QStringLiteral("request") },
        { "EHangoutEveryoneElse", QStringLiteral("request") },
        { "FGetNotifiedHangoutRequest", true },
        { "FEmailMentionsYouInPost", false },
        { "FPhoneSharesWithYourCommunity", false },
        { "FSubscriptOutside", false },
        { "FAllowSendMessageFromProfile", true },
        { "EWhoCanSendMessageFromProfile", QStringLiteral("your_circles") },
        { "FAutoApproveTags", false },
        { "FShareEndorsements", false },
    },
    "unrestricted",
    "GoogleWhoCanInteract",
    "GoogleEndorsements",
};

// Every one of the account's settings starts on its wide side, so the maximum level changes all
// of them but the message types, whose widest choice is the one both levels want.
const RoundTrip kLinkedIn {
    "LinkedIn",
    "linkedin",
    { "LinkedIn::CLinkedInLogin", "LinkedIn::CLinkedInWhoCanSendInvitations" },
    "linkedinAccounts",
    { "LinkedIn" },
    R"({"linkedinAccounts":[{"id":"20012345","email":"dana@example.com","password":"dana-pw",)"
    R"("name":"Dana Example","settings":{"FActivityBroadcast":true,"EWhoCanSeeActivityFeed":"everyone",)"
    R"("EWhatOthersSee":"name_headline","EWhoCanSeeConnections":"everyone","EWhoCanSeePhoto":"everyone",)"
    R"("FDisplayViewersBox":false,"FSecureBrowsing":false,"FPartnerInMailMarketing":true,)"
    R"("FPartnerInMailHiring":true,"EMessageTypes":"introductions_inmail","FCareer":true,"FExpertise":true,)"
    R"("FConsulting":true,"FBusiness":true,"FVentures":true,"FPersonal":true,"FJob":true,"FRequests":true,)"
    R"("EWhoCanSendInvitations":"everyone"}}]})",
    "20012345",
    "dana@example.com",
    "dana-pw",
    "Dana Example",
    "maximum",
    {
        { "FActivityBroadcast", false },
        { "EWhoCanSeeActivityFeed", QStringLiteral("connections") },
        { "EWhatOthersSee", QStringLiteral("industry_title") },
        { "EWhoCanSeeConnections", QStringLiteral("connections") },
        { "EWhoCanSeePhoto", QStringLiteral("connections") },
        { "FDisplayViewersBox", true },
        { "FSecureBrowsing", true },
        { "FPartnerInMailMarketing", false },
        { "FPartnerInMailHiring", false },
        { "EMessageTypes", QStringLiteral("introductions_inmail") },
        { "FCareer", false },
        { "FExpertise", false },
        { "FConsulting", false },
        { "FBusiness", false },
        { "FVentures", false },
        { "FPersonal", false },
        { "FJob", false },
        { "FRequests", false },
        { "EWhoCanSendInvitations", QStringLiteral("email_or_imported") },
    },
    "minimum",
    "LinkedInActivityBroadcast",
    "LinkedInWhoCanSendInvitations",
};

const RoundTrip kTwitter {
    "Twitter",
    "twitter",
    { "Twitter::CTwitterLogin", "Twitter::CTwitterPrivacy" },
    "twitterAccounts",
    { "Twitter" },
    R"({"twitterAccounts":[{"id":"30012345","screenName":"erin_example","email":"erin@example.com",)"
    R"("password":"erin-pw","name":"Erin Example","settings":{"FProtectTweets":false,"FAddLocation":true,)"
    R"("FLetOthersFindMe":true,"FTailorTwitter":true,"FTailorAdds":true}}]})",
    "30012345",
    "erin@example.com",
    "erin-pw",
    "Erin Example",
    "maximum",
    {
        { "FProtectTweets", true },
        { "FAddLocation", false },
        { "FLetOthersFindMe", true },
        { "FTailorTwitter", true },
        { "FTailorAdds", false },
    },
    "minimum",
    "TwitterPrivacy",
    "TwitterPrivacy",
};

TEST(CtlEndToEnd, GooglePlusAddUpdateReviewAndAScanThatWidensNothing)
{
    if (!AgentCanRun(kGooglePlus))
        GTEST_SKIP() << "the agent has no Google+ actions yet";
    AddUpdateReviewAndAScanThatWidensNothing(kGooglePlus);
}

TEST(CtlEndToEnd, LinkedInAddUpdateReviewAndAScanThatWidensNothing)
{
    if (!AgentCanRun(kLinkedIn))
        GTEST_SKIP() << "the agent has no LinkedIn actions yet";
    AddUpdateReviewAndAScanThatWidensNothing(kLinkedIn);
}

TEST(CtlEndToEnd, TwitterAddUpdateReviewAndAScanThatWidensNothing)
{
    if (!AgentCanRun(kTwitter))
        GTEST_SKIP() << "the agent has no Twitter actions yet";
    AddUpdateReviewAndAScanThatWidensNothing(kTwitter);
}

// A person's update retries its login as long as someone could cancel it; from a shell
// nobody can, so the command gives up after a bounded number of attempts and fails.
TEST(CtlEndToEnd, UpdateOfASiteThatDoesNotAnswerGivesUp)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    {
        CUser user;
        user.m_orgName = QStringLiteral("Facebook");
        user.m_id = QStringLiteral("100001");
        user.m_userName = QStringLiteral("Demo User");
        user.m_email = QStringLiteral("demo@example.com");
        user.m_password = QStringLiteral("demo-pw");
        ASSERT_TRUE(user.Save());
        // Port 9 (discard) on loopback: nothing listens there.
        Platform::CRegKey sites;
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("http://facebook.localhost:9")),
            Platform::ERROR_SUCCESS);
        ASSERT_TRUE(
            LumiveilTest::SetServiceEndpoint(QStringLiteral("http://ws.vantorel.localhost:9/lumiveil/Service.asmx")));
    }
    // Every attempt ends on its page or step time-out; short ones keep the four attempts quick
    // without changing how many are made.
    LumiveilTest::SetAutomaticTest(true, 3000, 3000);
    qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());
    ASSERT_EQ(Ctl({ "register" }).code, 0);

    const Result r = Ctl({ "update", "Facebook", "100001" });
    EXPECT_EQ(r.code, Ctl::kExitRunFailed) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(r.out.count(QStringLiteral("Login: failed")), 4) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the login failed 4 times in a row; giving up"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 1 failed"))) << r.out.toStdString();

    Ctl({ "unregister" });
    qunsetenv("LUMIVEIL_INSTALL_DIR");
    Platform::RegistryResetForTesting();
}

} // namespace
