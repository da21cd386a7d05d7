#include "TwitterRunner.h"

#include "../AgentJobRun.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"

#include <QJsonDocument>

namespace TwitterTest {

namespace {
const QString kNetwork = QStringLiteral("Twitter");
} // namespace

QJsonObject Account(const QJsonObject& settings, const QJsonObject& more)
{
    QJsonObject account {
        { "id", QString::fromLatin1(kAccountId) },
        { "screenName", QString::fromLatin1(kAccountScreenName) },
        { "email", QString::fromLatin1(kAccountEmail) },
        { "password", QString::fromLatin1(kAccountPassword) },
        { "name", QString::fromLatin1(kAccountName) },
        { "settings", settings },
    };
    for (auto it = more.begin(); it != more.end(); ++it)
        account.insert(it.key(), it.value());
    return account;
}

QJsonObject Seed(const QJsonArray& twitterAccounts, const QJsonObject& more)
{
    QJsonObject seed { { "accounts", QJsonArray {} }, { "twitterAccounts", twitterAccounts } };
    for (auto it = more.begin(); it != more.end(); ++it)
        seed.insert(it.key(), it.value());
    return seed;
}

CTwitterRunner::CTwitterRunner()
    : settings(App::CAgent::Instance().SettingsObject().m_twitter)
{
}

CTwitterRunner::~CTwitterRunner()
{
    App::CAgent::Instance().ReleaseObject();
}

bool CTwitterRunner::Open(const QJsonObject& seed, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(seed);
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    const QString site = m_sandbox->SiteUrl(kNetwork);
    if (site.isEmpty())
        return fail(QStringLiteral("the sandbox serves no Twitter site: ") + m_sandbox->firstLines());
    if (!LumiveilTest::SetSiteAddresses({ { kNetwork, site } }))
        return fail(QStringLiteral("cannot set the Twitter address"));
    if (!LumiveilTest::RegisterBuiltBrowserHost())
        return fail(QStringLiteral("cannot register the browser host"));
    return true;
}

bool CTwitterRunner::StoreAccount(const QString& id, const QString& email, const QString& password)
{
    CUser user;
    user.m_orgName = kNetwork;
    user.m_id = id;
    user.m_email = email;
    user.m_password = password;
    user.m_userName = QString::fromLatin1(kAccountName);
    return user.Save();
}

bool CTwitterRunner::Run(const QStringList& names, int reviewMode, const QString& id, int timeoutMs)
{
    results.clear();
    ScanJob job(kNetwork, id);
    job.review = reviewMode;
    job.followUp = unattended ? 0 : 1;
    m_lastJob = ScanJob();
    m_failedLoginId.clear();
    m_failedLoginEmail.clear();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.jobFinished = [this](const ScanJob& finished) { m_lastJob = finished; };
    hooks.actionResult = [this](const App::ActionResult& result) {
        results << LumiveilTest::ActionResultLine(result);
        if (afterLogin && result.succeeded && result.name == QLatin1String("TwitterLogin"))
            afterLogin();
    };
    hooks.beforeRelease = [this](App::CAgent& agent) {
        m_failedLoginId = agent.MainDlg()->FailedLoginId();
        m_failedLoginEmail = agent.MainDlg()->FailedLoginEmail();
    };
    hooks.captchaDialog = captcha;
    return LumiveilTest::RunAgentJob(job, names, hooks, timeoutMs);
}

bool CTwitterRunner::AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs)
{
    results.clear();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.actionResult = [this](const App::ActionResult& item) { results << LumiveilTest::ActionResultLine(item); };
    hooks.captchaDialog = captcha;
    return LumiveilTest::RunAddAccount(kNetwork, email, password, hooks, result, timeoutMs);
}

QJsonObject CTwitterRunner::ServerAccount(const QString& id) const
{
    for (const QJsonValue& account : m_sandbox->state().value(QStringLiteral("twitterAccounts")).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == id)
            return account.toObject();
    }
    return {};
}

bool CTwitterRunner::PutAccount(const QJsonObject& account)
{
    const std::string path
        = "/__sandbox/twitterAccounts/" + account.value(QStringLiteral("id")).toString().toStdString();
    const auto result = m_sandbox->adminClient()->Put(
        path, QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return result && result->status == 200;
}

void CTwitterRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace TwitterTest
