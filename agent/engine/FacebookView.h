#pragma once

// The engine view: the one hidden window that runs web actions. It builds the queue of actions
// for one user of one network, runs them one at a time (each attempt in a new browser host),
// retries or skips failed ones and reports the end of each phase to the run controller.
// Despite its name it runs the queues of all four networks.

#include "agent/engine/BrowserHostClient.h"
#include "agent/engine/DispatchDriver.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/RunContext.h"
#include "agent/engine/ViewBrowserScreen.h"

#include "platform/messages/Window.h"

#include <deque>
#include <memory>

class CWebAction;

namespace Engine {
class CActionRegistry;
struct CQueueOrder;
} // namespace Engine
namespace Settings {
class CSettings;
}

// The registered message an action posts to the view when an attempt ends:
// wParam 1 = succeeded, 0 = failed; lParam = the action's serial number (CWebAction::Serial).
inline constexpr char kActionCompleteMessage[] = "266642C2AC314F8784C113A748C1783F";

class CFacebookView : public Platform::CWindow {
public:
    // The registry, controller, settings and log must outlive the view; progress and log may be
    // null. The settings are the ones the registered actions work on.
    CFacebookView(const Engine::CActionRegistry& registry, Engine::IRunController& controller,
        const Settings::CSettings& settings, Engine::IProgressWindow* progress, Engine::IActionLog* log);
    ~CFacebookView() override;

    // Creates the view's window. False when it cannot be created.
    bool CreateView(QString* error = nullptr);

    // The login phase for the user's network: Abort, then queue the login actions (each only in
    // review mode or when IsNeeded) and launch the queue. An unknown network fails the phase.
    void StartLogin(const CUser& user, int reviewMode);
    // The settings phase of the current run's network, in the network's fixed order (the one its
    // registered table gives). An unknown network fails the phase.
    void StartSettings();
    // Whether an action is registered for the first name of the network's login queue.
    bool CanLogIn(const QString& network) const;
    // Stops everything, destroys the current and queued actions, hides the progress window.
    void Abort();
    int IsLoginPhase() const { return m_loginPhase; }
    CWebAction* CurrentAction() const { return m_current.get(); }
    // Actions still waiting, front first.
    const std::deque<std::unique_ptr<CWebAction>>& Queue() const { return m_queue; }

    // Thin calls on the browser host.
    void Navigate(const QString* url);
    Mshtml::CDispatchDriver GetDocument();
    void StopBrowser();
    bool IsBrowserBusy();
    // The host's page state, also while the page is incomplete ("uninitialized" before the
    // browser started loading it).
    QString BrowserReadyState();
    // The top frame's address as the browser knows it; what a password check compares with the
    // site (the page's document.URL can be forged by the page).
    QString BrowserTopFrameUrl();
    void SetBrowserVisible(bool visible);
    long GetBrowserHtmlWindow();
    long DetachBrowserWindow();
    void ReattachBrowserWindow();
    int BringProgressToFront();

    Engine::IRunController* RunController() const { return &m_controller; }
    // The job the actions work for: mode, unattended rule, close friends, browser window.
    const Engine::CRunContext& RunContext() const { return m_run; }
    Engine::IActionLog* Log() const { return m_log; }
    Platform::UINT CompletionMessage() const { return m_completionMessage; }
    Engine::CBrowserHostClient& Browser() { return m_browser; }
    // The running browser's page as pictures and input, for a window that shows it to a
    // person; never null (its calls fail while there is no host). Engine thread only.
    Engine::IBrowserScreen* BrowserScreen() { return &m_screen; }

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;

private:
    // The completion handler (also the launch of a queue: success with serial 0, no action).
    void OnActionComplete(bool succeeded, std::uint64_t serial);
    void EnqueueAll(const Engine::CQueueOrder& order, const CUser* user);
    // Queues the named action when review mode is on or the action is needed. A name that makes
    // no action is queued as a CMissingAction, which fails the phase with the name.
    void Enqueue(const QString& name, const CUser* user);
    void EndCurrentAction();
    void ClearQueue();
    void Launch(std::unique_ptr<CWebAction> action);
    void DisposeAction(std::unique_ptr<CWebAction> action);
    void FreeRetiredActions();

    const Engine::CActionRegistry& m_registry;
    Engine::IRunController& m_controller;
    Engine::CRunContext m_run;
    Engine::IProgressWindow* m_progress;
    Engine::IActionLog* m_log;
    Platform::UINT m_completionMessage = 0;
    Engine::CBrowserHostClient m_browser;
    Engine::CViewBrowserScreen m_screen { m_browser };

    std::unique_ptr<CWebAction> m_current;
    std::deque<std::unique_ptr<CWebAction>> m_queue;
    // Actions ended while one of their own ticks was still running (a step that pumped
    // messages): freed once that tick has returned.
    std::vector<std::unique_ptr<CWebAction>> m_retired;
    int m_loginPhase = 0;
};
