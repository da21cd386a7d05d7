#pragma once

// The product's look as one style sheet, applied to each of the agent's top-level windows:
// white client areas, thin blue-grey borders and the dark blue accent of the push buttons.
// It leaves text colours alone, because the settings editor colours its controls' texts by how
// the wanted values compare with the site's.

#include <QString>

class QWidget;

namespace Look {

QString StyleSheet();
void ApplyLook(QWidget* window);

} // namespace Look
