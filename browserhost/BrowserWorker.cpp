/*
 * Runs navigation requests on a worker thread that owns one browser tab. RequestNavigation stores
 * the latest address under the mutex, raises a request counter and posts a user message, and
 * OnThreadMessage answers that message by running navigate. navigate stops a busy page, then loads
 * the address either directly or through a blank page, and waits for the document to leave its
 * loading states; if it has not, navigate posts itself again. Every wait goes through pump, which
 * handles queued messages, so a new request can start a nested navigate. Progress markers and
 * counters can be read from other threads.
 */
#include "browserhost/BrowserWorker.h"

#include "platform/messages/Messages.h"
#include "platform/registry/Registry.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>

namespace BrowserHost {

namespace {
bool sameText(const QString& a, const char* b)
{
    // Case-insensitive, so a ready state reported as "Complete" or "LOADING" matches too.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}
bool stillLoading(const QString& state)
{
    return sameText(state, "uninitialized") || sameText(state, "loading");
}
// The host name of an address, with "http" as the scheme when it has none.
QString hostOf(const QString& address)
{
    QUrl url(address.trimmed());
    if (url.scheme().isEmpty() || url.host().isEmpty())
        url = QUrl(QStringLiteral("http://") + address.trimmed());
    return url.host().toLower();
}
} // namespace

NavigationSettings LoadNavigationSettings()
{
    NavigationSettings settings;
    Platform::CRegKey key;
    // When the key or the value cannot be read, the default domain stays. A value that is read is
    // trimmed and lower-cased, like the hosts it is matched against.
    if (key.Open(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil\\BrowserHost"),
            Platform::KEY_READ)
        == Platform::ERROR_SUCCESS) {
        QString domain;
        if (key.QueryStringValue(QStringLiteral("GoogleDomain"), &domain, 255) == Platform::ERROR_SUCCESS)
            settings.googleDomain = domain.trimmed().toLower();
    }
    return settings;
}

CBrowserWorker::CBrowserWorker(NavigationSettings settings)
    : m_settings(std::move(settings))
{
}

CBrowserWorker::~CBrowserWorker()
{
    Stop();
}

bool CBrowserWorker::InitInstance()
{
    Platform::MSG msg;
    // Peeking without removing is the usual way to give the thread its message queue before
    // RequestNavigation posts to it.
    Platform::PeekMessage(&msg, Platform::PM_NOREMOVE);
    // Without a browser the host still serves: its methods answer as for "no browser".
    m_tab = CBrowserTab::Open();
    SetStarted();
    return true;
}

void CBrowserWorker::ExitInstance()
{
    if (!m_tab)
        return;
    // The host's last act on the page: take the body out with its content and write an
    // empty document, so that nothing of the page lives on in the shared browser.
    if (!m_tab->IsClosed() && m_tab->HasDocument()) {
        QString documentId;
        if (m_tab->DocumentObject(&documentId)) {
            QJsonObject result;
            QString exception;
            m_tab->CallFunctionOn(documentId,
                QStringLiteral("function () { if (this.body && this.body.parentNode) "
                               "this.body.parentNode.removeChild(this.body); this.write(''); }"),
                {}, &result, &exception);
            // Releases the page-side handle for the document whether or not the function call
            // succeeded.
            m_tab->ReleaseObject(documentId);
        }
    }
    m_tab->Close();
}

void CBrowserWorker::RequestNavigation(const QString& url)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the latest address is kept. Several requests made before the handler reads the
        // address are all served by one navigation to the last one.
        m_pendingAddress = url;
    }
    // The counter rises before the post, so IsNavigationRequested is already true when this call
    // returns.
    ++m_requested;
    Platform::PostThreadMessage(ThreadId(), Platform::WM_USER, 0, 0);
}

QString CBrowserWorker::pendingAddress() const
{
    std::lock_guard lock(m_mutex);
    return m_pendingAddress;
}

QString CBrowserWorker::ProgressMarker() const
{
    std::lock_guard lock(m_mutex);
    return m_marker;
}

void CBrowserWorker::setMarker(const char* marker)
{
    std::lock_guard lock(m_mutex);
    m_marker = QString::fromLatin1(marker);
}

