/*
 * Paints a radio button whose text is a bold title line and, after the first newline, a wrapped
 * explanation, with a drawn circle indicator and an optional picture for each state. LayoutFor
 * computes every rectangle and the total height for a given width. sizeHint, minimumSizeHint,
 * heightForWidth and paintEvent all take their geometry from it, so measuring and painting agree.
 * The size policy enables height-for-width, so layouts ask for the height that the wrapped
 * explanation needs.
 */
#include "agent/editor/look/CustomRadioButton.h"

#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/LookColors.h"

#include <QPainter>

namespace Look {

namespace {

constexpr int kMargin = 4;
constexpr int kIndicatorSize = 16;
constexpr int kGapAfterIndicator = 8;
constexpr int kGapAfterPicture = 12;
constexpr int kTitleGap = 3;
// The explanation wraps at this width when the control is asked for its preferred size.
constexpr int kPreferredTextWidth = 320;

// Positions in the three-picture array given to the constructor.
enum PictureIndex { kUnchecked = 0, kChecked = 1, kDisabled = 2 };

} // namespace

CCustomRadioButton::CCustomRadioButton(const QString& text, const std::array<QPixmap, 3>& pictures, QWidget* parent)
    : QRadioButton(text, parent)
    , m_pictures(pictures)
    , m_titleFont(MakeFont(11, Weight::Bold))
    , m_textFont(MakeFont(9))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QString CCustomRadioButton::TitleLine() const
{
    // The text up to the first newline, or the whole text when it has none.
    return text().section(QLatin1Char('\n'), 0, 0);
}

QString CCustomRadioButton::ExplanationText() const
{
    const int cut = text().indexOf(QLatin1Char('\n'));
    // Everything after the first newline, including any later newlines; empty when there is no
    // newline.
    return cut < 0 ? QString() : text().mid(cut + 1);
}

const QPixmap& CCustomRadioButton::CurrentPicture() const
{
    if (!isEnabled())
        return m_pictures[kDisabled];
    return m_pictures[isChecked() ? kChecked : kUnchecked];
}

CCustomRadioButton::Layout CCustomRadioButton::LayoutFor(int width) const
{
    Layout layout;
    const QFontMetrics titleMetrics(m_titleFont);
    const QFontMetrics textMetrics(m_textFont);
    QSize picture;
    // The picture slot is as large as the largest of the three pictures, so a change of state
    // never moves the text; if all three are null, no slot is reserved.
    for (const QPixmap& pixmap : m_pictures)
        picture = picture.expandedTo(pixmap.deviceIndependentSize().toSize());

    int x = kMargin;
    const int titleHeight = titleMetrics.height();
    // The indicator is centred on the title line: with a title 18 pixels high, the 16-pixel circle
    // starts one pixel below the margin, at y 5.
    layout.indicator = QRect(x, kMargin + (titleHeight - kIndicatorSize) / 2, kIndicatorSize, kIndicatorSize);
    x += kIndicatorSize + kGapAfterIndicator;
    if (!picture.isEmpty()) {
        layout.picture = QRect(QPoint(x, kMargin), picture);
        x += picture.width() + kGapAfterPicture;
    }
    // The text width is at least 1, so a widget that is too narrow still gives a valid rectangle
    // to wrap in.
    const int textWidth = std::max(1, width - x - kMargin);
    const QString title = TitleLine();
    layout.title = QRect(x, kMargin, textWidth, titleHeight);
    const QString explanation = ExplanationText();
    int bottom = layout.title.bottom() + 1;
    if (!explanation.isEmpty()) {
        // The very tall rectangle lets boundingRect wrap without clipping and return the full
        // wrapped height for this width.
        const QRect wrapped = textMetrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, explanation);
        layout.explanation = QRect(x, bottom + kTitleGap, textWidth, wrapped.height());
        bottom = layout.explanation.bottom() + 1;
    }
    // The height is the lowest of text, picture and indicator plus the bottom margin; an unset
    // picture rectangle has bottom -1 and so adds 0.
    layout.height = std::max({ bottom, layout.picture.bottom() + 1, layout.indicator.bottom() + 1 }) + kMargin;
    return layout;
}

QSize CCustomRadioButton::sizeHint() const
{
    const QFontMetrics titleMetrics(m_titleFont);
    // The title's left edge does not depend on the width, so 1000 is arbitrary; without a picture
    // it is 4+16+8 = 28, and fixedPart is 32.
    const int fixedPart = LayoutFor(1000).title.left() + kMargin;
    int textWidth = titleMetrics.horizontalAdvance(TitleLine());
    // With an explanation, the text gets at least 320 pixels, so the explanation wraps into a few
    // lines instead of a narrow tall column.
    if (!ExplanationText().isEmpty())
        textWidth = std::max(textWidth, kPreferredTextWidth);
    const int width = fixedPart + textWidth;
    return QSize(width, LayoutFor(width).height);
}

QSize CCustomRadioButton::minimumSizeHint() const
{
    const QFontMetrics titleMetrics(m_titleFont);
    // The minimum width fits the title without eliding; at that width the explanation wraps as
    // narrow as it must.
    const int width = LayoutFor(1000).title.left() + kMargin + titleMetrics.horizontalAdvance(TitleLine());
    return QSize(width, LayoutFor(width).height);
}

int CCustomRadioButton::heightForWidth(int width) const
{
    return LayoutFor(width).height;
}

bool CCustomRadioButton::hitButton(const QPoint& pos) const
{
    // A click anywhere on the control counts, not just on the indicator.
    return rect().contains(pos);
}

void CCustomRadioButton::PaintIndicator(QPainter& painter, const QRect& box) const
{
    // Inset by 1.5 so that the 1.5-pixel antialiased ring stays inside the box.
    const QRectF circle = QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor ring = !isEnabled() ? QColor::fromRgb(kAccentDisabled)
        : isChecked()                ? QColor::fromRgb(kAccent)
                                     : QColor::fromRgb(kAccentMid);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(0xF3, 0xF5, 0xF9));
    painter.drawEllipse(circle);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ring);
        // The dot's radius is about a quarter of the circle's size: a 13-pixel circle gives a
        // radius of about 3.1.
        painter.drawEllipse(circle.center(), circle.width() / 4.2, circle.height() / 4.2);
    }
}

void CCustomRadioButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    const Layout layout = LayoutFor(width());
    PaintIndicator(p, layout.indicator);
    const QPixmap& picture = CurrentPicture();
    if (!picture.isNull())
        p.drawPixmap(layout.picture.topLeft(), picture);

    const QColor textColor = isEnabled() ? palette().color(QPalette::WindowText) : QColor::fromRgb(kTextDisabled);
    p.setPen(textColor);
    p.setFont(m_titleFont);
    const QFontMetrics titleMetrics(m_titleFont);
    p.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        titleMetrics.elidedText(TitleLine(), Qt::ElideRight, layout.title.width()));
    if (!layout.explanation.isEmpty()) {
        p.setFont(m_textFont);
        p.drawText(layout.explanation, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, ExplanationText());
    }

    if (hasFocus()) {
        // Antialiasing is turned off so the dotted frame falls on whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(QColor::fromRgb(kAccentMid), 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        const QRect text = layout.explanation.isEmpty() ? layout.title : layout.title.united(layout.explanation);
        // The frame surrounds the title and explanation, pushed out slightly, and is clipped to
        // the widget so it is never drawn outside it.
        p.drawRect(text.adjusted(-2, -1, 1, 0).intersected(rect().adjusted(0, 0, -1, -1)));
    }
}

} // namespace Look
