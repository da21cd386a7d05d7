/*
 * Shows a browser tab's screencast as a widget and sends the person's input back into the page.
 * Start asks the screen for a screencast at the widget's size in device pixels, then a 33 ms timer
 * runs PollFrame, which fetches the frame after m_sequence, decodes its JPEG into m_picture and
 * repaints; paintEvent scales the picture into PictureRect. Mouse, wheel, key and input-method
 * events are turned into DevTools Input calls, with points mapped through ToPage into CSS
 * coordinates, and Send drops every call while m_running is false. A resize restarts the
 * screencast at the new size once the resizing has stopped for 150 ms.
 */
#include "agent/desktop/login/PageView.h"

#include "agent/engine/BrowserScreen.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace Desktop {

namespace {

// The single DevTools method that carries every mouse and wheel event sent from here.
constexpr char kDispatchMouse[] = "Input.dispatchMouseEvent";
// A resize waits this long for the next one before the screencast restarts at the new size.
constexpr int kResizeSettleMs = 150;

// Any other button, including Qt::NoButton as mouse moves report it, becomes "none".
QString ButtonName(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::RightButton:
        return QStringLiteral("right");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    case Qt::BackButton:
        return QStringLiteral("back");
    case Qt::ForwardButton:
        return QStringLiteral("forward");
    default:
        return QStringLiteral("none");
    }
}

// The DevTools "buttons" bits: left 1, right 2, middle 4, back 8, forward 16.
int ButtonBits(Qt::MouseButtons buttons)
{
    int bits = 0;
    if (buttons & Qt::LeftButton)
        bits |= 1;
    if (buttons & Qt::RightButton)
        bits |= 2;
    if (buttons & Qt::MiddleButton)
        bits |= 4;
    if (buttons & Qt::BackButton)
        bits |= 8;
    if (buttons & Qt::ForwardButton)
        bits |= 16;
    return bits;
}

} // namespace

CPageView::CPageView(Engine::IBrowserScreen& screen, QWidget* parent)
    : QWidget(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("browserPage"));
    setAccessibleName(QStringLiteral("Web page"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_poll.setInterval(kFramePollMs);
    connect(&m_poll, &QTimer::timeout, this, &CPageView::PollFrame);
    m_resized.setSingleShot(true);
    m_resized.setInterval(kResizeSettleMs);
    connect(&m_resized, &QTimer::timeout, this, &CPageView::RestartAfterResize);
}

CPageView::~CPageView()
{
    Stop();
}

bool CPageView::Start()
{
    const qreal ratio = devicePixelRatioF();
    // A worked case: an 800x600 widget at ratio 1.5 asks for 1200x900; max(1, ...) keeps a widget
    // of zero size from asking for a 0x0 cast.
    const int pixelsWide = std::max(1, int(width() * ratio));
    const int pixelsHigh = std::max(1, int(height() * ratio));
    if (!m_screen.StartScreencast(pixelsWide, pixelsHigh))
        return false;
    // m_running is set only once the browser has accepted; polling right away shows a frame that
    // is already waiting without losing a tick.
    m_running = true;
    m_poll.start();
    PollFrame();
    return true;
}

void CPageView::Stop()
{
    // Both timers stop even when nothing runs, so a pending resize restart cannot fire after Stop;
    // m_running makes sure StopScreencast is called only once.
    m_poll.stop();
    m_resized.stop();
    if (!m_running)
        return;
    m_running = false;
    m_screen.StopScreencast();
}

// Runs 150 ms after the last resize. When Start is refused, the view stays stopped with polling
// off, and the old picture stays on screen.
void CPageView::RestartAfterResize()
{
    if (!m_running)
        return;
    m_poll.stop();
    m_running = false;
    m_screen.StopScreencast();
    Start();
}

void CPageView::PollFrame()
{
    Engine::ScreenFrame frame;
    // NextFrame is given the last shown sequence; false means there is nothing newer. A frame that
    // fails to decode leaves m_sequence where it was.
    if (!m_screen.NextFrame(m_sequence, &frame))
        return;
    QImage picture;
    if (!picture.loadFromData(frame.jpeg, "JPG"))
        return;
    m_picture = picture;
    m_sequence = frame.sequence;
    // A frame without a CSS size falls back to the picture's pixel size, so page points then equal
    // picture pixels.
    m_cssWidth = frame.cssWidth > 0 ? frame.cssWidth : picture.width();
    m_cssHeight = frame.cssHeight > 0 ? frame.cssHeight : picture.height();
    update();
}

QRectF CPageView::PictureRect() const
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return {};
    // A worked case: a 1000x500 picture in an 800x600 widget fits as 800x400 and sits at (0, 100),
    // leaving bands above and below.
    const QSizeF fitted = QSizeF(m_picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

bool CPageView::ToPage(const QPointF& widgetPoint, QPointF* pagePoint) const
{
    const QRectF picture = PictureRect();
    if (picture.isEmpty() || !picture.contains(widgetPoint))
        return false;
    if (pagePoint) {
        *pagePoint = QPointF((widgetPoint.x() - picture.x()) * m_cssWidth / picture.width(),
            (widgetPoint.y() - picture.y()) * m_cssHeight / picture.height());
    }
    return true;
}

void CPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt does not clear the widget first, so this fill paints the bands
    // around the picture.
    painter.fillRect(rect(), QColor(0xE9, 0xEB, 0xEE));
    if (m_picture.isNull()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Loading the page..."));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PictureRect(), m_picture);
}

void CPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Each resize restarts the single-shot timer, so a drag of the window edge restarts the
    // screencast once, after it ends.
    if (m_running)
        m_resized.start();
}

void CPageView::SendMouse(const QString& type, QMouseEvent* event, int clickCount)
{
    QPointF page;
    if (!ToPage(event->position(), &page)) {
        // Only a release of a button pressed on the page goes out from outside, at the edge.
        if (type != QLatin1String("mouseReleased") || !(m_pressedInside & event->button()))
            return;
        const QRectF picture = PictureRect();
        // A worked case: a release at x = 900 with the picture ending at 800 is moved to 799.5,
        // which ToPage still accepts and maps just inside the page's right edge.
        const QPointF clamped(std::clamp(event->position().x(), picture.left(), picture.right() - 0.5),
            std::clamp(event->position().y(), picture.top(), picture.bottom() - 0.5));
        if (!ToPage(clamped, &page))
            return;
    }
    QJsonObject params {
        { "type", type },
        { "x", page.x() },
        { "y", page.y() },
        { "modifiers", DevToolsModifiers(event->modifiers()) },
        { "button", ButtonName(event->button()) },
        { "buttons", ButtonBits(event->buttons()) },
    };
    // Moves pass 0 and so carry no clickCount; presses and releases carry one.
    if (clickCount > 0)
        params.insert(QStringLiteral("clickCount"), clickCount);
    Send({ QString::fromLatin1(kDispatchMouse), params });
}

void CPageView::mousePressEvent(QMouseEvent* event)
{
    // The view takes focus even for a click outside the picture, so the keys that follow go to the
    // page.
    setFocus(Qt::MouseFocusReason);
    if (!ToPage(event->position(), nullptr))
        return;
    m_pressedInside |= event->button();
    m_clickCount = 1;
    SendMouse(QStringLiteral("mousePressed"), event, m_clickCount);
}

// Qt reports the second press of a double click here instead of as a press.
void CPageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!ToPage(event->position(), nullptr))
        return;
    m_pressedInside |= event->button();
    // The release that follows then carries a count of 2, which the page reads as a double click.
    m_clickCount = 2;
    SendMouse(QStringLiteral("mousePressed"), event, m_clickCount);
}

