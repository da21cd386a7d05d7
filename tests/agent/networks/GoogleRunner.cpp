#include "GoogleRunner.h"

#include "../AgentJobRun.h"

#include "agent/app/FacebookApp.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"

#include <QJsonDocument>

namespace GoogleTest {

namespace {

const QString kNetwork = QStringLiteral("Google+");

// The chooser of a person adding one new account; every other window is closed.
class CAddAccountPrompts final : public App::CCancellingPrompts {
public:
    CAddAccountPrompts(const QString& email, const QString& password, CGoogleRunner::CAddResult& result)
        : m_email(email)
        , m_password(password)
        , m_result(result)
    {
    }

    bool ChooseAccount(int failed, int, App::LoginChoice* choice) override
    {
        asked = true;
        if (failed) {
            m_result.refused = true;
            m_result.refusedEmail = choice->email;
            ended = true;
            return false;
        }
        if (m_asked) {
            ended = true;
            return false;
        }
        m_asked = true;
        choice->network = kNetwork;
        choice->newAccount = true;
        choice->email = m_email;
        choice->password = m_password;
        return true;
    }

    int ShowPolicyDialog(int* chosenPreset) override
    {
        const Settings::CSettings& settings = App::CAgent::Instance().SettingsObject();
        m_result.policyDialog = true;
        m_result.currentId = settings.m_id;
        m_result.currentUserName = settings.m_userName;
        CUser stored;
        m_result.stored = stored.Load(kNetwork, settings.m_id, true) && stored.m_email == m_email;
        ended = true;
        return App::CCancellingPrompts::ShowPolicyDialog(chosenPreset);
    }

    void ShowError(const QString& text) override
    {
        m_result.error = text;
        ended = true;
    }

    // The chooser was opened (the agent's start opens it when no account is stored yet).
    bool asked = false;
    bool ended = false;

private:
    QString m_email;
    QString m_password;
    CGoogleRunner::CAddResult& m_result;
    bool m_asked = false;
};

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
    *result = CAddResult();
    App::CAgent& agent = App::CAgent::Instance();
    results.clear();
    CHeadlessAdminPrompts adminPrompts;
    CAddAccountPrompts prompts(email, password, *result);
    App::AgentOptions options;
    options.prompts = &prompts;
    options.adminPrompts = &adminPrompts;
    options.hooks.scheduler = false;
    options.actionListener = [this](const App::ActionResult& item) { results << LumiveilTest::ActionResultLine(item); };
    if (!agent.CreateObject(options))
        return false;
    // As lumiveilctl's add: the agent's start opened the chooser already when no account is
    // stored; otherwise the chooser is opened here, in review mode.
    if (!prompts.asked) {
        agent.Application().ReviewFlag() = 1;
        agent.MainDlg()->LoginAs(0, 0);
    }
    const bool finished = RunUntil([&] { return prompts.ended; }, timeoutMs);
    agent.ReleaseObject();
    return finished;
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
