/*
 * Makes a label act as a link. It paints its own background (an explicit colour, else an
 * ancestor's property, else the palette) beneath the label text and adds a dotted focus frame. A
 * press followed by a release over the link, or Space/Return/Enter, emits clicked(), and the text
 * is underlined while the mouse is over it.
 */
#include "agent/editor/look/CustomLink.h"

#include "agent/editor/look/LookColors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Look {

CCustomLink::CCustomLink(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Plain text keeps the label from reading markup in the link's text as rich text.
    setTextFormat(Qt::PlainText);
    SetLinkColor(FromColorRef(kLinkColorRef));
}

void CCustomLink::SetLinkColor(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, color);
    setPalette(palette);
}

QColor CCustomLink::LinkColor() const
{
    return palette().color(QPalette::WindowText);
}

void CCustomLink::SetBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

QColor CCustomLink::BackgroundColor() const
{
    if (m_background.isValid())
        return m_background;
    // The nearest ancestor that has the property wins; a CCustomDlg sets white, so links inside
    // one paint white.
    for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QVariant color = ancestor->property(kControlBackgroundProperty);
        if (color.isValid())
            return color.value<QColor>();
    }
    return palette().color(QPalette::Button);
}

void CCustomLink::paintEvent(QPaintEvent* event)
{
    {
        QPainter p(this);
        p.fillRect(rect(), BackgroundColor());
    }
    QLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter p(this);
        p.setPen(QPen(LinkColor(), 0, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void CCustomLink::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the click, and a press with any other button disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// A click is a press and a release over the link, as for a button: pressing elsewhere and
// releasing here does not count.
void CCustomLink::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void CCustomLink::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        emit clicked();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void CCustomLink::enterEvent(QEnterEvent* event)
{
    SetUnderlined(true);
    QLabel::enterEvent(event);
}

void CCustomLink::leaveEvent(QEvent* event)
{
    SetUnderlined(false);
    QLabel::leaveEvent(event);
}

// Underlining under the mouse must not pin the font: a link that inherited its window's font
// inherits it again when the mouse leaves.
void CCustomLink::SetUnderlined(bool underlined)
{
    if (m_underlined == underlined)
        return;
    m_underlined = underlined;
    if (underlined) {
        // Records whether the font was set explicitly before hovering, since the setFont call
        // below marks it as set.
        m_hadOwnFont = testAttribute(Qt::WA_SetFont);
        m_fontBeforeHover = font();
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    } else {
        // A default QFont sets no font attributes explicitly, so the font inherited from the
        // parent takes effect again.
        setFont(m_hadOwnFont ? m_fontBeforeHover : QFont());
    }
}

} // namespace Look
