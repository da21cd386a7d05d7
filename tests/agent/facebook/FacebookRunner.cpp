#include "FacebookRunner.h"

#include "agent/app/ActionLogAdapter.h"
#include "agent/app/Agent.h"
#include "agent/app/AgentActions.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/policy/Settings.h"

#include "browserhost/HostRegistration.h"
#include "platform/registry/Registry.h"
#include "support/AutomaticTest.h"
#include "support/TestEnvironment.h"

#include <QJsonDocument>

namespace FacebookTest {

namespace {

const QString kNetwork = QStringLiteral("Facebook");
const QString kAliceId = QStringLiteral("100001");

} // namespace

QJsonObject AliceWith(const QJsonObject& settings, const QJsonArray& faults)
{
    QJsonObject alice = SandboxTest::aliceAccount();
    alice.insert(QStringLiteral("settings"), settings);
    alice.insert(QStringLiteral("faults"), faults);
    return alice;
}

CFacebookRunner::CFacebookRunner()
    : settings(App::CAgent::Instance().SettingsObject().m_facebook)
{
}

CFacebookRunner::~CFacebookRunner()
{
    App::CAgent::Instance().ReleaseObject();
}

bool CFacebookRunner::Open(QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(SandboxTest::seedWith(AliceWith({})));
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    Platform::CRegKey sites;
    if (sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites"),
            Platform::KEY_READ | Platform::KEY_WRITE | Platform::KEY_WOW64_64KEY)
            != Platform::ERROR_SUCCESS
        || sites.SetStringValue(kNetwork, QStringLiteral("http://facebook.localhost:%1").arg(m_sandbox->port()))
            != Platform::ERROR_SUCCESS)
        return fail(QStringLiteral("cannot set the Facebook address"));
    if (BrowserHost::RegisterHost(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery"))
        != Platform::Com::S_OK)
        return fail(QStringLiteral("cannot register the browser host"));

    const QJsonObject seed = SandboxTest::aliceAccount();
    CUser alice;
    alice.m_orgName = kNetwork;
    alice.m_id = kAliceId;
    alice.m_email = seed.value(QStringLiteral("email")).toString();
    alice.m_password = seed.value(QStringLiteral("password")).toString();
    alice.m_userName = seed.value(QStringLiteral("name")).toString();
    if (!alice.Save())
        return fail(QStringLiteral("cannot store alice's account"));
    return true;
}

bool CFacebookRunner::Run(const QStringList& names, int reviewMode, int timeoutMs)
{
    App::CAgent& agent = App::CAgent::Instance();
    Settings::CSettings& all = agent.SettingsObject();
    if (reviewMode == 0) {
        all.m_orgName = kNetwork;
        all.m_id = kAliceId;
        all.SavePolicy();
    }

    log.results.clear();
    bool ended = false;
    CHeadlessAdminPrompts adminPrompts;
    App::CCancellingPrompts prompts;
    App::AgentOptions options;
    options.prompts = &prompts;
    options.adminPrompts = &adminPrompts;
    options.hooks.modeFromSchedule = false;
    options.hooks.scheduler = false;
    for (const QString& name : names)
        options.onlyActions << App::LogName(name);
    options.hooks.jobFinished = [this](const ScanJob& job) {
        m_lastJob = job;
        m_failures += job.failures;
    };
    options.hooks.queueFinished = [&ended] { ended = true; };
    options.actionListener = [this](const App::ActionResult& result) {
        if (App::LoginActionLogNames(kNetwork).contains(result.name))
            return;
        log.results << QStringLiteral("C%1:%2:%3").arg(result.name).arg(result.succeeded ? 1 : 0).arg(result.reason);
        if (!result.succeeded && log.onFailure)
            log.onFailure();
    };
    if (!agent.CreateObject(options))
        return false;

    ScanJob job(kNetwork, kAliceId);
    job.review = reviewMode;
    job.followUp = unattended ? 0 : 1;
    m_lastJob = ScanJob();
    agent.MainDlg()->QueueJob(job);
    agent.MainDlg()->StartNextTask();
    const bool finished = RunUntil([&] { return ended; }, timeoutMs);
    agent.ReleaseObject();
    return finished;
}

bool CFacebookRunner::PutAlice(const QJsonObject& account)
{
    const auto result = m_sandbox->adminClient()->Put("/__sandbox/accounts/100001",
        QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return result && result->status == 200;
}

QJsonObject CFacebookRunner::ServerSettings() const
{
    return m_sandbox->settings(kAliceId);
}

void CFacebookRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace FacebookTest
