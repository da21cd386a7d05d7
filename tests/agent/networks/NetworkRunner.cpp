/*
 * Builds seed JSON for the sandbox and drives one network's agent against it. Open starts the
 * sandbox and points the agent's sites, service endpoint and browser host at it. StoreAccount
 * saves agent accounts, and Run and AddAccount hand the work to RunAgentJob and RunAddAccount with
 * hooks that fill results, m_lastJob and the failed-login fields. ServerAccount, PutAccount and
 * Sandbox dereference m_sandbox, so they need a successful Open first.
 */
#include "NetworkRunner.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"
#include "support/ServiceEndpoint.h"

#include <QJsonDocument>

#include <utility>
#include <vector>

namespace LumiveilTest {

QJsonObject SeedAccount(
    const CUsualAccount& usual, const QJsonObject& networkKeys, const QJsonObject& settings, const QJsonObject& more)
{
    // The copy starts from networkKeys, so the usual account's fields and "settings" overwrite any
    // keys of the same name, and more, inserted last, overwrites everything; a "name" in
    // networkKeys ends up as usual.name.
    QJsonObject account = networkKeys;
    account.insert(QStringLiteral("id"), usual.id);
    account.insert(QStringLiteral("email"), usual.email);
    account.insert(QStringLiteral("password"), usual.password);
    account.insert(QStringLiteral("name"), usual.name);
    account.insert(QStringLiteral("settings"), settings);
    for (auto it = more.begin(); it != more.end(); ++it)
        account.insert(it.key(), it.value());
    return account;
}

QJsonObject NetworkSeed(const QString& accountList, const QJsonArray& accounts, const QJsonObject& more)
{
    QJsonObject seed { { "accounts", QJsonArray {} }, { accountList, accounts } };
    // Keys of more replace "accounts" or the account list when they share a name.
    for (auto it = more.begin(); it != more.end(); ++it)
        seed.insert(it.key(), it.value());
    return seed;
}

CNetworkRunner::CNetworkRunner(CNetworkSpec spec)
    : m_spec(std::move(spec))
{
}

CNetworkRunner::~CNetworkRunner()
{
    // Releases the agent singleton's object when the runner is destroyed.
    App::CAgent::Instance().ReleaseObject();
}

bool CNetworkRunner::Open(const QJsonObject& seed, QString* error)
{
    // Writes the reason only when the caller passed an error pointer, and returns false so each
    // step can return it directly.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Replaces any sandbox from an earlier Open; the steps stop at the first failure, leaving the
    // later ones undone.
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(seed);
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    // Every site is resolved before SetSiteAddresses is called once, so one site without an
    // address leaves no address set.
    std::vector<std::pair<QString, QString>> addresses;
    for (const QString& site : m_spec.sites) {
        const QString address = m_sandbox->SiteUrl(site);
        if (address.isEmpty())
            return fail(QStringLiteral("the sandbox serves no %1 site: %2").arg(site, m_sandbox->firstLines()));
        addresses.emplace_back(site, address);
    }
    if (!SetSiteAddresses(addresses))
        return fail(QStringLiteral("cannot set the %1 addresses").arg(m_spec.network));
    if (!SetServiceEndpoint(m_sandbox->serviceUrl()))
        return fail(QStringLiteral("cannot point the agent at the sandbox's service"));
    if (!RegisterBuiltBrowserHost())
        return fail(QStringLiteral("cannot register the browser host"));
    return true;
}

bool CNetworkRunner::StoreAccount(const QString& id)
{
    return StoreAccount(id, m_spec.usual.email, m_spec.usual.password);
}

bool CNetworkRunner::StoreAccount(const QString& id, const QString& email, const QString& password)
{
    CUser user;
    user.m_orgName = m_spec.network;
    user.m_id = id;
    user.m_email = email;
    user.m_password = password;
    user.m_userName = m_spec.usual.name;
    return user.Save();
}

bool CNetworkRunner::Run(const QStringList& names, int reviewMode)
{
    return Run(names, reviewMode, m_spec.usual.id);
}

bool CNetworkRunner::Run(const QStringList& names, int reviewMode, const QString& id, int timeoutMs)
{
    // Cleared first so results hold only this job's lines.
    results.clear();
    ScanJob job(m_spec.network, id);
    job.review = reviewMode;
    job.followUp = unattended ? 0 : 1;
    // Reset so that a job whose jobFinished hook never fires leaves a default ScanJob, not the
    // previous job's.
    m_lastJob = ScanJob();
    m_failedLoginId.clear();
    m_failedLoginEmail.clear();
    CAgentJobHooks hooks;
    hooks.jobFinished = [this](const ScanJob& finished) { m_lastJob = finished; };
    hooks.actionResult = [this](const App::ActionResult& result) {
        results << ActionResultLine(result);
        // Fires on every successful result named as the login action, and only when afterLogin is
        // set.
        if (afterLogin && result.succeeded && result.name == m_spec.loginAction)
            afterLogin();
    };
    // The failed login is read from the main dialog here, before the agent is released.
    hooks.beforeRelease = [this](App::CAgent& agent) {
        m_failedLoginId = agent.MainDlg()->FailedLoginId();
        m_failedLoginEmail = agent.MainDlg()->FailedLoginEmail();
    };
    hooks.captchaDialog = captcha;
    return RunAgentJob(job, names, hooks, timeoutMs);
}

bool CNetworkRunner::AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs)
{
    results.clear();
    CAgentJobHooks hooks;
    hooks.actionResult = [this](const App::ActionResult& item) { results << ActionResultLine(item); };
    hooks.captchaDialog = captcha;
    return RunAddAccount(m_spec.network, email, password, hooks, result, timeoutMs);
}

QJsonObject CNetworkRunner::ServerAccount(const QString& id) const
{
    // The first account in the sandbox state's list whose "id" matches wins; no match gives an
    // empty object.
    for (const QJsonValue& account : m_sandbox->state().value(m_spec.accountList).toArray()) {
        if (account.toObject().value(QStringLiteral("id")).toString() == id)
            return account.toObject();
    }
    return {};
}

bool CNetworkRunner::PutAccount(const QJsonObject& account)
{
    // For accountList "linkedinAccounts" and id "42" the path is "/__sandbox/linkedinAccounts/42".
    const std::string path = "/__sandbox/" + m_spec.accountList.toStdString() + "/"
        + account.value(QStringLiteral("id")).toString().toStdString();
    const auto result = m_sandbox->adminClient()->Put(
        path, QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    // No response, or any status other than 200, counts as refused.
    return result && result->status == 200;
}

void CNetworkRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    // The namespace qualifier is needed: the member of the same name hides the free function, so
    // an unqualified call would recurse.
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace LumiveilTest
