#include "agent/editor/look/CustomBitmapButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace Look {

CCustomBitmapButton::CCustomBitmapButton(
    const QPixmap& normal, const QPixmap& pressed, const QPixmap& hover, QWidget* parent)
    : QAbstractButton(parent)
    , m_normal(normal)
    , m_pressed(pressed)
    , m_hover(hover)
{
    // The first move over the button shows the hover picture, even when the button appeared
    // under a still mouse.
    setMouseTracking(true);
}

const QPixmap& CCustomBitmapButton::CurrentPicture() const
{
    if (isDown() && !m_pressed.isNull())
        return m_pressed;
    if (m_hovered && !m_hover.isNull())
        return m_hover;
    return m_normal;
}

QSize CCustomBitmapButton::sizeHint() const
{
    return m_normal.isNull() ? QSize(16, 16) : m_normal.deviceIndependentSize().toSize();
}

void CCustomBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& picture = CurrentPicture();
    if (!picture.isNull())
        p.drawPixmap(rect(), picture);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 0, Qt::DotLine));
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }
}

void CCustomBitmapButton::SetHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    if (!m_hover.isNull())
        update();
}

void CCustomBitmapButton::enterEvent(QEnterEvent* event)
{
    SetHovered(true);
    QAbstractButton::enterEvent(event);
}

void CCustomBitmapButton::mouseMoveEvent(QMouseEvent* event)
{
    SetHovered(rect().contains(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void CCustomBitmapButton::leaveEvent(QEvent* event)
{
    SetHovered(false);
    QAbstractButton::leaveEvent(event);
}

void CCustomBitmapButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click already pressed the button; releasing it must not
    // count as another click on top of the double-click.
    if (event->button() == Qt::LeftButton) {
        setDown(false);
        event->accept();
        emit doubleClicked();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

} // namespace Look
