/*
 * Builds the product's fonts from a face, a size and flags, finding an installed family for the
 * face and caching the result, and sets a label's minimum width from its first text line. MakeFont
 * calls ResolveFontFamily for the family; KeepFirstLineWhole stands on its own.
 */
#include "agent/editor/look/Fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QLabel>

namespace Look {

QString ResolveFontFamily(const QString& face)
{
    // Each face is resolved once, fallbacks included, so a family installed after the first lookup
    // is not picked up.
    static QHash<QString, QString> resolved;
    const auto known = resolved.constFind(face);
    if (known != resolved.constEnd())
        return *known;
    QString family;
    // The requested face comes first, then the fallbacks in order; the first installed one wins.
    const QStringList candidates = { face, QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans") };
    for (const QString& candidate : candidates) {
        if (QFontDatabase::hasFamily(candidate)) {
            family = candidate;
            break;
        }
    }
    if (family.isEmpty()) {
        QFont generic;
        generic.setStyleHint(QFont::SansSerif);
        family = generic.defaultFamily();
    }
    resolved.insert(face, family);
    return family;
}

QFont MakeFont(int points, Weight weight, bool italic, bool underline, const QString& face)
{
    // Starting from the system's general font keeps its other attributes; any points value of zero
    // or below keeps its size too.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setFamily(ResolveFontFamily(face));
    font.setStyleHint(QFont::SansSerif);
    if (points > 0)
        font.setPointSize(points);
    font.setWeight(weight == Weight::Bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void KeepFirstLineWhole(QLabel* label)
{
    if (!label)
        return;
    const QString firstLine = label->text().section(QLatin1Char('\n'), 0, 0);
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
    // Example: an advance of 150, contents margins of 3 and 3 and a margin of 2 give 150 + 6 + 4 +
    // 2 = 162.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(firstLine) + margins + 2);
}

} // namespace Look
