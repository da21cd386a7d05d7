/*
 * Starts a sandbox server seeded with alice, points the agent at it and drives queued scan jobs
 * for her account. Open launches the sandbox, sets the Facebook address and service endpoint,
 * registers the browser host and stores alice as a CUser. Run queues one ScanJob through
 * RunAgentJob, with hooks that keep the finished job and collect result lines. Open must succeed
 * first, since Run's hooks, PutAlice, ServerSettings and Sandbox all rely on a started m_sandbox.
 */
#include "FacebookRunner.h"

#include "../AgentJobRun.h"

#include "agent/app/AgentActions.h"

#include "agent/accounts/User.h"
#include "agent/engine/ActionRegistry.h"

#include "support/AutomaticTest.h"
#include "support/ServiceEndpoint.h"

#include <QJsonDocument>

namespace FacebookTest {

namespace {

const QString kNetwork = QStringLiteral("Facebook");
const QString kAliceId = QStringLiteral("100001");

} // namespace

// insert replaces any same-named key of the base account, so settings and faults given here win.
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
    // Writes the reason only when the caller passed a pointer and always returns false, so each
    // check ends in one return.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(SandboxTest::seedWith(AliceWith({})));
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    if (!LumiveilTest::SetSiteAddresses(
            { { kNetwork, QStringLiteral("http://facebook.localhost:%1").arg(m_sandbox->port()) } }))
        return fail(QStringLiteral("cannot set the Facebook address"));
    if (!LumiveilTest::SetServiceEndpoint(m_sandbox->serviceUrl()))
        return fail(QStringLiteral("cannot point the agent at the sandbox's service"));
    if (!LumiveilTest::RegisterBuiltBrowserHost())
        return fail(QStringLiteral("cannot register the browser host"));

    // Credentials come from the same seed the sandbox was started with, so the agent's login
    // matches the server's account.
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
    // Cleared per run so the log holds this job's lines only; m_failures keeps accumulating across
    // jobs.
    log.results.clear();
    ScanJob job(kNetwork, kAliceId);
    job.review = reviewMode;
    job.followUp = unattended ? 0 : 1;
    m_lastJob = ScanJob();
    LumiveilTest::CAgentJobHooks hooks;
    hooks.jobFinished = [this](const ScanJob& finished) {
        m_lastJob = finished;
        m_failures += finished.failures;
    };
    hooks.actionResult = [this](const App::ActionResult& result) {
        // Login actions' results are dropped, leaving only the settings actions in the log.
        if (App::LoginActionLogNames(kNetwork).contains(result.name))
            return;
        log.results << LumiveilTest::ActionResultLine(result);
        if (!result.succeeded && log.onFailure)
            log.onFailure();
    };
    return LumiveilTest::RunAgentJob(job, names, hooks, timeoutMs);
}

bool CFacebookRunner::PutAlice(const QJsonObject& account)
{
    // The admin path holds the same id as kAliceId; a missing response or any status other than
    // 200 gives false.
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
