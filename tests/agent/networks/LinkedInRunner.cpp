#include "LinkedInRunner.h"

#include "../AgentJobRun.h"

#include "agent/app/FacebookApp.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"

#include <QJsonDocument>

namespace LinkedInTest {

namespace {

const QString kNetwork = QStringLiteral("LinkedIn");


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

QJsonObject Seed(const QJsonArray& linkedinAccounts, const QJsonObject& more)
{
    QJsonObject seed { { "accounts", QJsonArray {} }, { "linkedinAccounts", linkedinAccounts } };
    for (auto it = more.begin(); it != more.end(); ++it)
        seed.insert(it.key(), it.value());
    return seed;
}

bool IsPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8));
}

bool CSandboxCaptchaAnswerer::Ask(const QString& network, const QByteArray& shown, QString* typed)
{
    ++asked;
    askedNetwork = network;
    image = shown;
    if (answer == Answer::Cancel)
        return false;
    const std::string path = "/__sandbox/captcha/" + m_network.toLower().toStdString() + "/" + m_id.toStdString();
    const auto result = m_sandbox.adminClient()->Get(path);
    if (!result || result->status != 200)
        return false;
    const QString code = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                             .object()
                             .value(QStringLiteral("code"))
                             .toString();
    if (code.isEmpty())
        return false;
    *typed = asked <= wrongFirst ? code + QStringLiteral("x") : code;
    return true;
}

CLinkedInRunner::CLinkedInRunner()
    : settings(App::CAgent::Instance().SettingsObject().m_linkedIn)
{
}

CLinkedInRunner::~CLinkedInRunner()
{
    App::CAgent::Instance().ReleaseObject();
}

bool CLinkedInRunner::Open(const QJsonObject& seed, QString* error)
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
        return fail(QStringLiteral("the sandbox serves no LinkedIn site: ") + m_sandbox->firstLines());
    if (!LumiveilTest::SetSiteAddresses({ { kNetwork, site } }))
        return fail(QStringLiteral("cannot set the LinkedIn address"));
    if (!LumiveilTest::RegisterBuiltBrowserHost())
        return fail(QStringLiteral("cannot register the browser host"));
    return true;
}

bool CLinkedInRunner::StoreAccount(const QString& id, const QString& email, const QString& password)
{
    CUser user;
    user.m_orgName = kNetwork;
    user.m_id = id;
    user.m_email = email;
    user.m_password = password;
    user.m_userName = QString::fromLatin1(kAccountName);
    return user.Save();
}

bool CLinkedInRunner::Run(const QStringList& names, int reviewMode, const QString& id, int timeoutMs)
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
    hooks.actionResult = [this](const App::ActionResult& result) { results << LumiveilTest::ActionResultLine(result); };
    hooks.beforeRelease = [this](App::CAgent& agent) {
        m_failedLoginId = agent.MainDlg()->FailedLoginId();
        m_failedLoginEmail = agent.MainDlg()->FailedLoginEmail();
    };
    hooks.captchaDialog = captcha;
    return LumiveilTest::RunAgentJob(job, names, hooks, timeoutMs);
}

bool CLinkedInRunner::AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs)
{
    results.clear();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.actionResult = [this](const App::ActionResult& item) { results << LumiveilTest::ActionResultLine(item); };
    hooks.captchaDialog = captcha;
    return LumiveilTest::RunAddAccount(kNetwork, email, password, hooks, result, timeoutMs);
}

QJsonObject CLinkedInRunner::ServerAccount(const QString& id) const
{
    for (const QJsonValue& account : m_sandbox->state().value(QStringLiteral("linkedinAccounts")).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == id)
            return account.toObject();
    }
    return {};
}

bool CLinkedInRunner::PutAccount(const QJsonObject& account)
{
    const std::string path
        = "/__sandbox/linkedinAccounts/" + account.value(QStringLiteral("id")).toString().toStdString();
    const auto result = m_sandbox->adminClient()->Put(
        path, QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return result && result->status == 200;
}

void CLinkedInRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace LinkedInTest
