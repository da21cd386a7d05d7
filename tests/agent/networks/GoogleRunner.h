#pragma once

// Runs Google+'s login and settings actions as the shipped programs do, against the sandbox in
// real headless Chromium: the agent's object created in this process (CAgent::CreateObject, as
// lumiveilctl creates it), its run controller, its registered actions narrowed to the ones a
// test names (the --only filter) and its engine view. The sandbox serves Google's three sites
// (accounts, settings, Google+) and the agent's three Google site settings point at them.
//
//   CGoogleRunner runner;
//   ASSERT_TRUE(runner.Open(GoogleTest::Seed({ GoogleTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(GoogleTest::kAccountId));
//   runner.Run({ "GoogleWhoCanInteract" }, 1);
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it. Shared by the
// tests and the benchmarks.

#include "../../sandbox/SandboxProcess.h"
#include "../AgentJobRun.h"

#include "agent/app/ScanJob.h"

#include "agent/policy/GoogleSettings.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace GoogleTest {

// The usual test account.
inline constexpr char kAccountId[] = "112233445566778899";
inline constexpr char kAccountEmail[] = "gina@example.com";
inline constexpr char kAccountPassword[] = "gina-secret-1";
inline constexpr char kAccountName[] = "Gina Example";

// A Google account of the sandbox seed: the usual one, with settings and the given keys
// ("hasProfile", "securityCheck", "hangoutCircles", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these Google accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& googleAccounts, const QJsonObject& more = {});

class CGoogleRunner {
public:
    CGoogleRunner();
    ~CGoogleRunner();

    // Starts the sandbox with seed, points the agent's three Google addresses at it and
    // registers the browser host program. False (and why) on failure.
    bool Open(const QJsonObject& seed, QString* error);

    // Stores an account of the agent as a person who added it did (id, e-mail, password,
    // user name); the password defaults to the usual one. False when it cannot be stored.
    bool StoreAccount(const QString& id, const QString& email = QString::fromLatin1(kAccountEmail),
        const QString& password = QString::fromLatin1(kAccountPassword));

    // Runs one job of the stored account id with only the named settings actions (log names,
    // "GoogleWhoCanInteract"): a review (1) or an update (0). An update first stores the
    // settings' wanted values as the account's policy, which the job then loads, as a person's
    // saved policy is. The job is unattended (the scheduler's kind) when `unattended` is set,
    // else the follow-up kind a person starts. False when the job did not end within timeoutMs.
    bool Run(const QStringList& names, int reviewMode, const QString& id = QString::fromLatin1(kAccountId),
        int timeoutMs = 180000);

    // What a person adding a new Google+ account with lumiveilctl sees: the chooser answered
    // with a new account (e-mail, password), the login, then the policy dialog (cancelled here,
    // which leaves no account behind). False when the session did not end within timeoutMs.
    using CAddResult = LumiveilTest::CAddAccountResult;
    bool AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs = 180000);

    // The account as the sandbox holds it now (its settings under "settings").
    QJsonObject ServerAccount(const QString& id = QString::fromLatin1(kAccountId)) const;
    QJsonObject ServerSettings(const QString& id = QString::fromLatin1(kAccountId)) const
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

    // The agent's own Google+ settings: what the actions read into and write from.
    Settings::CGoogleSettings& settings;
    // The kind of the next jobs.
    bool unattended = false;

    // "CName:1:" or "CName:0:reason" for every attempt of the last job's actions, the login's
    // included.
    QStringList results;

private:
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    ScanJob m_lastJob;
    QString m_failedLoginId;
    QString m_failedLoginEmail;
};

using LumiveilTest::RunUntil;

} // namespace GoogleTest
