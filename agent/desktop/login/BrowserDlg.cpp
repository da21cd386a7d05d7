#include "agent/desktop/login/BrowserDlg.h"

#include "agent/engine/BrowserScreen.h"

#include <QApplication>
#include <QScreen>

#include <algorithm>

namespace Desktop {

namespace {

// Room for a page laid out for a desktop browser, within the screen.
constexpr QSize kPreferredSize(1024, 768);
constexpr QSize kMinimumSize(480, 360);

} // namespace

CBrowserDlg::CBrowserDlg(Engine::IBrowserScreen* screen, const QString& network, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));
    if (m_screen) {
        // A child of the window itself, not of the body: it sits at the window's own margins.
        m_page = new CPageView(*m_screen, this);
        m_page->raise();
    }
    // The window has no system frame: the grip (above the page's corner) resizes it.
    setSizeGripEnabled(true);
    m_callbackTimer.setSingleShot(true);
    m_callbackTimer.setInterval(kCallbackMs);
    connect(&m_callbackTimer, &QTimer::timeout, this, &CBrowserDlg::AskCallback);

    setMinimumSize(kMinimumSize);
    QSize size = kPreferredSize;
    if (const QScreen* shown = QGuiApplication::primaryScreen()) {
        const QSize room = shown->availableGeometry().size() * 9 / 10;
        size = size.boundedTo(room).expandedTo(kMinimumSize);
    }
    resize(size);
    FinishSetup(network);
    LayOutPage();
}

CBrowserDlg::~CBrowserDlg()
{
    m_callbackTimer.stop();
    if (m_page)
        m_page->Stop();
}

QRect CBrowserDlg::PageArea(const QSize& size, int captionBottom)
{
    return QRect(kMargin, captionBottom + kMargin, std::max(0, size.width() - 2 * kMargin),
        std::max(0, size.height() - captionBottom - 3 * kMargin));
}

void CBrowserDlg::LayOutPage()
{
    if (!m_page)
        return;
    const QWidget* strip = CaptionStrip();
    const int captionBottom = strip ? strip->geometry().bottom() + 1 : 0;
    m_page->setGeometry(PageArea(size(), captionBottom));
}

int CBrowserDlg::ShowModal(Callback callback, void* data)
{
    if (!m_screen || !m_page)
        return Login::kIdCancel;
    m_callback = callback;
    m_data = data;
    m_open = true;
    const int result = exec();
    m_open = false;
    return result == Login::kIdOk ? Login::kIdOk : Login::kIdCancel;
}

void CBrowserDlg::Close(int result)
{
    if (m_open)
        done(result);
}

void CBrowserDlg::done(int result)
{
    m_callbackTimer.stop();
    if (m_page)
        m_page->Stop();
    // Rejected (the caption's close button, the window menu) is Cancel; Accepted is OK.
    if (result == QDialog::Rejected)
        result = Login::kIdCancel;
    else if (result == QDialog::Accepted)
        result = Login::kIdOk;
    Look::CCustomDlg::done(result);
}

void CBrowserDlg::showEvent(QShowEvent* event)
{
    Look::CCustomDlg::showEvent(event);
    LayOutPage();
    if (!m_page || m_page->IsRunning())
        return;
    if (!m_page->Start()) {
        // No picture can come: nothing for the person to work in.
        QMetaObject::invokeMethod(
            this, [this] { done(Login::kIdCancel); }, Qt::QueuedConnection);
        return;
    }
    m_page->setFocus(Qt::ActiveWindowFocusReason);
    if (m_callback)
        m_callbackTimer.start();
}

void CBrowserDlg::resizeEvent(QResizeEvent* event)
{
    Look::CCustomDlg::resizeEvent(event);
    LayOutPage();
}

// The timer is stopped while the callback runs (it may show a dialog of its own) and started
// again only when the page is not done.
void CBrowserDlg::AskCallback()
{
    m_callbackTimer.stop();
    if (!m_open || !m_callback)
        return;
    if (m_callback(m_data)) {
        done(Login::kIdOk);
        return;
    }
    if (m_open && isVisible())
        m_callbackTimer.start();
}

CBrowserDialogPrompt::CBrowserDialogPrompt(ScreenSource screen, NetworkSource network, QWidget* parent)
    : m_screen(std::move(screen))
    , m_network(std::move(network))
    , m_parent(parent)
{
}

int CBrowserDialogPrompt::ShowModal(Callback callback, void* data)
{
    // A console program has no windows; a view without a browser has no page to show.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || m_shown)
        return Login::kIdCancel;
    Engine::IBrowserScreen* screen = m_screen ? m_screen() : nullptr;
    if (!screen)
        return Login::kIdCancel;
    CBrowserDlg dialog(screen, m_network ? m_network() : QString(), m_parent);
    m_shown = &dialog;
    const int result = dialog.ShowModal(callback, data);
    m_shown = nullptr;
    return result;
}

bool CBrowserDialogPrompt::IsOpen() const
{
    return m_shown && m_shown->IsOpen();
}

void CBrowserDialogPrompt::Close(int result)
{
    if (m_shown)
        m_shown->Close(result);
}

} // namespace Desktop
