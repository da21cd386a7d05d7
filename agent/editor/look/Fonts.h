#pragma once

// Fonts of the agent's windows: a face, a size in points, a weight and the italic and
// underline flags. Qt keeps fonts by value, so no manager has to delete them; these helpers
// keep the one place that says how a font of the product is made.

#include <QFont>
#include <QString>

class QLabel;

namespace Look {

enum class Weight { Normal, Bold };

// size 0 keeps the application font's size. The face falls back to a sans-serif family
// where it is not installed (on Debian "Arial" is usually missing: "Liberation Sans", then
// "DejaVu Sans").
QFont MakeFont(int points, Weight weight = Weight::Normal, bool italic = false, bool underline = false,
    const QString& face = QStringLiteral("Arial"));
// The family MakeFont uses for a face (looked up once per face; GUI thread only, like fonts).
QString ResolveFontFamily(const QString& face);

// A wrapped label with a line break of its own (a header such as "...best suited for\n<name>")
// keeps its first line whole: its minimum width is that line's width in its font.
void KeepFirstLineWhole(QLabel* label);

} // namespace Look
