// lumiveilctl against the sandbox's Facebook with real headless Chromium: an account whose
// settings are wide open is added with a preset, reviewed (violations), updated with the
// command add prints, reviewed again (none); then a wider policy is left alone by a scan and
// applied by an update. The site's state, the reports and the CSV logs are checked. A Google+
// account goes through add, update, review and a scan that must widen nothing.

#include "../sandbox/SandboxProcess.h"
#include "CtlRunner.h"

#include "agent/app/AgentActions.h"

#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/policy/Settings.h"

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/AutomaticTest.h"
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

bool AgentCanLogIntoFacebook()
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);
    return registry.Has(QStringLiteral("Login::CLogin")) && registry.Has(QStringLiteral("Login::CLoginEnd"))
        && registry.Has(QStringLiteral("Privacy::CWhoCanFollowMe"));
}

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
    if (!AgentCanLogIntoFacebook())
        GTEST_SKIP() << "the agent has no Facebook login action yet";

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

bool AgentCanRunGooglePlus()
{
    Settings::CSettings settings;
    Engine::CActionRegistry registry;
    App::RegisterAgentActions(registry, settings);
    return registry.Has(QStringLiteral("Google::CGoogleLogin"))
        && registry.Has(QStringLiteral("Google::CGoogleEndorsements"));
}

// The Google+ account's settings as the sandbox's pages saved them.
QJsonObject GoogleSettings(const SandboxTest::SandboxProcess& sandbox, const QString& id)
{
    for (const QJsonValue& account : sandbox.state().value(QStringLiteral("googleAccounts")).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == id)
            return account.toObject().value(QStringLiteral("settings")).toObject();
    }
    return {};
}

// A setting's JSON value as readable text, for comparisons that print what they compare.
std::string JsonText(const QJsonValue& value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).toStdString();
}

// A Google+ account whose settings are wide open is added with a preset and updated with the
// command add prints; a review then finds nothing. A wider policy after that makes the account
// stricter than its policy, and a scan (an unattended job) widens nothing.
TEST(CtlEndToEnd, GooglePlusAddUpdateReviewAndAScanThatWidensNothing)
{
    if (!AgentCanRunGooglePlus())
        GTEST_SKIP() << "the agent has no Google+ actions yet";

    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    const QString id = QStringLiteral("112233445566778899");
    SandboxTest::SandboxProcess sandbox(QJsonDocument::fromJson(R"({"googleAccounts":[{"id":"112233445566778899",)"
                                                                R"("email":"carol@example.com","password":"carol-pw",)"
                                                                R"("name":"Carol Example"}]})")
                                            .object());
    ASSERT_TRUE(sandbox.started());
    ASSERT_EQ(GoogleSettings(sandbox, id).value(QStringLiteral("EWhoCanSendYouNotifications")).toString(),
        QStringLiteral("anyone"));
    {
        Platform::CRegKey sites;
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        for (const char* base : { "Google+", "Google Accounts", "Google Settings" }) {
            const QString address = sandbox.SiteUrl(QLatin1String(base));
            ASSERT_FALSE(address.isEmpty()) << base;
            ASSERT_EQ(sites.SetStringValue(QLatin1String(base), address), Platform::ERROR_SUCCESS);
        }
        Platform::CRegKey product;
        ASSERT_EQ(product.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(product.SetDWORDValue(QStringLiteral("DebugMode"), 1), Platform::ERROR_SUCCESS);
    }
    qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());
    Result r = Ctl({ "register" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // The login fills in the account's numeric id; nothing reaches the site yet.
    r = Ctl({ "add", "google+", "carol@example.com", "--preset", "recommended" }, QStringLiteral("carol-pw\n"));
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("added Google+ %1 (Carol Example)").arg(id))) << r.out.toStdString();
    EXPECT_TRUE(
        Ctl({ "accounts" }).out.contains(QStringLiteral("Google+\t%1\tCarol Example\tcarol@example.com").arg(id)));
    EXPECT_EQ(GoogleSettings(sandbox, id).value(QStringLiteral("EWhoCanSendYouNotifications")).toString(),
        QStringLiteral("anyone"));
    QStringList apply
        = r.out.section(QStringLiteral("apply it with: "), 1).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char(' '));
    ASSERT_EQ(apply.value(0), QStringLiteral("lumiveilctl")) << r.out.toStdString();
    apply.removeFirst();

    r = Ctl(apply);
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 0 failed, 0 with violations, 0 action(s) given up")))
        << r.out.toStdString();
    // The recommended level, one setting of each kind and page.
    const QJsonObject updated = GoogleSettings(sandbox, id);
    const struct {
        const char* key;
        QJsonValue value;
    } recommended[] = {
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
    };
    for (const auto& setting : recommended)
        EXPECT_EQ(JsonText(updated.value(QLatin1String(setting.key))), JsonText(setting.value)) << setting.key;
    const QString updateReport = ReportOf(r.out);
    EXPECT_TRUE(QFile::exists(updateReport)) << r.out.toStdString();

    r = Ctl({ "review", "Google+", id });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, no violations"))) << r.out.toStdString();
    EXPECT_EQ(ReportOf(r.out).toStdString(), "none");

    // The account is now stricter than its policy: the scan narrows only, so nothing changes.
    ASSERT_EQ(Ctl({ "policy", "Google+", id, "--preset", "unrestricted" }).code, 0);
    r = Ctl({ "scan" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("update (narrowing only) finished"))) << r.out.toStdString();
    EXPECT_EQ(ReportOf(r.out).toStdString(), "none") << "nothing narrowed, nothing to report";
    EXPECT_EQ(JsonText(GoogleSettings(sandbox, id)), JsonText(updated));

    // The update's report as the notifications list reads it, and the CSV logs of both modes.
    r = Ctl({ "reports" });
    EXPECT_TRUE(r.out.contains(QStringLiteral("Updating Google+ setting for Carol Example (carol@example.com)")))
        << r.out.toStdString();
    QFile global(QDir(Platform::CsvLogFolder()).filePath(QStringLiteral("Global.csv")));
    ASSERT_TRUE(global.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(global.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral(",carol@example.com,apply,succeeded,GoogleWhoCanInteract,")));
    EXPECT_TRUE(log.contains(QStringLiteral(",carol@example.com,read,succeeded,GoogleEndorsements,")));
    EXPECT_FALSE(log.contains(QStringLiteral("carol-pw")));

    Ctl({ "unregister" });
    qunsetenv("LUMIVEIL_INSTALL_DIR");
    Platform::RegistryResetForTesting();
}

// A person's update retries its login as long as someone could cancel it; from a shell
// nobody can, so the command gives up after a bounded number of attempts and fails.
TEST(CtlEndToEnd, UpdateOfASiteThatDoesNotAnswerGivesUp)
{
    if (!AgentCanLogIntoFacebook())
        GTEST_SKIP() << "the agent has no Facebook login action yet";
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
