#include "agent/server/Query.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/CheckInRecord.h"
#include "agent/server/ServerManager.h"
#include "agent/server/ServiceProxy.h"
#include "agent/server/ServiceSettings.h"

#include "platform/messages/Messages.h"

#include <chrono>
#include <exception>

using namespace Platform;
using Platform::Com::HRESULT;

namespace {

constexpr char kThreadExitMessage[] = "UM_THREADEXIT";

} // namespace

// The hidden window of a query: it only hears the worker's end. Other messages (WM_TIMER among
// them) are ignored.
class CThreadQuery::CQueryWindow final : public CWindow {
public:
    explicit CQueryWindow(CThreadQuery& query)
        : m_query(query)
        , m_threadExit(RegisterWindowMessage(QString::fromLatin1(kThreadExitMessage)))
    {
    }
    ~CQueryWindow() override
    {
        if (IsWindow())
            DestroyWindow();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == m_threadExit && m_threadExit != 0) {
            m_query.OnThreadExit();
            return 0;
        }
        return CWindow::WindowProc(message, wParam, lParam);
    }

private:
    CThreadQuery& m_query;
    const UINT m_threadExit;
};

CThreadQuery::CThreadQuery() = default;

CThreadQuery::~CThreadQuery()
{
    // Derived parts are gone by now; the worker was stopped by CWebServiceQuery's destructor.
    CThreadQuery::Stop();
    m_window.reset();
}

HWND CThreadQuery::WindowHandle() const
{
    return m_window ? m_window->GetHwnd() : nullptr;
}

bool CThreadQuery::StartWorker()
{
    if (!m_window)
        m_window = std::make_unique<CQueryWindow>(*this);
    if (!m_window->IsWindow()) {
        QString error;
        if (!m_window->Create(QString(), &error)) {
            qWarning("query: the hidden window cannot be created: %s", qPrintable(error));
            return false;
        }
    }
    m_workDone = false;
    return CThread::Start(m_window->GetHwnd());
}

void CThreadQuery::Stop()
{
    if (IsRunning()) {
        RequestStop();
        AbortCallInProgress();
        // The worker posts its end before Stop collects it; that message is old news now.
        ++m_exitsToIgnore;
    }
    CThread::Stop();
}

void CThreadQuery::FinishEndedWorker()
{
    if (!IsRunning() || !m_workDone)
        return;
    Stop();
    if (m_window && m_window->IsWindow())
        NotifyOwner();
}

void CThreadQuery::OnThreadExit()
{
    if (m_exitsToIgnore > 0) {
        --m_exitsToIgnore;
        return;
    }
    // The worker has ended: Stop() only collects it.
    CThread::Stop();
    if (m_window && m_window->IsWindow())
        NotifyOwner();
}

bool CThreadQuery::InitInstance()
{
    // The query's work is the whole life of its worker: no message loop follows.
    SetStarted();
    Run();
    m_workDone = true;
    return false;
}

CWebServiceQuery::CWebServiceQuery(CQueryContext context)
    : m_context(std::move(context))
{
}

CWebServiceQuery::~CWebServiceQuery()
{
    // The worker runs this object's code: it must end before the members go.
    Stop();
}

bool CWebServiceQuery::Start()
{
    const CServiceSettings settings = LoadServiceSettings();
    const QString address = WithHost(settings.setupEndpoint, ServerManager().GetServiceHost(StopEvent()));
    const QString proxy = m_context.proxyClient ? m_context.proxyClient->GetProxy(address) : QString();

    FinishEndedWorker();
    std::lock_guard lock(m_mutex);
    m_proxy = proxy;
    if (IsRunning())
        return true;
    m_state = QueryState::Busy;
    if (!StartWorker()) {
        m_state = QueryState::Idle;
        m_stateChanged.notify_all();
        return false;
    }
    return true;
}

bool CWebServiceQuery::InitInstance()
{
    // Start() has set the state to Busy (it holds the mutex until the worker has started).
    CThreadQuery::InitInstance();
    SetState(QueryState::Idle);
    return false;
}

bool CWebServiceQuery::Succeeded() const
{
    std::lock_guard lock(m_mutex);
    return m_succeeded;
}

