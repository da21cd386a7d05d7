#pragma once

// The rig of the controls' and the login's browser tests: the sandbox program, the browser host
// registered for the test, and an engine view with a recording run controller, so that the DOM
// controls and the login run exactly as in the agent: inside steps of web actions, on real
// pages in headless Chromium.

#include "../../sandbox/SandboxProcess.h"

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/FacebookView.h"

#include "agent/policy/Settings.h"

#include "support/RunUntil.h"

#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>

namespace ControlsTest {

// LumiveilSandbox started with a seed; stopped when the object goes.
class CSandbox {
public:
    explicit CSandbox(const QJsonObject& seed);
    int Port() const { return m_process.port(); }
    QString FacebookBase() const { return QStringLiteral("http://facebook.localhost:%1").arg(Port()); }
    // Admin endpoints; false on a failed request.
    bool PutAccount(const QJsonObject& account);
    QJsonObject Account(const QString& id);
    bool LogEveryoneOut();
    // A page served at /__sandbox/fixtures/<name> on every site's host (to requests with the
    // admin token, as every /__sandbox/ address).
    bool PutFixture(const QString& name, const QString& html);
    QString AdminToken() const { return QString::fromStdString(m_process.adminToken()); }

private:
    SandboxTest::SandboxProcess m_process;
};

// The seed account every suite starts from.
QJsonObject Account(const QString& id, const QString& email, const QString& name, const QString& username);

// The run controller and login controller of the tests: records what the engine tells it.
struct CRecordingController final : Engine::IRunController, Login::ILoginController {
    bool unattended = false;
    QString network = QStringLiteral("Facebook");
    QStringList events;
    int phases = 0;
    int lastPhase = -1;
    int loginFinished = -1;
    CUser loggedIn;
    CFacebookView* view = nullptr;

    int review = 1;
    int ReviewFlag() const override { return review; }
    void SetReviewFlag(int value) override { review = value; }
    bool IsUnattendedJob() const override { return unattended; }
    bool MustRunAllActions() const override { return true; }
    void PhaseFinished(int ok) override;
    void CountActionFailure() override { events << QStringLiteral("CountActionFailure"); }
    QString CurrentNetwork() const override { return network; }
    QString CurrentLoginName() const override { return loggedIn.m_id; }

    void LoginFinished(int ok) override;
    void SetFailedLogin(const QString& id, const QString& email) override;
    void SetLoggedInAccount(const CUser& account) override;
    void LockRunState() override { events << QStringLiteral("LockRunState"); }
    void SetLoginFailure(const QString& reason) override { events << QStringLiteral("LoginFailure:") + reason; }
};

struct CRecordingLog final : Engine::IActionLog {
    // "name:ok:reason" per attempt.
    QStringList results;
    void LogActionResult(const CWebAction& action, bool ok, const QString& reason) override;
    void ClearResults() override { }
};

// A settings action whose step is the test's.
using ProbeStep = std::function<int(Mshtml::CDispatchDriver& document)>;

// One environment per suite: the registry, the host, the sandbox, the view.
class CRig {
public:
    explicit CRig(const QJsonObject& seed);
    ~CRig();
    bool Ready(QString* why) const;

    CSandbox& Sandbox() { return *m_sandbox; }
    // The engine view the logins and probes run in (its browser's screen for a scripted person).
    CFacebookView& View() { return *m_view; }
    // The job the probes' controls work for: the view's run context.
    const Engine::CRunContext& Run() const { return m_view->RunContext(); }
    CRecordingController controller;
    CRecordingLog log;
    Settings::CSettings settings;
    Settings::CFacebookSettings& facebook = settings.m_facebook;
    Login::CLoginServices services;

    // Runs one action on the sandbox page path (review or update mode) whose step is step; true
    // when its phase ended in time. The log tells how the attempts went.
    bool RunProbe(const QString& path, int reviewMode, ProbeStep step);
    // The same on any address (another site's page, for the checks that keep the password on
    // the Facebook site).
    bool RunProbeAt(const QString& url, int reviewMode, ProbeStep step);
    // Runs the Facebook login phase for user; true when it ended (a refused password, or the
    // phase's end either way).
    bool RunLogin(const CUser& user);
    // Turns the automatic-test mode on with short time-outs, or off.
    static void SetAutomaticTest(bool on, int pageTimeoutMs = 0, int stepTimeoutMs = 0);

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
    std::unique_ptr<CSandbox> m_sandbox;
    Engine::CActionRegistry m_registry;
    std::unique_ptr<CFacebookView> m_view;
    QString m_probePage;
    ProbeStep m_probeStep;
};

using LumiveilTest::RunUntil;

// The browser dialog of the tests: polls the callback every 500 ms (events keep running), as
// the real dialog does; onShow runs first.
class CScriptedBrowserDlg final : public Login::IBrowserDlg {
public:
    int ShowModal(Callback callback, void* data) override;
    bool IsOpen() const override { return m_open; }
    void Close(int result) override { m_result = result; }
    int shown = 0;
    // What the person does in the page once it shows (null: nothing); runs before the first
    // poll and may wait in event loops of its own while the page works.
    std::function<void()> onShow;

private:
    bool m_open = false;
    int m_result = 0;
};

class CScriptedNewPasswordDlg final : public Login::INewSitePasswordDlg {
public:
    int DoModal(const CUser& account, QString* newPassword) override
    {
        ++shown;
        askedFor = account.m_email;
        if (answer != Login::kIdOk)
            return answer;
        *newPassword = password;
        return Login::kIdOk;
    }
    int answer = Login::kIdOk;
    QString password;
    QString askedFor;
    int shown = 0;
};

} // namespace ControlsTest
