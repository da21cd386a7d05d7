/*
 * Builds the colour legend: a group box with one row per comparison colour, each a painted swatch
 * beside its explanation. CColorSquare paints a fixed-size swatch with a one-pixel border in the
 * window text colour. CColorsDlg walks kRows in order, fills each text's placeholders for the
 * given network, and puts the square and label side by side in a two-column grid. Each square gets
 * a control id and an accessible name built from its colour name and its text.
 */
#include "agent/editor/controls/PropertyControls.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/Placeholders.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Settings {

namespace {

// One legend row: the square's control id, its colour, the colour name used in the square's
// accessible name, and the text with placeholders still in it.
struct LegendRow {
    int squareId;
    COLORREF color;
    const char* colorName;
    const char* text;
};

// The order of the comparison colours: identical, site narrower, site wider, cannot say.
const LegendRow kRows[] = {
    { 1069, kColorSame, "Green", "- [ORGNAME] settings is identical to [PRODUCTNAME] settings" },
    { 1070, kColorSiteNarrower, "Red", "- [ORGNAME] settings is more restrictive than [PRODUCTNAME] settings" },
    { 1071, kColorSiteWider, "Blue", "- [ORGNAME] settings is less restrictive than [PRODUCTNAME] settings" },
    { 1072, kColorUnknown, "Black", "- Cannot say if [ORGNAME] settings is more or less restrictive" },
};

constexpr int kGroupBoxId = 1087;

} // namespace

CColorSquare::CColorSquare(const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    // Fixing the size at the hint keeps the grid from stretching the swatch.
    setFixedSize(sizeHint());
}

QSize CColorSquare::sizeHint() const
{
    return QSize(14, 14);
}

void CColorSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    // The border keeps the black square apart from black text and the others apart from white.
    painter.setPen(palette().color(QPalette::WindowText));
    // With a one-pixel pen, drawRect covers width + 1 pixels, so shrinking by one keeps the right
    // and bottom edges inside the 14 x 14 widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CColorsDlg::CColorsDlg(const QString& network, QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Colors"));
    auto* outer = new QVBoxLayout(this);
    // No margins, so the group box fills the widget.
    outer->setContentsMargins(0, 0, 0, 0);

    auto* group = new QGroupBox(QStringLiteral("Colors"), this);
    Look::SetControlId(group, kGroupBoxId, QStringLiteral("Colors"));
    outer->addWidget(group);

    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int row = 0;
    for (const LegendRow& legend : kRows) {
        const QString text = Look::LoadPlaceholderString(QString::fromLatin1(legend.text), network);
        auto* square = new CColorSquare(ColorFromRef(legend.color), group);
        Look::SetControlId(
            square, legend.squareId, QStringLiteral("%1: %2").arg(QLatin1String(legend.colorName), text.mid(2)));
        auto* label = new QLabel(text, group);
        label->setAccessibleName(text);
        grid->addWidget(square, row, 0, Qt::AlignVCenter);
        grid->addWidget(label, row, 1, Qt::AlignVCenter);
        ++row;
    }
    // Column 1 takes all spare width, so the square column stays as narrow as a swatch.
    grid->setColumnStretch(1, 1);
}

} // namespace Settings
