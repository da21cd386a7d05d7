#include "agent/engine/FacebookView.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/MissingAction.h"
#include "agent/engine/WebAction.h"

#include "agent/accounts/User.h"

#include "platform/messages/Messages.h"

using namespace Platform;

CFacebookView::CFacebookView(const Engine::CActionRegistry& registry, Engine::IRunController& controller,
    const Settings::CSettings& settings, Engine::IProgressWindow* progress, Engine::IActionLog* log)
    : m_registry(registry)
    , m_controller(controller)
    , m_run(controller, settings, *this)
    , m_progress(progress)
    , m_log(log)
    , m_completionMessage(RegisterWindowMessage(QString::fromLatin1(kActionCompleteMessage)))
{
}

CFacebookView::~CFacebookView()
{
    Abort();
    m_retired.clear();
    // The agent going away leaves no browser host behind.
    Engine::EndStrayHosts(Engine::HostExecutableName());
    if (IsWindow())
        DestroyWindow();
}

bool CFacebookView::CreateView(QString* error)
{
    return IsWindow() || Create(QString(), error);
}

void CFacebookView::StartLogin(const CUser& user, int reviewMode)
{
    Abort();
    if (m_log)
        m_log->ClearResults();
    m_controller.SetReviewFlag(reviewMode);
    if (m_progress) {
        m_progress->SetStep(1);
        m_progress->SetPos(0);
        m_progress->SetRange(0, 0);
        m_progress->SetUser(user);
        m_progress->Show(1);
    }
    // An unknown network has nothing to log in with: the queue stays empty and the login fails.
    if (const std::optional<Engine::Network> network = Engine::ParseNetwork(user.m_orgName))
        EnqueueAll(m_registry.LoginQueue(*network, reviewMode != 0), &user);
    m_loginPhase = 1;
    if (m_queue.empty()) {
        // Nothing can log into this network: a login that never ran has failed.
        if (m_progress)
            m_progress->Hide();
        m_controller.PhaseFinished(0);
        m_loginPhase = 0;
        return;
    }
    if (m_progress) {
        m_progress->SetRange(0, int(m_queue.size()));
        m_progress->SetStep(1);
        m_progress->SetPos(0);
    }
    OnActionComplete(true, 0);
}

void CFacebookView::StartSettings()
{
    if (m_log)
        m_log->ClearResults();
    m_loginPhase = 0;
    const std::optional<Engine::Network> network = Engine::ParseNetwork(m_controller.CurrentNetwork());
    if (!network) {
        // No settings of an unknown network were read or written: the phase has failed.
        m_controller.PhaseFinished(0);
        return;
    }
    EnqueueAll(m_registry.SettingsQueue(*network, m_run.IsReview()), nullptr);
    if (m_progress) {
        m_progress->SetRange(0, int(m_queue.size()) + (m_current ? 1 : 0));
        m_progress->SetStep(1);
        m_progress->SetPos(0);
        m_progress->Show(0);
    }
    OnActionComplete(true, 0);
}

bool CFacebookView::CanLogIn(const QString& network) const
{
    const std::optional<Engine::Network> known = Engine::ParseNetwork(network);
    if (!known)
        return false;
    const QStringList names = m_registry.LoginQueue(*known, false).names;
    return !names.isEmpty() && m_registry.Has(names.front());
}

void CFacebookView::EnqueueAll(const Engine::CQueueOrder& order, const CUser* user)
{
    for (const QString& name : order.names)
        Enqueue(name, user);
}

void CFacebookView::Enqueue(const QString& name, const CUser* user)
{
    // Every queued name comes from a network's table: one whose factory makes nothing fails
    // the phase with its name rather than being skipped.
    std::unique_ptr<CWebAction> action = m_registry.Create(name, Engine::CActionContext { user });
    if (!action)
        action = std::make_unique<Engine::CMissingAction>(name);
    action->SetView(this);
    if (m_run.IsReview() || action->IsNeeded())
        m_queue.push_back(std::move(action));
}

void CFacebookView::Abort()
{
    StopBrowser();
    EndCurrentAction();
    ClearQueue();
    if (m_progress)
        m_progress->Hide();
}

