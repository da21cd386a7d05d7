// lumiveilctl against the sandbox's Facebook with real headless Chromium: add an account with
// a preset, apply it, review it, scan everything; the reports and the CSV logs are checked.

#include "../sandbox/SandboxProcess.h"
#include "CtlRunner.h"

#include "agent/app/AgentActions.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/policy/Settings.h"

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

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

TEST(CtlEndToEnd, AddUpdateReviewScanAgainstTheSandbox)
{
    if (!AgentCanLogIntoFacebook())
        GTEST_SKIP() << "the agent has no Facebook login action yet";

    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    SandboxTest::SandboxProcess sandbox(QJsonDocument::fromJson(R"({"accounts":[{"id":"100001",)"
                                                                R"("email":"demo@example.com","password":"demo-pw",)"
                                                                R"("name":"Demo User","username":"demo.user"}]})")
                                            .object());
    ASSERT_TRUE(sandbox.started());
    const QString facebook
        = sandbox.firstLines().section(QStringLiteral("site Facebook "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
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

    r = Ctl({ "add", "Facebook", "demo@example.com", "--preset", "recommended" }, QStringLiteral("demo-pw\n"));
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("added Facebook 100001 (Demo User)")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("demo-pw")));
    EXPECT_TRUE(Ctl({ "accounts" }).out.contains(QStringLiteral("Facebook\t100001\tDemo User\tdemo@example.com")));

    r = Ctl({ "update", "Facebook", "100001" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(": applied"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 0 failed")));

    r = Ctl({ "review", "Facebook", "100001" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(": read"))) << r.out.toStdString();

    r = Ctl({ "scan" });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s)")));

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

} // namespace
