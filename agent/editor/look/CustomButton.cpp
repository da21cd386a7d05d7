#include "agent/editor/look/CustomButton.h"

#include "agent/editor/look/Fonts.h"

#include <QPainter>

namespace Look {

namespace {

// The scheme colour indexes of the edge lines. A row is drawn three times, full width and then
// inset by one and by two pixels, so its ends take the first two colours: that rounds the
// corners.
constexpr int kTopRow[3] = { 0, 1, 2 };
constexpr int kSecondRow[3] = { 3, 4, 5 };
constexpr int kAboveBottomRow[3] = { 9, 10, 11 };
constexpr int kBottomRow[3] = { 12, 13, 14 };
constexpr int kOuterColumn = 6;
constexpr int kInnerColumn = 7;
constexpr int kFace = 8;

void DrawRow(QPainter& p, const std::array<COLORREF, 15>& colors, const int (&indexes)[3], int y, int width)
{
    for (int inset = 0; inset < 3; ++inset) {
        p.setPen(FromColorRef(colors[indexes[inset]]));
        p.drawLine(inset, y, width - 1 - inset, y);
    }
}

} // namespace

CCustomButton::CCustomButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(MakeFont(11, Weight::Bold));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

const std::array<COLORREF, 15>& CCustomButton::SchemeColors(Scheme scheme)
{
    static const std::array<COLORREF, 15> normal = { 0xBA9B8D, 0x844E35, 0x7D4429, 0x844E35, 0xBE9785, 0xC19B8A,
        0x814B32, 0xA7765D, 0xAA7960, 0xA58678, 0x7C472D, 0x7D4429, 0xEFEFEF, 0xD0D0D0, 0xC0C0C0 };
    static const std::array<COLORREF, 15> pressed = { 0xBA9B8D, 0x844E35, 0x7D4429, 0x844E35, 0x85563E, 0x865841,
        0x844E35, 0x985D41, 0xA36A4F, 0xBA9B8D, 0x844E35, 0x7D4429, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF };
    static const std::array<COLORREF, 15> disabled = { 0xEAE1DD, 0xDACAC2, 0xD8C8BE, 0xDACAC2, 0xECE0DA, 0xEDE1DC,
        0xD9C9C1, 0xE5D6CE, 0xE6D7CF, 0xE4DBD7, 0xD8C8BE, 0xD8C8BE, 0xFAFAFA, 0xF1F1F1, 0xECECEC };
    switch (scheme) {
    case Scheme::Pressed:
        return pressed;
    case Scheme::Disabled:
        return disabled;
    case Scheme::Normal:
        break;
    }
    return normal;
}

CCustomButton::Scheme CCustomButton::CurrentScheme() const
{
    if (!isEnabled())
        return Scheme::Disabled;
    return isDown() || isChecked() ? Scheme::Pressed : Scheme::Normal;
}

QSize CCustomButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine | Qt::TextHideMnemonic, this->text());
    return QSize(std::max(88, text.width() + 32), std::max(28, text.height() + 12));
}

QSize CCustomButton::minimumSizeHint() const
{
    return sizeHint();
}

// Qt's backing store already paints off-screen, so the face is drawn straight onto the widget.
// Lines are drawn without antialiasing: each is one exact pixel of the scheme.
void CCustomButton::paintEvent(QPaintEvent*)
{
    const auto& colors = SchemeColors(CurrentScheme());
    const int w = width();
    const int h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rect(), FromColorRef(colors[kFace]));

    p.setPen(FromColorRef(colors[kOuterColumn]));
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.setPen(FromColorRef(colors[kInnerColumn]));
    p.drawLine(1, 0, 1, h - 1);
    p.drawLine(w - 2, 0, w - 2, h - 1);

    DrawRow(p, colors, kTopRow, 0, w);
    DrawRow(p, colors, kSecondRow, 1, w);
    DrawRow(p, colors, kAboveBottomRow, h - 2, w);
    DrawRow(p, colors, kBottomRow, h - 1, w);

    p.setFont(font());
    p.setPen(Qt::white);
    p.drawText(QRect(2, 2, w - 4, h - 4), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, text());

    if (hasFocus() && !isDown()) {
        QPen dotted(Qt::white, 0, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // Inclusive edges: two pixels in, three at the bottom.
        p.drawRect(QRect(2, 2, w - 5, h - 6));
    }
}

} // namespace Look
