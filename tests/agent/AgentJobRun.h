#pragma once

// What the networks' test runners share: pointing the agent's site settings at the sandbox,
// registering the browser host the build made, and running one job of an account through the
// agent's object as lumiveilctl does (its run controller, its registered actions narrowed by the
// --only filter). Header only, so that every test program that lists a runner's source gets it
// without listing another.

#include "agent/app/ActionLogAdapter.h"
#include "agent/app/Agent.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"
#include "agent/app/ScanJob.h"

#include "agent/accounts/AdminCheck.h"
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

} // namespace LumiveilTest
