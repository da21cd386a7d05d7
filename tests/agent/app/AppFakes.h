#pragma once

// Fakes for the run controller's tests: an engine that records what it was asked and lets the
// test play the login actions, scripted windows, and a fixture with a private registry.

#include "agent/app/EngineControl.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/MainDlg.h"
#include "agent/app/RunPrompts.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"

#include "support/TestEnvironment.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace AppTest {

struct FakeEngine final : App::IEngineControl {
    bool idle = true;
    // Networks it has no login for.
    QStringList noLogin;
    // The login reports the account it logged in as to this controller, as the login actions
    // do, unless a test turns it off.
    Login::ILoginController* loginController = nullptr;
    bool reportsAccount = true;
    int loginPhase = 0;
    std::vector<CUser> logins;
    std::vector<int> loginModes;
    int settingsStarts = 0;
    int aborts = 0;
    // Runs inside StartLogin / StartSettings when set (a test plays the engine's reaction).
    std::function<void(const CUser&, int)> onStartLogin;
    std::function<void()> onStartSettings;

    void StartLogin(const CUser& user, int review) override
    {
        logins.push_back(user);
        loginModes.push_back(review);
        loginPhase = 1;
        if (loginController && reportsAccount && !user.m_id.isEmpty())
            loginController->SetLoggedInAccount(user);
        if (onStartLogin)
            onStartLogin(user, review);
    }
    void StartSettings() override
    {
        ++settingsStarts;
        loginPhase = 0;
        if (onStartSettings)
            onStartSettings();
    }
    bool CanLogIn(const QString& network) const override { return !noLogin.contains(network); }
    void Abort() override
    {
        ++aborts;
        loginPhase = 0;
    }
    int IsLoginPhase() const override { return loginPhase; }
    bool IsIdle() const override { return idle; }
    int BringProgressToFront() override { return 0; }
    void HideProgress() override { }
    void SetDebugMode(bool) override { }
};

struct ScriptedPrompts final : App::IRunPrompts {
    std::deque<std::optional<App::LoginChoice>> choices; // nullopt: cancel
    std::deque<std::pair<int, int>> policyAnswers; // (result, preset)
    std::deque<int> editorAnswers;
    QStringList shown; // what opened, in order
    QStringList errors;

    bool ChooseAccount(int failed, int simple, App::LoginChoice* choice) override
    {
        shown << QStringLiteral("chooser:%1:%2").arg(failed).arg(simple);
        if (choices.empty() || !choices.front()) {
            if (!choices.empty())
                choices.pop_front();
            return false;
        }
        *choice = *choices.front();
        choices.pop_front();
        return true;
    }
    void ShowPreLoginNotice() override { shown << QStringLiteral("prelogin"); }
    int ShowPolicyDialog(int* chosenPreset) override
    {
        shown << QStringLiteral("policy");
        auto answer = policyAnswers.empty() ? std::pair<int, int>(App::IDCANCEL, 0) : policyAnswers.front();
        if (!policyAnswers.empty())
            policyAnswers.pop_front();
        *chosenPreset = answer.second;
        return answer.first;
    }
    int ShowSettingsEditor(const QString& network) override
    {
        shown << QStringLiteral("editor:") + network;
        const int answer = editorAnswers.empty() ? App::IDCANCEL : editorAnswers.front();
        if (!editorAnswers.empty())
            editorAnswers.pop_front();
        return answer;
    }
    int ShowCompletionDialog(const QString&) override
    {
        shown << QStringLiteral("completion");
        return App::IDOK;
    }
    void ShowNotifications() override { shown << QStringLiteral("notifications"); }
    void ShowError(const QString& text) override { errors << text; }
    bool ActivateModalWindow() override { return false; }
};

// A first start defines the profile with no password (no lock).
using PassingAdmin = CHeadlessAdminPrompts;

// Saves a complete account (with password).
CUser SaveAccount(const QString& network, const QString& id, const QString& email = QString());

// A controller over the fakes, in a private system root.
class ControllerFixture {
public:
    ControllerFixture();
    ~ControllerFixture();

    // Builds the controller (hooks may be adjusted before).
    CMainDlg& Controller();

    LumiveilTest::TestEnvironment env;
    CFacebookApp app;
    Settings::CSettings settings;
    CHtmlReport report { settings };
    FakeEngine engine;
    ScriptedPrompts prompts;
    PassingAdmin admin;
    CMainDlg::Hooks hooks;
    QDateTime now;
    QList<QList<App::MailItem>> sentMails;
    int queueEnds = 0;

private:
    std::unique_ptr<CMainDlg> m_dlg;
};

} // namespace AppTest