void CBrowserWorker::OnThreadMessage(Platform::HWND hwnd, Platform::UINT message, Platform::WPARAM, Platform::LPARAM)
{
    if (!hwnd && message == Platform::WM_USER) {
        // Every request posted before the handler reads the address is served by this run.
        const int served = m_requested.load();
        ++m_navigating;
        navigate();
        --m_navigating;
        // Example: two requests are waiting (served = 2), and a third arrives during navigate (3).
        // Subtracting 2 leaves 1, so the third request still counts until its own message is
        // handled. min keeps the counter from going negative.
        m_requested -= std::min(served, m_requested.load());
    }
}

bool CBrowserWorker::pump()
{
    Platform::MSG msg;
    while (Platform::PeekMessage(&msg, Platform::PM_REMOVE)) {
        if (msg.message == Platform::WM_QUIT) {
            // Leave the quit for the thread's own loop.
            Platform::PostQuitMessage(int(msg.wParam));
            return false;
        }
        // A user message that arrives here runs navigate nested inside the current one, reading
        // the newest address. After returning, the outer run goes on with its own address.
        OnThreadMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        Platform::DispatchMessage(&msg);
    }
    if (IsStopRequested())
        return false;
    if (m_tab)
        m_tab->WaitForNews(5);
    return !IsStopRequested();
}

bool CBrowserWorker::navigateTab(const QString& url)
{
    // Counts every attempt, including ones the tab refuses, so NavigationCount can exceed the
    // number of loads that started.
    ++m_navigations;
    return m_tab->Navigate(url);
}

void CBrowserWorker::navigate()
{
    const QString address = pendingAddress();
    setMarker("1");
    // The local copy keeps the tab alive for the whole handler, even through nested runs.
    std::shared_ptr<CBrowserTab> tab = m_tab;
    if (!tab || tab->IsClosed()) {
        setMarker("10");
        return;
    }
    setMarker("2");
    QElapsedTimer start;
    start.start();
    setMarker("3");
    if (tab->IsBusy()) {
        tab->Stop();
        // The wait ends when the page stops being busy or after about five seconds. Either way the
        // navigation goes ahead.
        while (tab->IsBusy() && start.elapsed() <= 4999) {
            if (!pump())
                return;
        }
    }
    setMarker("4");

    const QString host = hostOf(address);
    if (!m_settings.googleDomain.isEmpty() && host.contains(m_settings.googleDomain)) {
        // The blank-page route: a page of its own first, then the address set as its URL.
        setMarker("5a");
        QElapsedTimer blank;
        blank.start();
        if (!tab->HasDocument()) {
            while (blank.elapsed() <= 9999) {
                if (!pump())
                    return;
                // about:blank is retried until the tab accepts it, within the same ten-second
                // budget as the location step below.
                if (navigateTab(QStringLiteral("about:blank"))) {
                    setMarker("6a");
                    break;
                }
            }
        }
        while (blank.elapsed() <= 9999) {
            QString state;
            // The location is set only once the document reports "complete", so it is not set on a
            // page that is still loading.
            if (tab->ReadyState(&state) && sameText(state, "complete") && tab->SetLocation(address)) {
                ++m_navigations;
                setMarker("7a");
                break;
            }
            if (!pump())
                return;
        }
    } else {
        setMarker("5b");
        // The wait for a busy browser above counts against these five seconds.
        while (start.elapsed() <= 4999) {
            setMarker("6b");
            if (navigateTab(address)) {
                setMarker("7b");
                break;
            }
            if (!pump())
                return;
        }
    }

    QElapsedTimer ready;
    ready.start();
    QString last = QStringLiteral("uninitialized");
    // If the route above failed for its whole budget, this wait still runs on whatever document
    // the tab holds.
    while (ready.elapsed() <= 1999) {
        setMarker("8");
        if (!pump())
            return;
        QString state;
        if (tab->ReadyState(&state))
            last = state;
        if (!stillLoading(last))
            break;
    }
    if (stillLoading(last)) {
        setMarker("9");
        // A page still loading after about two seconds posts a new request. The handler then runs
        // again with the pending address, and IsNavigationRequested stays true in the meantime.
        ++m_requested;
        Platform::PostThreadMessage(ThreadId(), Platform::WM_USER, 0, 0);
    } else {
        setMarker("10");
    }
}

} // namespace BrowserHost
