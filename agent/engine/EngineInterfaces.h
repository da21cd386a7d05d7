#pragma once

// What the engine needs from the parts of the agent around it: the run controller (the main
// window's job queue), the progress window on its own thread, the per-action log and the
// run's result collector, and the browser dialog. The engine only calls these; the main
// window, the progress window and the reports implement them.

#include <QString>

class CUser;
class CWebAction;

namespace Engine {

class IRunController {
public:
    // The application's review flag: 1 = review (read the site only), 0 = update (write the
    // policy). It is the mode of the run the engine performs next; StartLogin sets it.
    virtual int ReviewFlag() const = 0;
    virtual void SetReviewFlag(int review) = 0;
    // The controller has a current job and it is not a follow-up apply.
    virtual bool IsUnattendedJob() const = 0;
    // A newly chosen policy is being applied in full, or IsUnattendedJob holds.
    virtual bool MustRunAllActions() const = 0;
    // ok = 1 when a queue has been worked off, 0 when the run was aborted.
    virtual void PhaseFinished(int ok) = 0;
    // An optional action was skipped after its last failed attempt.
    virtual void CountActionFailure() = 0;
    // The network ("Facebook", ...) and login name of the current run.
    virtual QString CurrentNetwork() const = 0;
    virtual QString CurrentLoginName() const = 0;

protected:
    ~IRunController() = default;
};

// The progress window, run by the progress thread. Implementations talk to that thread by
// window messages only (to the window and to its progress bar control).
class IProgressWindow {
public:
    virtual void SetUser(const CUser& user) = 0;
    // loginPhase 1: the login phase's look, 0: the settings phase's.
    virtual void Show(int loginPhase) = 0;
    virtual void Hide() = 0;
    // The progress bar: range, step, position and one step forward.
    virtual void SetRange(int low, int high) = 0;
    virtual void SetStep(int step) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void StepIt() = 0;
    // When the window is visible or minimised: restore it, make it the foreground and active
    // window and return true; else false.
    virtual bool BringToFront() = 0;

protected:
    ~IProgressWindow() = default;
};

// The log of web actions and the run's result collector.
class IActionLog {
public:
    // Every end of an attempt; reason is empty, "navigation" or "loading".
    virtual void LogActionResult(const CWebAction& action, bool succeeded, const QString& reason) = 0;
    // Forgets the results collected for the previous phase.
    virtual void ClearResults() = 0;

protected:
    ~IActionLog() = default;
};

// The browser dialog (CBrowserDlg): shows the host's browser to the user while callback
// polls every 500 ms for a condition; closes with OK when it returns non-zero.
class IBrowserDialog {
public:
    using Callback = int (*)(void* data);
    // Returns the dialog's result (1 = OK, 2 = closed by the user).
    virtual int ShowModal(Callback callback, void* data) = 0;

protected:
    ~IBrowserDialog() = default;
};

} // namespace Engine
