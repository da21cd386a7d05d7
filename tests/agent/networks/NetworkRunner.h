#pragma once

// What the Google+, LinkedIn and Twitter runners share: running a network's login and settings
// actions as the shipped programs do, against the sandbox in real headless Chromium. The agent's
// object is created in this process (CAgent::CreateObject, as lumiveilctl creates it) with its
// run controller, its registered actions narrowed to the ones a test names (the --only filter)
// and its engine view. A network's runner derives from CNetworkRunner with its CNetworkSpec (the
// network's name, the sandbox's list of its accounts, the sites the agent is pointed at, the
// usual test account) and adds the agent's settings object of that network.
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "../../sandbox/SandboxProcess.h"
#include "../AgentJobRun.h"

#include "agent/app/ScanJob.h"
#include "agent/engine/LoginDialogs.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace LumiveilTest {

// A network's usual test account: on the server (its "name" the full name) and as the agent
// stores it (the full name its user name).
struct CUsualAccount {
    QString id;
    QString email;
    QString password;
    QString name;
};

// A network's account of the sandbox seed: the usual account with the network's own keys
// (networkKeys: "language", "screenName", ...), "settings" set to settings and the keys of more
// replaced.
QJsonObject SeedAccount(
    const CUsualAccount& usual, const QJsonObject& networkKeys, const QJsonObject& settings, const QJsonObject& more);
// A seed with these accounts in the state's list accountList ("googleAccounts", ...), no
// Facebook account, and the keys of more.
QJsonObject NetworkSeed(const QString& accountList, const QJsonArray& accounts, const QJsonObject& more);

// What tells one network's runner from another's.
struct CNetworkSpec {
    // The network as the agent names it in jobs and stored accounts ("Google+", "LinkedIn").
    QString network;
    // The sandbox state's list of the network's accounts ("googleAccounts", "linkedinAccounts").
    QString accountList;
    // The agent's Sites values that Open points at the sandbox's sites of the same names.
    QStringList sites;
    // The log name of the network's login action ("TwitterLogin"): afterLogin follows it.
    QString loginAction;
    // The usual account: what Run, StoreAccount and ServerAccount take when no id is given.
    CUsualAccount usual;
};

class CNetworkRunner {
public:
    static constexpr int kJobTimeoutMs = 180000;

    explicit CNetworkRunner(CNetworkSpec spec);
    ~CNetworkRunner();
    CNetworkRunner(const CNetworkRunner&) = delete;
    CNetworkRunner& operator=(const CNetworkRunner&) = delete;

    // Starts the sandbox with seed, points the agent's site addresses of the network at it and
    // registers the browser host program. False (and why) on failure.
    bool Open(const QJsonObject& seed, QString* error);

    // Stores an account of the agent as a person who added it did (id, e-mail, password, the
    // usual account's user name); without e-mail and password, the usual account's. False when
    // it cannot be stored.
    bool StoreAccount(const QString& id);
    bool StoreAccount(const QString& id, const QString& email, const QString& password);

    // Runs one job of the stored account id (the usual one when none is given) with only the
    // named settings actions (log names, "LinkedInSecurity"): a review (1) or an update (0). An
    // update first stores the settings' wanted values as the account's policy, which the job
    // then loads, as a person's saved policy is. The job is unattended (the scheduler's kind)
    // when `unattended` is set, else the follow-up kind a person starts. Security checks go to
    // `captcha` (null: nobody can answer). False when the job did not end within timeoutMs.
    bool Run(const QStringList& names, int reviewMode);
    bool Run(const QStringList& names, int reviewMode, const QString& id, int timeoutMs = kJobTimeoutMs);

    // What a person adding a new account of the network with lumiveilctl sees: the chooser
    // answered with a new account (e-mail, password), the login, then the policy dialog
    // (cancelled here, which leaves no account behind). False when the session did not end
    // within timeoutMs.
    using CAddResult = CAddAccountResult;
    bool AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs = kJobTimeoutMs);

    // The account as the sandbox holds it now (its settings under "settings"); the usual one
    // when no id is given.
    QJsonObject ServerAccount() const { return ServerAccount(m_spec.usual.id); }
    QJsonObject ServerAccount(const QString& id) const;
    QJsonObject ServerSettings() const { return ServerSettings(m_spec.usual.id); }
    QJsonObject ServerSettings(const QString& id) const
    {
        return ServerAccount(id).value(QStringLiteral("settings")).toObject();
    }
    // Replaces an account on the server (the session stays). False when the sandbox refused.
    bool PutAccount(const QJsonObject& account);
    // The automatic-test switch and its time-outs (0: the engine's defaults).
    void SetAutomaticTest(bool enabled, std::uint32_t pageMs = 0, std::uint32_t stepMs = 0);

    const SandboxTest::SandboxProcess& Sandbox() const { return *m_sandbox; }
    // The last job as the run controller closed it (failed, violations, reason).
    const ScanJob& LastJob() const { return m_lastJob; }
    // The account whose login the site refused in the last job (id, e-mail).
    QString FailedLoginId() const { return m_failedLoginId; }
    QString FailedLoginEmail() const { return m_failedLoginEmail; }

    // The kind of the next jobs.
    bool unattended = false;
    // Answers the security checks of the next jobs' logins.
    Login::ICaptchaDlg* captcha = nullptr;
    // Called once the login of a job has succeeded, before the settings phase starts (a test
    // changes the server meanwhile).
    std::function<void()> afterLogin;
    // "CName:1:" or "CName:0:reason" for every attempt of the last job's actions, the login's
    // included.
    QStringList results;

private:
    CNetworkSpec m_spec;
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    ScanJob m_lastJob;
    QString m_failedLoginId;
    QString m_failedLoginEmail;
};

} // namespace LumiveilTest
