/*
 * A check box bound to a yes/no property that paints itself: a style-drawn glyph at a fixed spot,
 * then the text to its right in the comparison colour. The constructor refuses properties that are
 * not CPropertyT<int>, leaving the box disabled, then sets the checked state through
 * RefreshFromSettings. Clicks write 1 or 0 into the property. The size hints use the same glyph
 * and text offsets as paintEvent, and with word wrap the height is worked out for a given width.
 */
#include "agent/editor/controls/PropertyControls.h"

#include "agent/editor/controls/PropertyValues.h"
#include "agent/policy/Settings.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtDebug>

namespace Settings {

namespace {

// The glyph's square and where the text starts, in pixels.
constexpr int kGlyphSize = 13;
constexpr int kGlyphTop = 1;
// The text starts 3 pixels right of the 13-pixel glyph.
constexpr int kTextLeft = 16;

// A yes/no property is one whose typed value is int, checked by dynamic_cast.
bool IsYesNo(const IProperty* property)
{
    return dynamic_cast<const CPropertyT<int>*>(property) != nullptr;
}

} // namespace

CSettingsCheckBox::CSettingsCheckBox(
    const QString& text, IProperty* property, const CSettings& settings, QWidget* parent)
    : QCheckBox(text, parent)
    , m_property(property)
    , m_settings(settings)
{
    setAccessibleName(text);
    // A null property also ends up disabled below.
    if (m_property && !IsYesNo(m_property)) {
        qWarning("Check box \"%s\": property %s is not a yes/no setting; the box stays disabled.", qPrintable(text),
            qPrintable(m_property->m_name));
        m_property = nullptr;
    }
    if (!m_property)
        setEnabled(false);
    // clicked is emitted only for the user's clicks (and click()), never by setChecked, so a
    // refresh cannot write the property.
    connect(this, &QCheckBox::clicked, this, &CSettingsCheckBox::OnClicked);
    // The initial state comes through setChecked, not clicked, so building the box never writes
    // the property.
    RefreshFromSettings();
}

void CSettingsCheckBox::RefreshFromSettings()
{
    m_siteKnown = SiteValuesKnown(m_settings);
    // Any nonzero value counts as checked; no property shows unchecked.
    setChecked(m_property && m_property->GetValue() != 0);
    update();
}

void CSettingsCheckBox::OnClicked(bool checked)
{
    if (!m_property)
        return;
    // Writes exactly 1, not any earlier nonzero value.
    m_property->SetValue(checked ? 1 : 0);
    update();
}

QColor CSettingsCheckBox::TextColor() const
{
    if (!m_property || !m_siteKnown)
        return Qt::black;
    // Colours by the current wanted value against the site value.
    return ColorFromRef(CompareWithSite(*m_property, m_property->GetValue()));
}

void CSettingsCheckBox::SetWordWrap(bool wrap)
{
    if (m_wordWrap == wrap)
        return;
    m_wordWrap = wrap;
    // updateGeometry makes the layout ask heightForWidth and the hints again.
    updateGeometry();
    update();
}

QRect CSettingsCheckBox::TextRect() const
{
    return rect().adjusted(kTextLeft, 0, 0, 0);
}

QSize CSettingsCheckBox::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The glyph needs 1 + 13 + 1 = 15 pixels; a font 16 pixels high gives 18.
    const int height = qMax(kGlyphTop + kGlyphSize + 1, metrics.height() + 2);
    // Without text, only the 13-pixel glyph plus one pixel: 14 wide.
    if (text().isEmpty())
        return QSize(kGlyphSize + 1, height);
    // The control ends one pixel after its text.
    return QSize(kTextLeft + metrics.horizontalAdvance(text()) + 1, height);
}

QSize CSettingsCheckBox::minimumSizeHint() const
{
    if (!m_wordWrap)
        return sizeHint();
    // Wrapped boxes may shrink to about eight average characters; at 6 pixels each, 16 + 48 = 64.
    return QSize(kTextLeft + fontMetrics().averageCharWidth() * 8, sizeHint().height());
}

int CSettingsCheckBox::heightForWidth(int width) const
{
    if (!m_wordWrap)
        return sizeHint().height();
    // At least 1, so a width below kTextLeft never gives a zero or negative wrap width.
    const int textWidth = qMax(1, width - kTextLeft);
    // The tall rectangle leaves height unbounded, so the bounds give the full wrapped height.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text());
    // Three lines of 16 pixels give 48 + 2 = 50.
    return qMax(sizeHint().height(), bounds.height() + 2);
}

bool CSettingsCheckBox::hitButton(const QPoint& pos) const
{
    // Widens the hit area from the glyph and label to the whole control.
    return rect().contains(pos);
}

void CSettingsCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    // The glyph stays at the top left whatever the control's height, aligned with the first text
    // line.
    option.rect = QRect(0, kGlyphTop, kGlyphSize, kGlyphSize);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);

    const QRect textRect = TextRect();
    const int flags
        = Qt::AlignLeft | Qt::AlignTop | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::TextShowMnemonic;
    // Disabled boxes draw their text greyed, as every disabled control does.
    painter.setPen(isEnabled() ? TextColor() : palette().color(QPalette::Disabled, QPalette::WindowText));
    QRect drawn;
    // drawn receives the bounds the text actually took, for the focus rectangle.
    painter.drawText(textRect, flags, text(), &drawn);

    if (hasFocus() && !text().isEmpty()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus rectangle hugs the drawn text, one pixel wider on each side.
        focus.rect = drawn.adjusted(-1, 0, 1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

} // namespace Settings
