#include "browserhost/BrowserTab.h"

#include "browserhost/Keeper.h"

#include <QJsonDocument>

#include <algorithm>

namespace BrowserHost {

namespace {
const QString kBlank = QStringLiteral("about:blank");
// The longest readyState taken from a page ("uninitialized" and the rest are shorter).
constexpr qsizetype kMaxReadyStateLength = 32;
} // namespace

std::shared_ptr<CBrowserTab> CBrowserTab::Open(QString* error)
{
    // A keeper that is just ending its idle minute may drop us: one more try reaches a new one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ConnectKeeper(error);
        if (fd < 0)
            return nullptr;
        std::shared_ptr<CBrowserTab> tab(new CBrowserTab);
        tab->m_cdp = std::make_unique<CCdpConnection>(fd, fd);
        CBrowserTab* raw = tab.get();
        tab->m_cdp->SetEventHandler([raw](const QString& method, const QJsonObject& params, const QString& session) {
            raw->onEvent(method, params, session);
        });
        tab->m_cdp->SetClosedHandler([raw] { raw->notify(); });
        tab->m_cdp->Start();
        QJsonObject result;
        if (!tab->call(QStringLiteral("Target.createTarget"), { { QStringLiteral("url"), kBlank } }, &result, error))
            continue;
        tab->m_target = result.value(QLatin1String("targetId")).toString();
        tab->m_world = std::make_unique<CIsolatedWorld>(
            tab->m_target, [raw](const QString& method, const QJsonObject& params, QJsonObject* reply) {
                return raw->call(method, params, reply);
            });
        if (!tab->call(QStringLiteral("Target.attachToTarget"),
                { { QStringLiteral("targetId"), tab->m_target }, { QStringLiteral("flatten"), true } }, &result, error))
            continue;
        tab->m_session = result.value(QLatin1String("sessionId")).toString();
        // Commands of a session run in order, so the frame events are on before any navigation
        // the host sends; waiting for the reply would only cost the tab's first layout.
        if (!tab->m_cdp->Post(QStringLiteral("Page.enable"), {}, tab->m_session))
            continue;
        return tab;
    }
    return nullptr;
}

CBrowserTab::~CBrowserTab()
{
    if (m_cdp && !m_cdp->IsClosed() && !m_target.isEmpty())
        m_cdp->Post(QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), m_target } }, QString());
    m_cdp.reset();
}

bool CBrowserTab::call(
    const QString& method, const QJsonObject& params, QJsonObject* result, QString* error, int timeoutMs)
{
    const bool browserLevel
        = method.startsWith(QLatin1String("Target.")) || method.startsWith(QLatin1String("Browser."));
    return m_cdp->Call(method, params, browserLevel ? QString() : m_session, result, error, timeoutMs);
}

void CBrowserTab::notify()
{
    {
        std::lock_guard lock(m_newsMutex);
        ++m_newsCount;
    }
    m_news.notify_all();
}

void CBrowserTab::WaitForNews(int ms)
{
    std::unique_lock lock(m_newsMutex);
    const std::uint64_t seen = m_newsCount;
    m_news.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_newsCount != seen; });
}

void CBrowserTab::onEvent(const QString& method, const QJsonObject& params, const QString& session)
{
    if (session != m_session)
        return;
    if (method == QLatin1String("Page.screencastFrame")) {
        // Pictures are no news for the tab's state: the worker's waits are not woken by them.
        onScreencastFrame(params);
        return;
    }
    const QString frameId = params.value(QLatin1String("frameId")).toString();
    if (method == QLatin1String("Page.frameStartedLoading")) {
        if (frameId == m_target)
            m_loading = true;
    } else if (method == QLatin1String("Page.frameStoppedLoading")) {
        if (frameId == m_target)
            m_loading = false;
    } else if (method == QLatin1String("Page.frameNavigated")) {
        const QJsonObject frame = params.value(QLatin1String("frame")).toObject();
        if (!frame.contains(QLatin1String("parentId"))) {
            m_pending = false;
            m_hasDocument = true;
            if (m_world)
                m_world->DocumentChanged();
        }
    } else if (method == QLatin1String("Inspector.detached") || method == QLatin1String("Target.detachedFromTarget")) {
        m_cdp->Close();
    }
    notify();
}

bool CBrowserTab::Navigate(const QString& url)
{
    if (m_cdp->IsClosed())
        return false;
    m_pending = true;
    // The reply comes only when the new document commits (or fails); nobody waits for it:
    // the state follows from the frame events.
    return m_cdp->Post(QStringLiteral("Page.navigate"), { { QStringLiteral("url"), url } }, m_session);
}

