#pragma once

// The "Manage Settings..." menu of the settings editor and the command ids of the sheet.
// Each item is a QAction whose objectName is "c<command id>" and whose data() holds the id.

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QMenu;
class QWidget;

namespace Settings {

namespace SheetCommand {
inline constexpr int kShowCurrent = 32800; // back to the stored policy
inline constexpr int kShowCurrentButton = 1067; // the same, from a push button
inline constexpr int kUseCurrent = 32801; // take the site's values
// "Set privacy level": one command per level slot (controls 1063, 1062, 1065, 1066).
inline constexpr std::array<int, 4> kLevels = { 32772, 32774, 32775, 32777 };
inline constexpr int kImport = 32792;
inline constexpr int kExport = 32793;
// "Restore previous settings": the restore point at index (id - kRestoreFirst).
inline constexpr int kRestoreFirst = 33010;
inline constexpr int kRestoreLast = 33020;
inline constexpr int kMaxRestoreItems = kRestoreLast - kRestoreFirst + 1;
} // namespace SheetCommand

// The level slot of a "Set privacy level" command; -1 for another id.
int LevelSlotOfCommand(int command);

struct ManageMenuContent {
    QString network; // fills "[ORGNAME]" and picks the levels and the network's picture
    int menuId = 0; // the network's menu (kept as the menu's object name "m<id>")
    bool newPolicy = false; // the site values are unknown: no "Use current ..." item
    QStringList restorePoints; // the account's restore points, ascending
};

// The menu, texts with their placeholders filled in.
std::unique_ptr<QMenu> BuildManageSettingsMenu(const ManageMenuContent& content, QWidget* parent);
// The command id of a menu item; 0 for an item without one (a sub-menu, a separator).
int CommandOf(const QAction* action);
// The item of a command in menu or its sub-menus; null when there is none.
QAction* FindCommand(const QMenu* menu, int command);

} // namespace Settings
