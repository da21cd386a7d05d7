#include "GoogleRunner.h"

#include "../AgentJobRun.h"

#include "agent/app/FacebookApp.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"

#include <QJsonDocument>

namespace GoogleTest {

namespace {

const QString kNetwork = QStringLiteral("Google+");


} // namespace

QJsonObject Account(const QJsonObject& settings, const QJsonObject& more)
{
    QJsonObject account {
        { "id", QString::fromLatin1(kAccountId) },
        { "email", QString::fromLatin1(kAccountEmail) },
        { "password", QString::fromLatin1(kAccountPassword) },
        { "name", QString::fromLatin1(kAccountName) },
        { "language", "en" },
        { "settings", settings },
    };
    for (auto it = more.begin(); it != more.end(); ++it)
        account.insert(it.key(), it.value());
    return account;
}

QJsonObject Seed(const QJsonArray& googleAccounts, const QJsonObject& more)
{
    QJsonObject seed { { "accounts", QJsonArray {} }, { "googleAccounts", googleAccounts } };
    for (auto it = more.begin(); it != more.end(); ++it)
        seed.insert(it.key(), it.value());
    return seed;
}

CGoogleRunner::CGoogleRunner()
    : settings(App::CAgent::Instance().SettingsObject().m_google)
{
}

CGoogleRunner::~CGoogleRunner()
{
    App::CAgent::Instance().ReleaseObject();
}

bool CGoogleRunner::Open(const QJsonObject& seed, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(seed);
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    const int port = m_sandbox->port();
    if (!LumiveilTest::SetSiteAddresses({
            { QStringLiteral("Google Accounts"), QStringLiteral("http://accounts.google.localhost:%1").arg(port) },
            { QStringLiteral("Google Settings"), QStringLiteral("http://www.google.localhost:%1").arg(port) },
            { QStringLiteral("Google+"), QStringLiteral("http://plus.google.localhost:%1").arg(port) },
        }))
        return fail(QStringLiteral("cannot set the Google addresses"));
    if (!LumiveilTest::RegisterBuiltBrowserHost())
        return fail(QStringLiteral("cannot register the browser host"));
    return true;
}

bool CGoogleRunner::StoreAccount(const QString& id, const QString& email, const QString& password)
{
    CUser user;
    user.m_orgName = kNetwork;
    user.m_id = id;
    user.m_email = email;
    user.m_password = password;
    user.m_userName = QString::fromLatin1(kAccountName);
    return user.Save();
}

bool CGoogleRunner::Run(const QStringList& names, int reviewMode, const QString& id, int timeoutMs)
{
    results.clear();
    ScanJob job(kNetwork, id);
    job.review = reviewMode;
    job.followUp = unattended ? 0 : 1;
    m_lastJob = ScanJob();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.jobFinished = [this](const ScanJob& finished) { m_lastJob = finished; };
    hooks.actionResult = [this](const App::ActionResult& result) { results << LumiveilTest::ActionResultLine(result); };
    hooks.beforeRelease = [this](App::CAgent& agent) {
        m_failedLoginId = agent.MainDlg()->FailedLoginId();
        m_failedLoginEmail = agent.MainDlg()->FailedLoginEmail();
    };
    return LumiveilTest::RunAgentJob(job, names, hooks, timeoutMs);
}

bool CGoogleRunner::AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs)
{
    results.clear();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.actionResult = [this](const App::ActionResult& item) { results << LumiveilTest::ActionResultLine(item); };
    return LumiveilTest::RunAddAccount(kNetwork, email, password, hooks, result, timeoutMs);
}

QJsonObject CGoogleRunner::ServerAccount(const QString& id) const
{
    for (const QJsonValue& account : m_sandbox->state().value(QStringLiteral("googleAccounts")).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == id)
            return account.toObject();
    }
    return {};
}

bool CGoogleRunner::PutAccount(const QJsonObject& account)
{
    const std::string path
        = "/__sandbox/googleAccounts/" + account.value(QStringLiteral("id")).toString().toStdString();
    const auto result = m_sandbox->adminClient()->Put(
        path, QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return result && result->status == 200;
}

void CGoogleRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace GoogleTest
