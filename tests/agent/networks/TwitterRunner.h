#pragma once

// Runs Twitter's login and privacy action as the shipped programs do, against the sandbox in
// real headless Chromium: the agent's object created in this process (CAgent::CreateObject, as
// lumiveilctl creates it), its run controller, its registered actions narrowed to the ones a
// test names (the --only filter) and its engine view. The agent's "Twitter" site setting points
// at the sandbox's twitter.localhost.
//
//   CTwitterRunner runner;
//   ASSERT_TRUE(runner.Open(TwitterTest::Seed({ TwitterTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(TwitterTest::kAccountId));
//   runner.Run({ "TwitterPrivacy" }, 1);
//
// Security checks are answered through the login's seam (Login::ICaptchaDlg), for instance by
// LinkedInTest::CSandboxCaptchaAnswerer, which reads the code from the sandbox.
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "../../sandbox/SandboxProcess.h"
#include "../AgentJobRun.h"

#include "agent/app/ScanJob.h"
#include "agent/engine/LoginDialogs.h"

#include "agent/policy/TwitterSettings.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace TwitterTest {

// The usual test account.
inline constexpr char kAccountId[] = "783214";
inline constexpr char kAccountScreenName[] = "tessa_example";
inline constexpr char kAccountEmail[] = "tessa@example.com";
inline constexpr char kAccountPassword[] = "tessa-Secret 1";
inline constexpr char kAccountName[] = "Tessa Example";

// A Twitter account of the sandbox seed: the usual one, with settings and the given keys
// ("captcha", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these Twitter accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& twitterAccounts, const QJsonObject& more = {});

class CTwitterRunner {
public:
    CTwitterRunner();
    ~CTwitterRunner();

    // Starts the sandbox with seed, points the agent's Twitter address at it and registers the
    // browser host program. False (and why) on failure.
    bool Open(const QJsonObject& seed, QString* error);

    // Stores an account of the agent as a person who added it did (id, e-mail, password, user
    // name). False when it cannot be stored.
    bool StoreAccount(const QString& id, const QString& email = QString::fromLatin1(kAccountEmail),
        const QString& password = QString::fromLatin1(kAccountPassword));

    // Runs one job of the stored account id with only the named settings actions (log names,
    // "TwitterPrivacy"): a review (1) or an update (0). An update first stores the settings'
    // wanted values as the account's policy. The job is unattended when `unattended` is set.
    // Security checks go to `captcha` (null: nobody can answer). False when the job did not end
    // within timeoutMs.
    bool Run(const QStringList& names, int reviewMode, const QString& id = QString::fromLatin1(kAccountId),
        int timeoutMs = 180000);

    // A person adding a new Twitter account: the chooser answered with e-mail and password, the
    // login, then the policy dialog (cancelled). False when the session did not end in time.
    using CAddResult = LumiveilTest::CAddAccountResult;
    bool AddAccount(const QString& email, const QString& password, CAddResult* result, int timeoutMs = 180000);

    // The account as the sandbox holds it now (its settings under "settings").
    QJsonObject ServerAccount(const QString& id = QString::fromLatin1(kAccountId)) const;
    QJsonObject ServerSettings(const QString& id = QString::fromLatin1(kAccountId)) const
    {
        return ServerAccount(id).value(QStringLiteral("settings")).toObject();
    }
    // Replaces an account on the server. False when the sandbox refused.
    bool PutAccount(const QJsonObject& account);
    // The automatic-test switch and its time-outs (0: the engine's defaults).
    void SetAutomaticTest(bool enabled, std::uint32_t pageMs = 0, std::uint32_t stepMs = 0);

    const SandboxTest::SandboxProcess& Sandbox() const { return *m_sandbox; }
    const ScanJob& LastJob() const { return m_lastJob; }
    QString FailedLoginId() const { return m_failedLoginId; }
    QString FailedLoginEmail() const { return m_failedLoginEmail; }

    // The agent's own Twitter settings: what the action reads into and writes from.
    Settings::CTwitterSettings& settings;
    bool unattended = false;
    Login::ICaptchaDlg* captcha = nullptr;
    // Called once the login of a job has succeeded, before the settings phase starts (a test
    // changes the server meanwhile).
    std::function<void()> afterLogin;
    // "CName:1:" or "CName:0:reason" for every attempt of the last job's actions.
    QStringList results;

private:
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    ScanJob m_lastJob;
    QString m_failedLoginId;
    QString m_failedLoginEmail;
};

using LumiveilTest::RunUntil;

} // namespace TwitterTest
