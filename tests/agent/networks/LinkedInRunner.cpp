#include "LinkedInRunner.h"

#include "../AgentJobRun.h"

#include "agent/app/FacebookApp.h"

#include "agent/accounts/User.h"

#include "support/AutomaticTest.h"

#include <QJsonDocument>

namespace LinkedInTest {

namespace {

const QString kNetwork = QStringLiteral("LinkedIn");

// The chooser of a person adding one new account; every other window is closed.
class CAddAccountPrompts final : public App::CCancellingPrompts {
public:
    CAddAccountPrompts(const QString& email, const QString& password, CLinkedInRunner::CAddResult& result)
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

    void ShowError(const QString&) override { ended = true; }

    bool asked = false;
    bool ended = false;

private:
    QString m_email;
    QString m_password;
    CLinkedInRunner::CAddResult& m_result;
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
    *result = CAddResult();
    App::CAgent& agent = App::CAgent::Instance();
    results.clear();
    CHeadlessAdminPrompts adminPrompts;
    CAddAccountPrompts prompts(email, password, *result);
    App::AgentOptions options;
    options.prompts = &prompts;
    options.adminPrompts = &adminPrompts;
    options.hooks.scheduler = false;
    options.captchaDialog = captcha;
    options.actionListener = [this](const App::ActionResult& item) { results << LumiveilTest::ActionResultLine(item); };
    if (!agent.CreateObject(options))
        return false;
    if (!prompts.asked) {
        agent.Application().ReviewFlag() = 1;
        agent.MainDlg()->LoginAs(0, 0);
    }
    const bool finished = RunUntil([&] { return prompts.ended; }, timeoutMs);
    agent.ReleaseObject();
    return finished;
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
