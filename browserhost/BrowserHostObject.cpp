/*
 * Exposes one browser tab to COM clients as IBrowserHost, answering calls on the thread they
 * arrive on. The constructor starts the worker and, when the worker has a tab, builds the shared
 * DOM context on it; a null m_dom means no browser, and most methods then answer E_FAIL, false or
 * a zero handle. Navigation goes only through the worker's request, while state, documents,
 * screencast and input go straight to the tab through m_dom. Invoke answers four ids itself and
 * passes every other id to InvokeBrowserHost. The destructor drops m_dom before it stops the
 * worker.
 */
#include "browserhost/BrowserHostObject.h"

#include <QJsonDocument>

#include <atomic>
#include <unistd.h>

namespace BrowserHost {

using namespace Platform::Com;

namespace {
// Numbers each object in the process. The pre-increment on the atomic gives objects built at the
// same time different indexes, starting at 1.
std::atomic<int> g_objects { 0 };
// Window handles are numbers the host makes up: the process's own and the object's number,
// and which window (1 dialog, 2 browser control, 3 HTML view). Positive 32-bit values.
constexpr int kDialog = 1;
constexpr int kControl = 2;
constexpr int kHtml = 3;
// The largest screencast picture a caller may ask for, each way, in device pixels.
constexpr std::int32_t kMaxScreencastSide = 8192;
} // namespace

CBrowserHostObject::CBrowserHostObject(NavigationSettings settings)
    : m_worker(std::move(settings))
    , m_index(++g_objects)
{
    m_worker.Start(nullptr);
    if (auto tab = m_worker.Tab())
        m_dom = std::make_shared<CDomContext>(tab, handle(kHtml));
}

CBrowserHostObject::~CBrowserHostObject()
{
    // The host lets go of the DOM context while the worker and its tab are still running.
    m_dom.reset();
    // The worker empties the page and closes the tab in its ExitInstance.
    m_worker.StopWait(1000);
}

QString CBrowserHostObject::readyState()
{
    QString state;
    // A requested navigation is checked before the page is asked, so a navigation the worker has
    // not yet begun reports "uninitialized" rather than the old page's state.
    if (!m_dom || m_worker.IsNavigationRequested() || !m_dom->Tab().ReadyState(&state))
        return QStringLiteral("uninitialized");
    return state;
}

QString CBrowserHostObject::topFrameUrl()
{
    QString url;
    if (!m_dom || !m_dom->Tab().HasDocument() || !m_dom->Tab().TopFrameUrl(&url))
        return QString();
    return url;
}

std::int32_t CBrowserHostObject::handle(int kind) const
{
    // Bits 16 to 29 hold the pid, bits 2 to 15 the index, and bits 0 and 1 the kind. For example,
    // pid 0x12345 is masked to 0x2345 and gives 0x23450000; index 3 gives 0xC, and kind 2 makes
    // 0x2345000E. The top bits stay clear, so the value is positive.
    return std::int32_t(((::getpid() & 0x3FFF) << 16) | ((m_index & 0x3FFF) << 2) | kind);
}

HRESULT CBrowserHostObject::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IBrowserHost) {
        *object = static_cast<IBrowserHost*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT CBrowserHostObject::GetIDsOfNames(const QString& name, DISPID* id)
{
    return BrowserHostIdOfName(name, id);
}

HRESULT CBrowserHostObject::Invoke(DISPID id, WORD, const QList<CVariant>& args, CVariant* result)
{
    // These four properties are read here and never reach InvokeBrowserHost.
    if (id == kProgressMarker) {
        if (result)
            *result = CVariant(m_worker.ProgressMarker());
        return S_OK;
    }
    if (id == kReadyState) {
        if (result)
            *result = CVariant(readyState());
        return S_OK;
    }
    if (id == kTopFrameUrl) {
        if (result)
            *result = CVariant(topFrameUrl());
        return S_OK;
    }
    if (id == kNavigationCount) {
        if (result)
            *result = CVariant(std::int32_t(m_worker.NavigationCount()));
        return S_OK;
    }
    return InvokeBrowserHost(*this, id, args, result);
}

HRESULT CBrowserHostObject::Navigate(const QString& url)
{
    // This only queues the URL for the worker. Until the worker starts it, IsNavigationRequested
    // holds, so GetDocument fails, IsBusy reports busy and readyState says "uninitialized".
    m_worker.RequestNavigation(url);
    return S_OK;
}

HRESULT CBrowserHostObject::GetDocument(ComPtr<IDispatch>* document)
{
    if (!document)
        return E_POINTER;
    if (!m_dom)
        return E_FAIL;
    if (m_worker.IsNavigationRequested())
        return E_FAIL;
    CBrowserTab& tab = m_dom->Tab();
    QString state;
    // A document is handed out only once the page reports complete. The comparison ignores case
    // because a page may report "Complete".
    if (!tab.ReadyState(&state) || state.compare(QLatin1String("complete"), Qt::CaseInsensitive) != 0)
        return E_FAIL;
    QString objectId;
    if (!tab.DocumentObject(&objectId))
        return E_FAIL;
    *document = ComPtr<IDispatch>(new CDomObject(m_dom, objectId));
    return S_OK;
}

HRESULT CBrowserHostObject::Stop()
{
    if (!m_dom)
        return E_FAIL;
    return m_dom->Tab().Stop() ? S_OK : E_FAIL;
}

HRESULT CBrowserHostObject::SetVisible(VARIANT_BOOL visible)
{
    // A headless browser has no window to show. A visible one is shown or minimised when the
    // wish changes only: the engine repeats it at every tick.
    const bool wanted = visible != VARIANT_FALSE;
    // A failed SetWindowState leaves m_visibilityApplied false, so the next call retries even when
    // the wish has not changed.
    if (m_dom && !m_headless && (!m_visibilityApplied || wanted != m_visible))
        m_visibilityApplied
            = m_dom->Tab().SetWindowState(wanted ? QStringLiteral("normal") : QStringLiteral("minimized"));
    m_visible = wanted;
    return S_OK;
}

HRESULT CBrowserHostObject::IsBusy(VARIANT_BOOL* busy)
{
    if (!busy)
        return E_POINTER;
    *busy = VARIANT_FALSE;
    if (m_dom && (m_worker.IsNavigationRequested() || m_dom->Tab().IsBusy()))
        *busy = VARIANT_TRUE;
    return S_OK;
}

HRESULT CBrowserHostObject::SetMinimized(VARIANT_BOOL)
{
    return S_OK;
}

HRESULT CBrowserHostObject::GetHtmlWindow(std::int32_t* h)
{
    if (!h)
        return E_POINTER;
    *h = m_dom && m_dom->Tab().HasDocument() ? handle(kHtml) : 0;
    return S_OK;
}

HRESULT CBrowserHostObject::GetControlWindow(std::int32_t* h)
{
    if (!h)
        return E_POINTER;
    *h = m_dom ? handle(kControl) : 0;
    return S_OK;
}

HRESULT CBrowserHostObject::GetWindow(std::int32_t* h)
{
    if (!h)
        return E_POINTER;
    *h = handle(kDialog);
    return S_OK;
}

HRESULT CBrowserHostObject::StartScreencast(std::int32_t maxWidth, std::int32_t maxHeight, VARIANT_BOOL* started)
{
    if (!started)
        return E_POINTER;
    // Each side must be 1 to 8192. A request of 8193 by 600 returns E_INVALIDARG without reaching
    // the browser.
    if (maxWidth <= 0 || maxHeight <= 0 || maxWidth > kMaxScreencastSide || maxHeight > kMaxScreencastSide)
        return E_INVALIDARG;
    *started = m_dom && m_dom->Tab().StartScreencast(maxWidth, maxHeight) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CBrowserHostObject::ScreencastFrame(std::int64_t afterSequence, ScreencastPicture* picture, VARIANT_BOOL* newer)
{
    if (!picture || !newer)
        return E_POINTER;
    *newer = m_dom && m_dom->Tab().ScreencastPictureAfter(afterSequence, picture) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CBrowserHostObject::StopScreencast()
{
    if (m_dom)
        m_dom->Tab().StopScreencast();
    return S_OK;
}

HRESULT CBrowserHostObject::DispatchInput(const QString& method, const QString& paramsJson, VARIANT_BOOL* taken)
{
    if (!taken)
        return E_POINTER;
    // Checked before anything reaches the browser: only a person's input, and parameters that
    // are one JSON object.
    if (!IsScreenInputMethod(method))
        return E_INVALIDARG;
    QJsonParseError parseError;
    const QJsonDocument params = QJsonDocument::fromJson(paramsJson.toUtf8(), &parseError);
    // Text such as "[1]" parses without error but is not an object, so it is refused too.
    if (parseError.error != QJsonParseError::NoError || !params.isObject())
        return E_INVALIDARG;
    *taken = m_dom && m_dom->Tab().DispatchInput(method, params.object()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

ComPtr<IClassFactory> CBrowserHostObject::MakeFactory()
{
    return ComPtr<IClassFactory>(new CClassFactory(
        [] { return ComPtr<IUnknown>(static_cast<IBrowserHost*>(new CBrowserHostObject(LoadNavigationSettings()))); }));
}

} // namespace BrowserHost
