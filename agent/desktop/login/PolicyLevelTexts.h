#pragma once

// The texts of the policy dialog that are not controls of their own: the form of each network,
// the one-line explanation under each level's name, and the help page of its help link.

#include <QString>

namespace Desktop {

// The policy dialog's form (dialog template) for a network; 0 for an unknown one.
int PolicyDialogForm(const QString& network);

// One line that tells what a preset level does; empty for an unknown preset id.
QString LevelExplanation(int presetId);
// The text of a level button: the level's name, a line break and its explanation.
QString LevelButtonText(const QString& levelName, int presetId);

// The help site's page on choosing a level (a path under the help site's base address).
QString ChoosingLevelHelpPage();

} // namespace Desktop
