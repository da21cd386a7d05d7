#pragma once

// One use of the agent inside lumiveilctl: the agent's object created in this process with
// scripted windows, the run controller's events turned into lines of output, and an event
// loop that runs until the command's work is done.

#include "cli/ctl/CtlCommon.h"

#include "agent/app/ActionLogAdapter.h"
#include "agent/app/RunPrompts.h"
#include "agent/app/ScanJob.h"

#include "agent/accounts/AdminCheck.h"

#include <QEventLoop>

class CMainDlg;

namespace Ctl {

class CCtlPrompts final : public App::IRunPrompts {
public:
    explicit CCtlPrompts(Io& io)
        : m_io(io)
    {
    }

    // The account the next chooser gives (add); the level its policy dialog applies.
    void SetPendingAccount(const App::LoginChoice& choice, int levelIndex)
    {
        m_pending = choice;
        m_hasPending = true;
        m_levelIndex = levelIndex;
    }
    bool PendingTaken() const { return !m_hasPending; }

    bool ChooseAccount(int failed, int simple, App::LoginChoice* choice) override;
    void ShowPreLoginNotice() override;
    int ShowPolicyDialog(int* chosenPreset) override;
    int ShowSettingsEditor(const QString& network) override;
    int ShowCompletionDialog(const QString& text) override;
    void ShowNotifications() override { }
    void ShowError(const QString& text) override;
    bool ActivateModalWindow() override { return false; }

    bool PolicyApplied() const { return m_policyApplied; }
    // The account as the site identified it, taken when its policy was applied.
    QString AddedNetwork() const { return m_addedNetwork; }
    QString AddedId() const { return m_addedId; }
    QString AddedUserName() const { return m_addedUserName; }
    bool LoginRefused() const { return m_loginRefused; }
    QString ErrorText() const { return m_error; }
    std::function<void()> onSessionEnd;

private:
    void End();

    Io& m_io;
    App::LoginChoice m_pending;
    bool m_hasPending = false;
    int m_levelIndex = -1;
    bool m_policyApplied = false;
    QString m_addedNetwork;
    QString m_addedId;
    QString m_addedUserName;
    bool m_loginRefused = false;
    QString m_error;
};

// The administrator prompts of a run: the password the command line accepted before the run
// (Io::adminPassword) answers the first prompt; everything else is answered as where nobody
// can type.
class CCtlAdminPrompts final : public IAdminPrompts {
public:
    explicit CCtlAdminPrompts(const QString& password)
        : m_password(password)
    {
    }
    bool IsModalDialogShown() override { return false; }
    bool AskPassword(LoginForm form, QString* password) override
    {
        if (form != LoginForm::First || m_password.isEmpty())
            return false;
        *password = m_password;
        return true;
    }
    bool DefineProfile(QString* email, QString* password) override { return m_headless.DefineProfile(email, password); }
    bool ChangePassword(const CAdmin&, QString*) override { return false; }
    void ShowProfileCorrupted() override { }

private:
    QString m_password;
    CHeadlessAdminPrompts m_headless;
};

class CRunSession {
public:
    // only: log names of the settings actions to run (empty: all).
    CRunSession(Io& io, const QStringList& only = {});
    ~CRunSession();
    CRunSession(const CRunSession&) = delete;
    CRunSession& operator=(const CRunSession&) = delete;

    // Creates the agent's object. False when one exists already in this process.
    bool Start(QString* error);
    CMainDlg& Controller();
    CCtlPrompts& Prompts() { return m_prompts; }

    // An interactive session (add) ends with its first phase: its work is done by then, or
    // will not be done.
    void SetFinishOnPhaseEnd(bool on) { m_finishOnPhaseEnd = on; }

    // Runs the event loop until Finish (returns at once when it was called already).
    void Wait();
    void Finish();

    const std::vector<ScanJob>& FinishedJobs() const { return m_finished; }
    int ActionsFailed() const { return m_actionsFailed; }
    // True when the session stopped a job whose login kept failing.
    bool GaveUpOnLogin() const { return m_gaveUpOnLogin; }

private:
    void OnActionResult(const App::ActionResult& result);
    void GiveUpOnLogin();

    Io& m_io;
    QStringList m_only;
    CCtlPrompts m_prompts;
    CCtlAdminPrompts m_adminPrompts;
    QEventLoop m_loop;
    bool m_done = false;
    bool m_started = false;
    bool m_finishOnPhaseEnd = false;
    std::vector<ScanJob> m_finished;
    int m_actionsFailed = 0;
    QStringList m_loginNames; // log names of the networks' login actions
    int m_loginFailuresInARow = 0;
    bool m_gaveUpOnLogin = false;
    // This session holds the user's run lock (pinned) until it ends.
    bool m_lockTaken = false;
    // Notification e-mails the run controller handed to the e-mail query.
    int m_mailsHanded = 0;
};

} // namespace Ctl