LRESULT CFacebookView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == m_completionMessage && m_completionMessage != 0) {
        OnActionComplete(wParam != 0, static_cast<std::uint64_t>(lParam));
        return 0;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CFacebookView::OnActionComplete(bool succeeded, std::uint64_t serial)
{
    FreeRetiredActions();
    // Only the current action's message counts; a late message of an action that has been
    // replaced or aborted is dropped, also when a new action now lives at its old address.
    const std::uint64_t current = m_current ? m_current->Serial() : 0;
    if (serial != current)
        return;
    if (succeeded) {
        if (serial != 0) {
            StopBrowser();
            if (m_progress)
                m_progress->StepIt();
        }
        EndCurrentAction();
        if (!m_queue.empty()) {
            std::unique_ptr<CWebAction> next = std::move(m_queue.front());
            m_queue.pop_front();
            Launch(std::move(next));
            return;
        }
        if (m_progress)
            m_progress->Hide();
        m_controller.PhaseFinished(1);
        m_loginPhase = 0;
        return;
    }
    if (!m_current)
        return;
    if (m_current->CanRetry()) {
        std::unique_ptr<CWebAction> clone(m_current->Clone());
        if (clone) {
            clone->m_retryCount = m_current->m_retryCount;
            clone->SetView(this);
            EndCurrentAction();
            Launch(std::move(clone));
            return;
        }
    }
    if (m_current->m_optional) {
        // Counted before the run goes on: going on may end the phase, and the controller
        // closes the job's record when it does.
        m_controller.CountActionFailure();
        OnActionComplete(true, serial);
        return;
    }
    if (m_progress)
        m_progress->Hide();
    EndCurrentAction();
    ClearQueue();
    m_controller.PhaseFinished(0);
}

void CFacebookView::Launch(std::unique_ptr<CWebAction> action)
{
    m_current = std::move(action);
    m_current->SetView(this);
    m_run.BeginSection();
    m_current->Run();
}

void CFacebookView::EndCurrentAction()
{
    DisposeAction(std::move(m_current));
    m_browser.Release();
}

void CFacebookView::ClearQueue()
{
    while (!m_queue.empty()) {
        DisposeAction(std::move(m_queue.front()));
        m_queue.pop_front();
    }
}

void CFacebookView::DisposeAction(std::unique_ptr<CWebAction> action)
{
    if (!action)
        return;
    if (action->IsWindow())
        action->DestroyWindow();
    // An action whose tick is still on the stack (a step pumping messages ended it) is freed
    // once that tick has returned.
    if (action->m_busy)
        m_retired.push_back(std::move(action));
}

void CFacebookView::FreeRetiredActions()
{
    std::erase_if(m_retired, [](const std::unique_ptr<CWebAction>& action) { return !action->m_busy; });
}

void CFacebookView::Navigate(const QString* url)
{
    m_browser.Navigate(url);
}

Mshtml::CDispatchDriver CFacebookView::GetDocument()
{
    return m_browser.GetDocument();
}

void CFacebookView::StopBrowser()
{
    if (m_browser.HasHost())
        m_browser.Stop();
}

bool CFacebookView::IsBrowserBusy()
{
    return m_browser.IsBusy();
}

QString CFacebookView::BrowserReadyState()
{
    return m_browser.ReadyState();
}

QString CFacebookView::BrowserTopFrameUrl()
{
    return m_browser.TopFrameUrl();
}

void CFacebookView::SetBrowserVisible(bool visible)
{
    m_browser.SetVisible(visible);
}

long CFacebookView::GetBrowserHtmlWindow()
{
    return m_browser.GetHtmlWindow();
}

long CFacebookView::DetachBrowserWindow()
{
    const long window = m_browser.GetControlWindow();
    if (window)
        m_browser.SetVisible(false);
    return window;
}

void CFacebookView::ReattachBrowserWindow()
{
    m_browser.Reattach();
}

int CFacebookView::BringProgressToFront()
{
    return m_progress && m_progress->BringToFront() ? 1 : 0;
}
