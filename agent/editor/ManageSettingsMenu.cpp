/*
 * Builds the "Manage Settings..." menu from a ManageMenuContent and maps its items back to command
 * ids. Every item goes through AddCommand, which stores the id in data(), and CommandOf and
 * FindCommand read it back from there. Placeholders are filled in once, after all items exist, so
 * the texts keep "[ORGNAME]" and "[PRODUCTNAME]" until the end.
 */
#include "agent/editor/ManageSettingsMenu.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/Placeholders.h"
#include "agent/policy/PresetLevels.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <algorithm>

namespace Settings {

namespace {

constexpr int kPictureSize = 16;

QString Tr(const char* text)
{
    return QCoreApplication::translate("Settings::ManageSettingsMenu", text);
}

QAction* AddCommand(QMenu* menu, int command, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QStringLiteral("c%1").arg(command));
    action->setData(command);
    return action;
}

void AddLevelMenu(QMenu* menu, const QString& network)
{
    const std::array<PolicyLevel, 4> levels = PolicyLevels(network);
    QMenu* levelMenu = menu->addMenu(Tr("Set privacy level"));
    levelMenu->setObjectName(QStringLiteral("levelMenu"));
    for (std::size_t slot = 0; slot < levels.size(); ++slot) {
        // A slot whose presetId is 0 gets no item, yet each remaining item keeps its slot's
        // command, so the command does not depend on the item's position in the sub-menu.
        if (levels[slot].presetId != 0)
            AddCommand(levelMenu, SheetCommand::kLevels[slot], levels[slot].text);
    }
}

void AddRestoreMenu(QMenu* menu, const QStringList& restorePoints)
{
    // Without restore points, both the separator and the sub-menu are left out.
    if (restorePoints.isEmpty())
        return;
    menu->addSeparator();
    QMenu* restoreMenu = menu->addMenu(Tr("Restore previous settings"));
    restoreMenu->setObjectName(QStringLiteral("restoreMenu"));
    // At most kMaxRestoreItems (33020 - 33010 + 1 = 11) points are listed, starting from the front
    // of the list; the point at index 3 becomes command 33013.
    const int count = std::min<int>(restorePoints.size(), SheetCommand::kMaxRestoreItems);
    for (int index = 0; index < count; ++index)
        AddCommand(restoreMenu, SheetCommand::kRestoreFirst + index, restorePoints.at(index));
}

} // namespace

int LevelSlotOfCommand(int command)
{
    const auto found = std::find(SheetCommand::kLevels.begin(), SheetCommand::kLevels.end(), command);
    // The position in kLevels is the slot: 32775 gives 2.
    return found == SheetCommand::kLevels.end() ? -1 : static_cast<int>(found - SheetCommand::kLevels.begin());
}

std::unique_ptr<QMenu> BuildManageSettingsMenu(const ManageMenuContent& content, QWidget* parent)
{
    auto menu = std::make_unique<QMenu>(parent);
    menu->setObjectName(QStringLiteral("m%1").arg(content.menuId));

    QAction* showCurrent
        = AddCommand(menu.get(), SheetCommand::kShowCurrent, Tr("Show current [PRODUCTNAME] settings"));
    showCurrent->setIcon(Look::ProductIcon());
    // Without known site values there is nothing to take over.
    if (!content.newPolicy) {
        QAction* useCurrent = AddCommand(
            menu.get(), SheetCommand::kUseCurrent, Tr("Use current [ORGNAME] settings as [PRODUCTNAME] settings"));
        useCurrent->setIcon(QIcon(Look::NetworkPicture(content.network, QSize(kPictureSize, kPictureSize))));
    }
    menu->addSeparator();
    AddLevelMenu(menu.get(), content.network);
    menu->addSeparator();
    AddCommand(menu.get(), SheetCommand::kImport, Tr("Import..."));
    AddCommand(menu.get(), SheetCommand::kExport, Tr("Export..."));
    AddRestoreMenu(menu.get(), content.restorePoints);

    Look::ReplaceMenuPlaceholders(menu.get(), content.network);
    return menu;
}

int CommandOf(const QAction* action)
{
    // Null, a sub-menu entry or a separator yields 0, which no command uses; a dismissed
    // QMenu::exec returns null and so also maps to 0.
    return action && !action->menu() && !action->isSeparator() ? action->data().toInt() : 0;
}

QAction* FindCommand(const QMenu* menu, int command)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (CommandOf(action) == command)
            return action;
        // Depth-first: a sub-menu's items are searched right after its entry, before the following
        // items.
        if (QAction* inner = FindCommand(action->menu(), command))
            return inner;
    }
    return nullptr;
}

} // namespace Settings