bool CBrowserTab::SetLocation(const QString& url)
{
    if (m_cdp->IsClosed())
        return false;
    m_pending = true;
    QJsonObject evaluated;
    const QString expression
        = QStringLiteral("location.href = %1; true")
              .arg(QString::fromUtf8(QJsonDocument(QJsonArray { url }).toJson(QJsonDocument::Compact))
                       .mid(1)
                       .chopped(1));
    // Set from the host's world: the page's scripts cannot catch or redirect it there.
    const bool set
        = m_world->Evaluate(expression, &evaluated) && !evaluated.contains(QLatin1String("exceptionDetails"));
    if (!set)
        m_pending = false;
    return set;
}

bool CBrowserTab::Stop()
{
    if (!call(QStringLiteral("Page.stopLoading"), {}))
        return false;
    // A stopped navigation leaves the tab idle; a document that was there stays.
    m_pending = false;
    m_loading = false;
    notify();
    return true;
}

bool CBrowserTab::SetWindowState(const QString& state)
{
    QJsonObject window;
    if (!call(QStringLiteral("Browser.getWindowForTarget"), { { QStringLiteral("targetId"), m_target } }, &window))
        return false;
    return call(QStringLiteral("Browser.setWindowBounds"),
        { { QStringLiteral("windowId"), window.value(QLatin1String("windowId")) },
            { QStringLiteral("bounds"), QJsonObject { { QStringLiteral("windowState"), state } } } });
}

bool CBrowserTab::IsBusy() const
{
    return !m_cdp->IsClosed() && (m_pending || m_loading);
}

bool CBrowserTab::HasDocument() const
{
    return m_hasDocument && !m_cdp->IsClosed();
}

bool CBrowserTab::IsClosed() const
{
    return m_cdp->IsClosed();
}

bool CBrowserTab::ReadyState(QString* state)
{
    if (!HasDocument())
        return false;
    if (m_pending) {
        *state = QStringLiteral("uninitialized");
        return true;
    }
    // The state as the page reports it is a value of the page's own world (a page may report
    // "Complete"), so this one property is read there, by value and converted by nothing of
    // the page's; whatever is not a short text is no state.
    QJsonObject result;
    if (!call(QStringLiteral("Runtime.evaluate"),
            { { QStringLiteral("expression"), QStringLiteral("document.readyState") },
                { QStringLiteral("returnByValue"), true } },
            &result))
        return false;
    if (result.contains(QLatin1String("exceptionDetails")))
        return false;
    const QJsonValue value = result.value(QLatin1String("result")).toObject().value(QLatin1String("value"));
    if (!value.isString() || value.toString().size() > kMaxReadyStateLength)
        return false;
    // A navigation may have started while we asked: then the answer is about the old page.
    if (m_pending) {
        *state = QStringLiteral("uninitialized");
        return true;
    }
    *state = value.toString();
    return true;
}

bool CBrowserTab::DocumentObject(QString* objectId)
{
    QJsonObject result;
    if (!m_world->Evaluate(QStringLiteral("document"), &result) || result.contains(QLatin1String("exceptionDetails")))
        return false;
    *objectId = result.value(QLatin1String("result")).toObject().value(QLatin1String("objectId")).toString();
    return !objectId->isEmpty();
}

bool CBrowserTab::TopFrameUrl(QString* url)
{
    QJsonObject reply;
    if (!call(QStringLiteral("Page.getFrameTree"), {}, &reply))
        return false;
    const QJsonObject frame
        = reply.value(QLatin1String("frameTree")).toObject().value(QLatin1String("frame")).toObject();
    if (!frame.contains(QLatin1String("url")))
        return false;
    *url = frame.value(QLatin1String("url")).toString();
    return true;
}

bool CBrowserTab::CallFunctionOn(
    const QString& objectId, const QString& function, const QJsonArray& args, QJsonObject* result, QString* exception)
{
    QJsonObject reply;
    QString error;
    if (!call(QStringLiteral("Runtime.callFunctionOn"),
            { { QStringLiteral("objectId"), objectId }, { QStringLiteral("functionDeclaration"), function },
                { QStringLiteral("arguments"), args } },
            &reply, &error))
        return false;
    if (reply.contains(QLatin1String("exceptionDetails"))) {
        const QJsonObject details = reply.value(QLatin1String("exceptionDetails")).toObject();
        *exception
            = details.value(QLatin1String("exception")).toObject().value(QLatin1String("description")).toString();
        if (exception->isEmpty())
            *exception = details.value(QLatin1String("text")).toString();
        *result = QJsonObject();
        return true;
    }
    exception->clear();
    *result = reply.value(QLatin1String("result")).toObject();
    return true;
}

