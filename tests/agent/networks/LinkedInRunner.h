#pragma once

// Runs LinkedIn's login and settings actions as the shipped programs do, against the sandbox in
// real headless Chromium: the agent's object created in this process (CAgent::CreateObject, as
// lumiveilctl creates it), its run controller, its registered actions narrowed to the ones a
// test names (the --only filter) and its engine view. The agent's "LinkedIn" site setting points
// at the sandbox's linkedin.localhost.
//
//   CLinkedInRunner runner;
//   ASSERT_TRUE(runner.Open(LinkedInTest::Seed({ LinkedInTest::Account() }), &error));
//   ASSERT_TRUE(runner.StoreAccount(LinkedInTest::kAccountId));
//   runner.Run({ "LinkedInSecurity" }, 1);
//
// Security checks are answered through the login's seam (Login::ICaptchaDlg) by
// CSandboxCaptchaAnswerer, which reads the code from the sandbox's admin endpoint.
//
// Needs a QCoreApplication and a LumiveilTest::TestEnvironment that outlive it.

#include "../../sandbox/SandboxProcess.h"
#include "../AgentJobRun.h"

#include "agent/app/ScanJob.h"
#include "agent/engine/LoginDialogs.h"

#include "agent/policy/LinkedInSettings.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace LinkedInTest {

// The usual test account.
inline constexpr char kAccountId[] = "20012345";
inline constexpr char kAccountEmail[] = "lina@example.com";
inline constexpr char kAccountPassword[] = "lina-secret-1";
inline constexpr char kAccountName[] = "Lina Example";

// A LinkedIn account of the sandbox seed: the usual one, with settings and the given keys
// ("captcha", "faults", an "id" of its own, ...) replaced.
QJsonObject Account(const QJsonObject& settings = {}, const QJsonObject& more = {});
// A seed with these LinkedIn accounts and no Facebook account.
QJsonObject Seed(const QJsonArray& linkedinAccounts, const QJsonObject& more = {});

// The security-check dialog as a test answers it: reads the code the check's image shows from
// the sandbox (GET /__sandbox/captcha/<network>/<id>) and types it, or cancels.
class CSandboxCaptchaAnswerer final : public Login::ICaptchaDlg {
public:
    enum class Answer { Code, Cancel };

    CSandboxCaptchaAnswerer(const SandboxTest::SandboxProcess& sandbox, const QString& network, const QString& id)
        : m_sandbox(sandbox)
        , m_network(network)
        , m_id(id)
    {
    }
    bool Ask(const QString& network, const QByteArray& image, QString* answer) override;

    Answer answer = Answer::Code;
    // How many checks are answered wrongly (the code with a letter added) before the right one.
    int wrongFirst = 0;
    // What the login showed: how often, which network it named, the last image.
    int asked = 0;
    QString askedNetwork;
    QByteArray image;

private:
    const SandboxTest::SandboxProcess& m_sandbox;
    QString m_network;
    QString m_id;
};

// Whether bytes are a PNG image (its eight-byte signature).
bool IsPng(const QByteArray& bytes);

class CLinkedInRunner {
public:
    CLinkedInRunner();
    ~CLinkedInRunner();

    // Starts the sandbox with seed, points the agent's LinkedIn address at it and registers the
    // browser host program. False (and why) on failure.
    bool Open(const QJsonObject& seed, QString* error);

    // Stores an account of the agent as a person who added it did (id, e-mail, password, user
    // name). False when it cannot be stored.
    bool StoreAccount(const QString& id, const QString& email = QString::fromLatin1(kAccountEmail),
        const QString& password = QString::fromLatin1(kAccountPassword));

    // Runs one job of the stored account id with only the named settings actions (log names,
    // "LinkedInSecurity"): a review (1) or an update (0). An update first stores the settings'
    // wanted values as the account's policy. The job is unattended when `unattended` is set.
    // Security checks go to `captcha` (null: nobody can answer). False when the job did not end
    // within timeoutMs.
    bool Run(const QStringList& names, int reviewMode, const QString& id = QString::fromLatin1(kAccountId),
        int timeoutMs = 180000);

    // A person adding a new LinkedIn account: the chooser answered with e-mail and password, the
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

    // The agent's own LinkedIn settings: what the actions read into and write from.
    Settings::CLinkedInSettings& settings;
    bool unattended = false;
    Login::ICaptchaDlg* captcha = nullptr;
    // "CName:1:" or "CName:0:reason" for every attempt of the last job's actions.
    QStringList results;

private:
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    ScanJob m_lastJob;
    QString m_failedLoginId;
    QString m_failedLoginEmail;
};

using LumiveilTest::RunUntil;

} // namespace LinkedInTest