void CPageView::mouseReleaseEvent(QMouseEvent* event)
{
    // max(1, ...) gives a release that had no press before it a count of 1; m_clickCount is never
    // reset, only overwritten by the next press.
    SendMouse(QStringLiteral("mouseReleased"), event, std::max(1, m_clickCount));
    m_pressedInside &= ~Qt::MouseButtons(event->button());
}

void CPageView::mouseMoveEvent(QMouseEvent* event)
{
    SendMouse(QStringLiteral("mouseMoved"), event, 0);
}

void CPageView::wheelEvent(QWheelEvent* event)
{
    QPointF page;
    if (!ToPage(event->position(), &page))
        return;
    // Qt's deltas grow away from the person (scrolling up); the page's grow down the page. A
    // wheel notch is 120 eighths of a degree, about what Chromium scrolls for one.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    // Pixel deltas (touchpads) win over wheel angles. A worked case: one notch away from the
    // person is angleDelta y = 120, sent as deltaY = -120, which scrolls the page up.
    const QPointF delta = pixels.isNull() ? QPointF(-angle.x(), -angle.y()) : QPointF(-pixels.x(), -pixels.y());
    Send({ QString::fromLatin1(kDispatchMouse),
        QJsonObject {
            { "type", "mouseWheel" },
            { "x", page.x() },
            { "y", page.y() },
            { "deltaX", delta.x() },
            { "deltaY", delta.y() },
            { "modifiers", DevToolsModifiers(event->modifiers()) },
        } });
    // Accepting keeps the wheel event from also scrolling a parent widget.
    event->accept();
}

void CPageView::keyPressEvent(QKeyEvent* event)
{
    // One key press can take several calls, and they go out in the order KeyPressCalls gives them.
    for (const CInputCall& call : KeyPressCalls(*event))
        Send(call);
    event->accept();
}

void CPageView::keyReleaseEvent(QKeyEvent* event)
{
    Send(KeyReleaseCall(*event));
    event->accept();
}

void CPageView::inputMethodEvent(QInputMethodEvent* event)
{
    // The page gets the text an input method settled on; what it is still composing stays in
    // the input method's own window.
    if (!event->commitString().isEmpty())
        Send(InsertTextCall(event->commitString()));
    event->accept();
}

QVariant CPageView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret's place inside the page is not tracked here, so the input method's window is
        // placed at the widget's centre.
        return QRect(width() / 2, height() / 2, 1, 1);
    case Qt::ImHints:
        return int(Qt::ImhNone);
    default:
        return QWidget::inputMethodQuery(query);
    }
}

bool CPageView::focusNextPrevChild(bool)
{
    // Returning false keeps Tab and Shift+Tab as key events for this widget.
    return false;
}

void CPageView::Send(const CInputCall& call)
{
    // Input that arrives while the cast is stopped or restarting after a resize is dropped, not
    // queued.
    if (m_running)
        m_screen.DispatchInput(call.method, call.params);
}

} // namespace Desktop