bool CBrowserTab::ArrayItems(const QString& objectId, QList<QJsonObject>* items)
{
    QJsonObject reply;
    if (!call(QStringLiteral("Runtime.getProperties"),
            { { QStringLiteral("objectId"), objectId }, { QStringLiteral("ownProperties"), true } }, &reply))
        return false;
    QList<std::pair<int, QJsonObject>> indexed;
    for (const QJsonValue& p : reply.value(QLatin1String("result")).toArray()) {
        const QJsonObject prop = p.toObject();
        bool isIndex = false;
        const int index = prop.value(QLatin1String("name")).toString().toInt(&isIndex);
        if (isIndex && index >= 0)
            indexed.append({ index, prop.value(QLatin1String("value")).toObject() });
    }
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items->clear();
    for (const auto& [index, value] : indexed)
        items->append(value);
    return true;
}

void CBrowserTab::ReleaseObject(const QString& objectId)
{
    if (!m_cdp->IsClosed())
        m_cdp->Post(QStringLiteral("Runtime.releaseObject"), { { QStringLiteral("objectId"), objectId } }, m_session);
}

bool CBrowserTab::DispatchMouse(const QString& type, int x, int y)
{
    return call(QStringLiteral("Input.dispatchMouseEvent"),
        { { QStringLiteral("type"), type }, { QStringLiteral("x"), x }, { QStringLiteral("y"), y },
            { QStringLiteral("button"), QStringLiteral("left") },
            { QStringLiteral("buttons"), type == QLatin1String("mouseReleased") ? 0 : 1 },
            { QStringLiteral("clickCount"), 1 } });
}

bool CBrowserTab::DispatchCharacter(const QString& text)
{
    // "char" is the browser's own character event: the page gets a trusted keypress and the
    // focused field the text, as from a keyboard.
    return call(QStringLiteral("Input.dispatchKeyEvent"),
        { { QStringLiteral("type"), QStringLiteral("char") }, { QStringLiteral("text"), text },
            { QStringLiteral("unmodifiedText"), text } });
}

bool CBrowserTab::StartScreencast(int maxWidth, int maxHeight)
{
    {
        std::lock_guard lock(m_screenMutex);
        m_casting = true;
    }
    // A tab that is not the window's front one counts as hidden, and the browser paints no
    // pictures of a hidden page: the tab comes to the front first.
    call(QStringLiteral("Page.bringToFront"), {});
    // JPEG at this quality keeps pictures small enough to cross the keeper and the host's COM
    // call sixty times a second (a few kB for a plain page), and sharp enough to read text in.
    const bool started = call(QStringLiteral("Page.startScreencast"),
        { { QStringLiteral("format"), QStringLiteral("jpeg") }, { QStringLiteral("quality"), 80 },
            { QStringLiteral("maxWidth"), maxWidth }, { QStringLiteral("maxHeight"), maxHeight },
            { QStringLiteral("everyNthFrame"), 1 } });
    if (!started) {
        std::lock_guard lock(m_screenMutex);
        m_casting = false;
    }
    return started;
}

void CBrowserTab::onScreencastFrame(const QJsonObject& params)
{
    // The browser waits for this before it sends the next picture; nobody waits for its reply.
    m_cdp->Post(QStringLiteral("Page.screencastFrameAck"),
        { { QStringLiteral("sessionId"), params.value(QLatin1String("sessionId")) } }, m_session);
    const QJsonObject metadata = params.value(QLatin1String("metadata")).toObject();
    std::lock_guard lock(m_screenMutex);
    if (!m_casting)
        return; // sent before the browser had the stop
    m_picture.sequence = ++m_pictureCount;
    m_picture.jpegBase64 = params.value(QLatin1String("data")).toString();
    // The device size of the metadata is the viewport in CSS pixels.
    m_picture.cssWidth = metadata.value(QLatin1String("deviceWidth")).toDouble();
    m_picture.cssHeight = metadata.value(QLatin1String("deviceHeight")).toDouble();
}

bool CBrowserTab::ScreencastPictureAfter(std::int64_t after, ScreencastPicture* picture) const
{
    std::lock_guard lock(m_screenMutex);
    if (!m_casting || m_picture.sequence == 0 || m_picture.sequence <= after)
        return false;
    *picture = m_picture;
    return true;
}

bool CBrowserTab::StopScreencast()
{
    {
        std::lock_guard lock(m_screenMutex);
        m_casting = false;
        m_picture = ScreencastPicture();
    }
    return !m_cdp->IsClosed() && call(QStringLiteral("Page.stopScreencast"), {});
}

bool CBrowserTab::DispatchInput(const QString& method, const QJsonObject& params)
{
    return IsScreenInputMethod(method) && call(method, params);
}

void CBrowserTab::Close()
{
    if (!m_cdp->IsClosed() && !m_target.isEmpty())
        call(
            QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), m_target } }, nullptr, nullptr, 2000);
    m_target.clear();
    m_cdp->Close();
}

} // namespace BrowserHost
