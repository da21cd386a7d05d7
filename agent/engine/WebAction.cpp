#include "agent/engine/WebAction.h"

#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"

#include "agent/policy/Property.h"

#include "platform/messages/Messages.h"

#include <QTimer>

using namespace Platform;

namespace {
std::uint64_t NextSerial()
{
    // Actions are made on the agent's thread only.
    static std::uint64_t last = 0;
    return ++last;
}
} // namespace

CWebAction::CWebAction()
    : m_serial(NextSerial())
{
}

CWebAction::~CWebAction()
{
    // The window procedure of the derived class is gone by now; kill the timer directly.
    KillTimer();
    if (IsWindow())
        DestroyWindow();
}

int CWebAction::Start(const QString* url)
{
    Engine::State().stepTimer.Reset();
    if (!IsWindow() && !Create())
        return 0;
    const Engine::Timeouts timeouts = Engine::ReadTimeouts();
    m_pageTimer.Start(timeouts.pageMs);
    if (!m_noNavigate && m_view)
        m_view->Navigate(url);
    KillTimer();
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(int(Engine::kTickIntervalMs));
    HWND hwnd = GetHwnd();
    const WPARAM id = TimerId();
    // The timer message goes through the window procedure, as a window timer's would.
    QObject::connect(m_timer.get(), &QTimer::timeout, [hwnd, id] { SendMessage(hwnd, WM_TIMER, id, 0); });
    m_timer->start();
    return 1;
}

int CWebAction::StartOnSite(const QString& network, const QString& path)
{
    QString url;
    QString error;
    if (Engine::SiteUrl(network, path, &url, &error))
        return Start(url);
    m_noNavigate = 1;
    if (Start(nullptr))
        FailAttempt(error);
    return 0;
}

const Engine::CRunContext& CWebAction::Job() const
{
    return m_view->RunContext();
}

bool CWebAction::IsNeeded()
{
    const Engine::IRunController* controller = m_view ? m_view->RunController() : nullptr;
    if (controller && controller->MustRunAllActions())
        return true;
    if (m_properties.empty())
        return true;
    for (const Settings::IProperty* property : m_properties) {
        if (property && property->DiffersFromSite())
            return true;
    }
    return false;
}

bool CWebAction::CanRetry()
{
    const Engine::IRunController* controller = m_view ? m_view->RunController() : nullptr;
    return controller && controller->IsUnattendedJob() && m_retryCount < 3;
}

bool CWebAction::IsDocumentReady(Mshtml::CDispatchDriver& document)
{
    if (m_noNavigate)
        return true;
    if (!document)
        return false;
    return document.GetString(QStringLiteral("readyState")).compare(QLatin1String("complete"), Qt::CaseInsensitive)
        == 0;
}

int CWebAction::CheckPage(Mshtml::CDispatchDriver&)
{
    return 1;
}

LRESULT CWebAction::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        OnActionTimer(wParam);
        return 0;
    case WM_DESTROY:
        KillTimer();
        Engine::State().stepTimer.Reset();
        break;
    default:
        break;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CWebAction::OnActionTimer(WPARAM timerId)
{
    if (timerId != TimerId() || m_busy)
        return;
    try {
        Tick();
    } catch (...) {
        // A failing tick is dropped; the action goes on at the next one.
    }
    m_busy = 0;
}

void CWebAction::Tick()
{
    if (!m_view)
        return;
    if (m_view->IsBrowserBusy()) {
        // A page that never finishes loading keeps the browser busy for good: the page timer
        // must bound that wait as well, or the action would never end. A navigation that a
        // step started (a form it submitted, a page it loaded) finds the timer disarmed by the
        // last complete document, so the first busy tick arms it.
        if (!m_pageTimer.IsStarted())
            m_pageTimer.Start(Engine::ReadTimeouts().pageMs);
        else if (m_pageTimer.Expired())
            FailOnPageTimeOut();
        return;
    }
    m_busy = 1;
    Mshtml::CDispatchDriver document = m_view->GetDocument();
    CTickTimer& stepTimer = Engine::State().stepTimer;
    if (IsDocumentReady(document)) {
        m_pageTimer.Reset();
        if (m_steps.empty()) {
            Finish(true, QString());
            return;
        }
        if (!stepTimer.IsStarted())
            stepTimer.Start(Engine::ReadTimeouts().stepMs);
        const bool current = m_view->CurrentAction() == this;
        if (!CheckPage(document)) {
            // A page that keeps holding the step back (a password re-prompt the stored password
            // does not satisfy) must not hold the action for ever: the step timer bounds it too.
            if (IsWindow() && current && stepTimer.Expired())
                Finish(false, QString());
            return;
        }
        if (!IsWindow())
            return; // aborted while the page check pumped messages
        const StepFn step = m_steps.front();
        if (step(document, this)) {
            if (!m_steps.empty())
                m_steps.pop_front();
            stepTimer.Reset();
        } else if (IsWindow() && current && stepTimer.Expired()) {
            Finish(false, QString());
        }
        return;
    }
    if (!m_pageTimer.IsStarted())
        m_pageTimer.Start(Engine::ReadTimeouts().pageMs);
    if (m_pageTimer.Expired())
        FailOnPageTimeOut();
}

void CWebAction::FailAttempt(const QString& reason)
{
    if (IsWindow())
        Finish(false, reason);
}

void CWebAction::FailOnPageTimeOut()
{
    // The host hands out complete documents only, so the page's state comes from the host:
    // "uninitialized" means the browser never started loading the page.
    const QString state = m_view->BrowserReadyState();
    const bool neverStarted = state.compare(QLatin1String("uninitialized"), Qt::CaseInsensitive) == 0;
    Finish(false, neverStarted ? QStringLiteral("navigation") : QStringLiteral("loading"));
}

void CWebAction::Finish(bool succeeded, const QString& reason)
{
    DestroyWindow();
    if (!succeeded)
        ++m_retryCount;
    if (m_view) {
        if (Engine::IActionLog* log = m_view->Log())
            log->LogActionResult(*this, succeeded, reason);
        PostMessage(m_view->GetHwnd(), m_view->CompletionMessage(), succeeded ? 1 : 0, static_cast<LPARAM>(m_serial));
    }
}

void CWebAction::KillTimer()
{
    if (m_timer) {
        m_timer->stop();
        m_timer.reset();
    }
}

long CWebAction::BrowserHtmlWindow()
{
    return m_view ? m_view->GetBrowserHtmlWindow() : 0;
}
