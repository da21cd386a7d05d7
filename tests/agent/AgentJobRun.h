#pragma once

// What the networks' test runners share: pointing the agent's site settings at the sandbox,
// registering the browser host the build made, and running one job of an account through the
// agent's object as lumiveilctl does (its run controller, its registered actions narrowed by the
// --only filter). Header only, so that every test program that lists a runner's source gets it
// without listing another.

#include "agent/app/ActionLogAdapter.h"
#include "agent/app/Agent.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"
#include "agent/app/ScanJob.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"

#include "browserhost/HostRegistration.h"
#include "platform/registry/Registry.h"
#include "support/RunUntil.h"
#include "support/TestEnvironment.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace LumiveilTest {

// Sets the agent's site address values (name, address), as the installer's settings would.
// False when one cannot be written.
inline bool SetSiteAddresses(const std::vector<std::pair<QString, QString>>& addresses)
{
    Platform::CRegKey sites;
    if (sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites"),
            Platform::KEY_READ | Platform::KEY_WRITE | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return false;
    for (const auto& [name, address] : addresses) {
        if (sites.SetStringValue(name, address) != Platform::ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Registers the build's browser host program (LumiveilQuery) as the installer does.
inline bool RegisterBuiltBrowserHost()
{
    return BrowserHost::RegisterHost(TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery"))
        == Platform::Com::S_OK;
}

// "CName:1:" or "CName:0:reason": one attempt of an action as the runners record it.
inline QString ActionResultLine(const App::ActionResult& result)
{
    return QStringLiteral("C%1:%2:%3").arg(result.name).arg(result.succeeded ? 1 : 0).arg(result.reason);
}

struct CAgentJobHooks {
    std::function<void(const ScanJob& job)> jobFinished;
    std::function<void(const App::ActionResult& result)> actionResult;
    // Reads what the run controller holds after the job, before the agent's object goes.
    std::function<void(App::CAgent& agent)> beforeRelease;
    // Answers the security checks of the job's login (null: nobody can, as in lumiveilctl).
    Login::ICaptchaDlg* captchaDialog = nullptr;
};

// Runs job (network, id, review, followUp as set) with only the named settings actions (log
// names). An update first stores the settings' wanted values as the account's policy, which the
// job then loads, as a person's saved policy is. False when the agent's object could not be made
// or the job did not end within timeoutMs.
inline bool RunAgentJob(const ScanJob& job, const QStringList& names, const CAgentJobHooks& hooks, int timeoutMs)
{
    App::CAgent& agent = App::CAgent::Instance();
    Settings::CSettings& all = agent.SettingsObject();
    if (job.review == 0) {
        all.m_orgName = job.network;
        all.m_id = job.id;
        all.SavePolicy();
    }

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
    options.hooks.jobFinished = hooks.jobFinished;
    options.hooks.queueFinished = [&ended] { ended = true; };
    options.actionListener = hooks.actionResult;
    options.captchaDialog = hooks.captchaDialog;
    if (!agent.CreateObject(options))
        return false;

    agent.MainDlg()->QueueJob(job);
    agent.MainDlg()->StartNextTask();
    const bool finished = RunUntil([&] { return ended; }, timeoutMs);
    if (hooks.beforeRelease)
        hooks.beforeRelease(agent);
    agent.ReleaseObject();
    return finished;
}

// What a person adding a new account saw (RunAddAccount).
struct CAddAccountResult {
    // The policy dialog was reached: the account as the run then held it and as stored.
    bool policyDialog = false;
    QString currentId;
    QString currentUserName;
    bool stored = false;
    // The chooser came back after a refused login, with the refused e-mail.
    bool refused = false;
    QString refusedEmail;
    // An error box's text.
    QString error;
};

// The chooser of a person adding one new account of a network; every other window is closed.
class CAddAccountPrompts final : public App::CCancellingPrompts {
public:
    CAddAccountPrompts(const QString& network, const QString& email, const QString& password, CAddAccountResult& result)
        : m_network(network)
        , m_email(email)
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
        choice->network = m_network;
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
        m_result.stored = stored.Load(m_network, settings.m_id, true) && stored.m_email == m_email;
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
    QString m_network;
    QString m_email;
    QString m_password;
    CAddAccountResult& m_result;
    bool m_asked = false;
};

// What a person adding a new account of network with lumiveilctl does: the chooser answered
// with a new account (email, password), the login, then the policy dialog (cancelled here,
// which leaves no account behind). hooks.actionResult and hooks.captchaDialog are used. False
// when the agent's object could not be made or the session did not end within timeoutMs.
inline bool RunAddAccount(const QString& network, const QString& email, const QString& password,
    const CAgentJobHooks& hooks, CAddAccountResult* result, int timeoutMs)
{
    *result = CAddAccountResult();
    App::CAgent& agent = App::CAgent::Instance();
    CHeadlessAdminPrompts adminPrompts;
    CAddAccountPrompts prompts(network, email, password, *result);
    App::AgentOptions options;
    options.prompts = &prompts;
    options.adminPrompts = &adminPrompts;
    options.hooks.scheduler = false;
    options.captchaDialog = hooks.captchaDialog;
    options.actionListener = hooks.actionResult;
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

} // namespace LumiveilTest
