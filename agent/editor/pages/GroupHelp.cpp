/*
 * Draws a group box with a round "?" marker just right of its title. Mouse tracking lets move
 * events arrive with no button held, so the cursor becomes a hand over the marker. A left-button
 * release on the marker emits helpClicked and is not passed to QGroupBox. The marker's position is
 * recomputed from the style on every call, so it follows changes to the title and font.
 */
#include "agent/editor/pages/GroupHelp.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace Settings {

CGroupHelp::CGroupHelp(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
    setMouseTracking(true);
}

QRect CGroupHelp::MarkerRect() const
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    // The marker is a square. For example, a label 16 px high with a font 18 px high gives side
    // 18, placed 4 px right of the label and top = label.top() − 1, so it is centred on the label.
    const int side = qMax(label.height(), fontMetrics().height());
    return QRect(label.right() + 4, label.top() + (label.height() - side) / 2, side, side);
}

void CGroupHelp::paintEvent(QPaintEvent* event)
{
    QGroupBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle is inset 1 px so the 1.2 px pen stays inside the square that is cleared below.
    const QRect marker = MarkerRect().adjusted(1, 1, -1, -1);
    // Clear the frame line under the marker so it reads as part of the title.
    painter.fillRect(MarkerRect(), palette().window());
    painter.setPen(QPen(palette().color(QPalette::Link), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(marker);
    QFont font = this->font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(marker, Qt::AlignCenter, QStringLiteral("?"));
}

void CGroupHelp::mouseMoveEvent(QMouseEvent* event)
{
    // event->position() is in this widget's coordinates, the same space MarkerRect uses.
    if (MarkerRect().contains(event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QGroupBox::mouseMoveEvent(event);
}

void CGroupHelp::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && MarkerRect().contains(event->position().toPoint())) {
        emit helpClicked();
        // Returning here keeps the base class from treating the release as its own click.
        return;
    }
    QGroupBox::mouseReleaseEvent(event);
}

} // namespace Settings
