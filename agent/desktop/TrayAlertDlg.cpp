/*
 * Builds and places the alert window that tells of many privacy changes. The constructor lays out
 * the product icon beside a column of title, message and link. It places the close button by hand
 * in the top-right corner, outside the layout, and fixes the window's size from the wrapped
 * message at 300 pixels wide. CAlertCounters holds the decision: CountJob feeds it, ShowIfNeeded
 * asks it and moves the window to the tray's corner before showing, and CloseAlert resets it.
 * OpenLink hides the window only after the administrator check passes.
 */
#include "agent/desktop/TrayAlertDlg.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/LookStyle.h"
#include "agent/editor/look/Placeholders.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace Desktop {

namespace {

constexpr int kWidth = 300;
constexpr int kCloseSize = 16;
constexpr int kIconSize = 32;

// Fills the brand placeholders with no network, since these texts name none.
QString Filled(const char* text)
{
    return Look::LoadPlaceholderString(QString::fromUtf8(text), QString());
}

} // namespace

QString CTrayAlertDlg::TitleText()
{
    return Filled("[PRODUCTNAME]");
}

QString CTrayAlertDlg::MessageText()
{
    return Filled("[PRODUCTNAME] detected many changes in your social networks privacy settings.");
}

QString CTrayAlertDlg::LinkText()
{
    return QStringLiteral("Click here to view details");
}

CTrayAlertDlg::CTrayAlertDlg(std::function<bool()> checkAdministrator, std::function<void()> openNotifications,
    std::function<QRect()> trayGeometry, std::function<void()> shown, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_checkAdministrator(std::move(checkAdministrator))
    , m_openNotifications(std::move(openNotifications))
    , m_trayGeometry(std::move(trayGeometry))
    , m_shown(std::move(shown))
{
    setObjectName(QStringLiteral("trayAlert"));
    setWindowTitle(TitleText());
    // Showing the window does not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setStyleSheet(QStringLiteral("#trayAlert { background: white; border: 1px solid #A5B4CD; }"));

    auto* row = new QHBoxLayout(this);
    // The extra right margin of kCloseSize keeps the texts clear of the close button.
    row->setContentsMargins(12, 12, 12 + kCloseSize, 12);
    auto* icon = new QLabel(this);
    icon->setPixmap(Look::ProductIcon().pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);

    auto* column = new QVBoxLayout;
    auto* title = new QLabel(TitleText(), this);
    title->setFont(Look::MakeFont(11, Look::Weight::Bold));
    Look::SetControlId(title, kIdTitle);
    column->addWidget(title);
    auto* text = new QLabel(MessageText(), this);
    text->setWordWrap(true);
    text->setFont(Look::MakeFont(9));
    Look::SetControlId(text, kIdText);
    column->addWidget(text);
    m_link = new Look::CCustomLink(LinkText(), this);
    m_link->setFont(Look::MakeFont(9, Look::Weight::Normal, false, true));
    m_link->SetBackgroundColor(Qt::white);
    Look::SetControlId(m_link, kIdLink);
    column->addWidget(m_link);
    row->addLayout(column, 1);

    const QSize closeSize(kCloseSize, kCloseSize);
    // The caption strip's close pictures draw a white glyph for a dark strip; on this white
    // window the button shows the glyph on its hover background, and the pressed one under the
    // mouse.
    const QPixmap closeNormal
        = Look::CaptionButtonPicture(Look::CaptionGlyph::Close, Look::CaptionState::Hover, closeSize);
    const QPixmap closeHover
        = Look::CaptionButtonPicture(Look::CaptionGlyph::Close, Look::CaptionState::Pressed, closeSize);
    // The hover picture also serves as the pressed one.
    m_close = new Look::CCustomBitmapButton(closeNormal, closeHover, closeHover, this);
    Look::SetControlId(m_close, kIdClose, QStringLiteral("Close"));

    connect(m_close, &QAbstractButton::clicked, this, &CTrayAlertDlg::CloseAlert);
    connect(m_link, &Look::CCustomLink::clicked, this, &CTrayAlertDlg::OpenLink);

    Look::ApplyLook(this);
    // The wrapped text decides the height at the fixed width.
    setFixedWidth(kWidth);
    // The layout is activated after ApplyLook, so the height is measured with the final fonts. If
    // the message wraps to three lines, for example, totalHeightForWidth(300) gives those lines
    // plus the margins and spacing, and the window is fixed at that height.
    layout()->activate();
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : sizeHint().height());
    // The close button is in no layout, so it is placed by hand. At a width of 300 it lands at x =
    // 300 − 5 − 16 = 279 and y = 5, and raise() keeps it above the layout's widgets.
    m_close->setGeometry(width() - kCloseMargin - kCloseSize, kCloseMargin, kCloseSize, kCloseSize);
    m_close->raise();
}

CTrayAlertDlg::~CTrayAlertDlg() = default;

void CTrayAlertDlg::CountJob(int violations)
{
    m_counters.CountJob(violations);
}

bool CTrayAlertDlg::ShowIfNeeded()
{
    // When the counters say no, the window stays hidden and m_shown is not called.
    if (!m_counters.ShouldShow())
        return false;
    // The window is moved before show so it first appears in its corner.
    MoveToCorner();
    show();
    raise();
    if (m_shown)
        m_shown();
    return true;
}

void CTrayAlertDlg::CloseAlert()
{
    // The counters are reset before hiding, so counting starts from zero for the next jobs.
    m_counters.Reset();
    hide();
}

void CTrayAlertDlg::OpenLink()
{
    // A failed check leaves the window showing; a null check lets everyone through.
    if (m_checkAdministrator && !m_checkAdministrator())
        return;
    // The window hides before the list opens, so this stay-on-top window does not cover it.
    hide();
    if (m_openNotifications)
        m_openNotifications();
}

QPoint CTrayAlertDlg::PlaceFor(const QSize& size, const QRect& workArea, const QRect& trayGeometry)
{
    // The bottom-right position keeps the whole window inside the work area.
    const QPoint bottomRight(
        workArea.x() + workArea.width() - size.width(), workArea.y() + workArea.height() - size.height());
    if (trayGeometry.isEmpty())
        return bottomRight;
    const QPoint centre = trayGeometry.center();
    // Each axis is chosen separately, by which half of the work area holds the tray's centre. For
    // example, with a work area of 0,0 1920×1040 and a 300×100 window, bottom-right is (1620,
    // 940); a tray centred at (1900, 20) gives (1620, 0), and one at (30, 1020) gives (0, 940).
    const int x = centre.x() < workArea.center().x() ? workArea.x() : bottomRight.x();
    const int y = centre.y() < workArea.center().y() ? workArea.y() : bottomRight.y();
    return QPoint(x, y);
}

void CTrayAlertDlg::MoveToCorner()
{
    QRect tray = m_trayGeometry ? m_trayGeometry() : QRect();
    // screenAt gives null for a point on no screen, which falls back below.
    QScreen* screen = tray.isEmpty() ? nullptr : QGuiApplication::screenAt(tray.center());
    if (!screen) {
        // The tray's place is unknown, or on no screen: the primary screen's corner.
        tray = QRect();
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, the window stays where it is.
    if (screen)
        move(PlaceFor(size(), screen->availableGeometry(), tray));
}

} // namespace Desktop