void CWebServiceQuery::SetSucceeded(bool succeeded)
{
    std::lock_guard lock(m_mutex);
    m_succeeded = succeeded;
}

QueryState CWebServiceQuery::State() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool CWebServiceQuery::WaitWhileBusy(DWORD milliseconds) const
{
    std::unique_lock lock(m_mutex);
    const auto notBusy = [this] { return m_state != QueryState::Busy; };
    if (milliseconds == INFINITE) {
        m_stateChanged.wait(lock, notBusy);
        return true;
    }
    return m_stateChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), notBusy);
}

void CWebServiceQuery::SetState(QueryState state)
{
    std::lock_guard lock(m_mutex);
    m_state = state;
    m_stateChanged.notify_all();
}

bool CWebServiceQuery::WaitToRetry()
{
    if (IsStopRequested())
        return false;
    SetState(QueryState::WaitingToRetry);
    if (WaitStop(Timings().retryWaitMs) == WAIT_OBJECT_0)
        return false;
    SetState(QueryState::Busy);
    return true;
}

QString CWebServiceQuery::OwnerProxyText() const
{
    std::lock_guard lock(m_mutex);
    return m_proxy;
}

void CWebServiceQuery::OwnerProxy(QString* host, int* port) const
{
    const QString text = OwnerProxyText();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    *host = colon < 0 ? text : text.left(colon);
    *port = colon < 0 ? 0 : text.mid(colon + 1).toInt();
}

QString CWebServiceQuery::ProductIdentifier() const
{
    return m_context.productIdentifier ? m_context.productIdentifier() : QString();
}

LMV::ClientData CWebServiceQuery::CurrentClientData() const
{
    LMV::ClientData data;
    data.OemID = ProductIdentifier();
    data.ClientID = CheckIn::ReadClientNumber(data.OemID);
    return data;
}

QString CWebServiceQuery::CurrentServiceHost() const
{
    return ServerManager().GetServiceHost(StopEvent());
}

void CWebServiceQuery::AbortCallInProgress()
{
    std::lock_guard lock(m_mutex);
    if (m_client)
        m_client->Abort();
}

bool CWebServiceQuery::CallPublished(LMV::CLMVT& client, const Call& call)
{
    {
        std::lock_guard lock(m_mutex);
        // Stop() sets the request before it looks for a client to abort: a call published
        // after that look must not start.
        if (IsStopRequested())
            return false;
        m_client = &client;
    }
    HRESULT hr = Com::E_FAIL;
    try {
        hr = call(client);
    } catch (const std::exception& e) {
        qWarning("query: a call ended with an exception: %s", e.what());
        hr = Com::E_FAIL;
    }
    std::lock_guard lock(m_mutex);
    m_client = nullptr;
    return Com::SUCCEEDED(hr);
}

bool CWebServiceQuery::ApplyStoredCredentials(LMV::CLMVT& client)
{
    CAuthProxyInfo stored;
    if (!stored.LoadSaved())
        return false;
    if (stored.scheme == CAuthProxyInfo::Basic) {
        client.SetProxy(&stored.host, stored.port);
        client.SetBasicProxyHeader(1);
    } else if (stored.scheme == CAuthProxyInfo::Ntlm) {
        client.SetNtlmCredentials(stored);
        client.SetProxy(&stored.host, stored.port);
        client.SetBasicProxyHeader(0);
    }
    return true;
}

bool CWebServiceQuery::Attempt(LMV::CLMVT& client, const Call& call)
{
    // 1. The owner's proxy, without credentials.
    QString proxyHost;
    int proxyPort = 0;
    OwnerProxy(&proxyHost, &proxyPort);
    if (!OwnerProxyText().isEmpty()) {
        client.SetProxy(&proxyHost, proxyPort);
        client.SetBasicProxyHeader(0);
    }
    if (CallPublished(client, call))
        return true;
    if (IsStopRequested())
        return false;

    if (client.StatusCode() == 407) {
        // 2. The proxy wants credentials: the stored ones, when there are any.
        ApplyStoredCredentials(client);
    } else {
        // 3. Any other failure: the system's proxy setting.
        client.SetProxy(nullptr, 0);
        client.SetBasicProxyHeader(0);
    }
    return CallPublished(client, call);
}
