/*
 * Draws a custom caption strip across the top of a CCustomDlg: a gradient bar with the window
 * icon, the elided window title, and right-aligned picture buttons for the system menu, an
 * optional minimize and close. A left-button drag moves the window, through the window system's
 * own move when that starts, else by keeping the press offset during mouse moves. The strip's
 * minimum width comes from the full title width, and the windowTitleChanged connection keeps that
 * hint current.
 */
#include "agent/editor/look/CaptionStrip.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomBitmapButton.h"
#include "agent/editor/look/CustomDlg.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/LookColors.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <algorithm>

namespace Look {

namespace {

constexpr QSize kButtonSize(30, 24);
// Centres the buttons vertically, (kHeight - 24) / 2 pixels from the top, rounded down.
constexpr int kButtonTop = (CCaptionStrip::kHeight - kButtonSize.height()) / 2;
constexpr int kButtonSpacing = 2;
constexpr int kRightMargin = 4;
constexpr int kIconLeft = 9;
constexpr int kIconSize = 18;
// The title starts 8 pixels after the icon: 9 + 18 + 8 = 35.
constexpr int kTitleLeft = kIconLeft + kIconSize + 8;

} // namespace

CCaptionStrip::CCaptionStrip(CCustomDlg* window, bool minimizeBox)
    : QWidget(window)
    , m_window(window)
{
    setObjectName(QStringLiteral("captionStrip"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(MakeFont(9, Weight::Bold));

    // The system button gets no hover picture, only normal and pressed.
    m_system = MakeButton(kCaptionSystemId, QStringLiteral("System menu"), CaptionGlyph::System, false);
    if (minimizeBox)
        m_minimize = MakeButton(kCaptionMinimizeId, QStringLiteral("Minimize"), CaptionGlyph::Minimize, true);
    m_close = MakeButton(kCaptionCloseId, QStringLiteral("Close"), CaptionGlyph::Close, true);
    // The title decides how narrow the window may get (see minimumSizeHint).
    connect(window, &QWidget::windowTitleChanged, this, [this] {
        // updateGeometry makes layouts ask minimumSizeHint again for the new title, and update
        // repaints it.
        updateGeometry();
        update();
    });
}

CCustomBitmapButton* CCaptionStrip::MakeButton(int id, const QString& name, CaptionGlyph glyph, bool hover)
{
    auto* button = new CCustomBitmapButton(CaptionButtonPicture(glyph, CaptionState::Normal, kButtonSize),
        CaptionButtonPicture(glyph, CaptionState::Pressed, kButtonSize),
        hover ? CaptionButtonPicture(glyph, CaptionState::Hover, kButtonSize) : QPixmap(), this);
    button->setFixedSize(kButtonSize);
    // The caption buttons are reached with the mouse or the window manager's keys; the tab
    // order belongs to the window's own controls.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(name);
    SetControlId(button, id, name);
    return button;
}

QSize CCaptionStrip::sizeHint() const
{
    // Counts three buttons even without minimize: 35 + 120 + 3 * (30 + 2) = 251, raised to the
    // minimum when the title needs more.
    const int usual = kTitleLeft + 120 + 3 * (kButtonSize.width() + kButtonSpacing);
    return QSize(std::max(usual, minimumSizeHint().width()), kHeight);
}

QSize CCaptionStrip::minimumSizeHint() const
{
    // The whole title stays readable: a window is never narrower than its caption.
    int buttons = kRightMargin;
    for (const CCustomBitmapButton* button : { m_close, m_minimize, m_system }) {
        if (button)
            buttons += kButtonSize.width() + kButtonSpacing;
    }
    const int title = fontMetrics().horizontalAdvance(m_window->windowTitle());
    // A 200-pixel title with three buttons gives 35 + 200 + 8 + 100 = 343.
    return QSize(kTitleLeft + title + 8 + buttons, kHeight);
}

int CCaptionStrip::ButtonsLeft() const
{
    // The system button is the leftmost after resizeEvent, so its x bounds the title.
    return m_system ? m_system->x() : width();
}

void CCaptionStrip::resizeEvent(QResizeEvent*)
{
    int x = width() - kRightMargin;
    // Places the buttons right to left as close, minimize, system. At width 400 they land at x
    // 366, 334 and 302.
    for (CCustomBitmapButton* button : { m_close, m_minimize, m_system }) {
        if (!button)
            continue;
        x -= kButtonSize.width();
        button->move(x, kButtonTop);
        x -= kButtonSpacing;
    }
}

void CCaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgb(kStripTop));
    gradient.setColorAt(1, QColor::fromRgb(kStripBottom));
    p.fillRect(rect(), gradient);
    // A faint light line along the top and a lighter edge along the bottom give the strip a
    // little depth against the white client area.
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(0, 0, width() - 1, 0);
    p.setPen(QColor::fromRgb(kStripEdge));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);

    const QRect iconBox(kIconLeft, (height() - kIconSize) / 2, kIconSize, kIconSize);
    // The icon is painted through its engine on every repaint.
    m_window->windowIcon().paint(&p, iconBox);

    // The title ends 8 pixels before the system button; the width is clamped at 0 so a very narrow
    // strip gets no negative box.
    const QRect titleBox(kTitleLeft, 0, std::max(0, ButtonsLeft() - 8 - kTitleLeft), height());
    p.setPen(QColor::fromRgb(kStripTitle));
    p.setFont(font());
    // The title is elided at the right only when the strip is narrower than its minimum hint.
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        fontMetrics().elidedText(m_window->windowTitle(), Qt::ElideRight, titleBox.width()));
}

void CCaptionStrip::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The press is accepted so it does not pass on to the window.
    event->accept();
    QWindow* handle = m_window->windowHandle();
    // When the window system takes over the move, the manual drag below is not needed.
    if (handle && handle->startSystemMove())
        return;
    m_dragging = true;
    // The offset is taken from the frame's top-left, so the grabbed point stays under the cursor.
    m_dragOffset = event->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
}

void CCaptionStrip::mouseMoveEvent(QMouseEvent* event)
{
    // Moves only while the left button is still held, so a lost release does not leave the window
    // following the mouse.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_window->move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void CCaptionStrip::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CCaptionStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click ends any manual drag. It minimizes only when the window has a minimize box;
    // otherwise it is accepted and does nothing.
    m_dragging = false;
    event->accept();
    if (event->button() == Qt::LeftButton && m_window->HasMinimizeBox())
        m_window->showMinimized();
}

} // namespace Look
