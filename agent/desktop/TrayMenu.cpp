/*
 * Turns the command state into the tray menu's entries, then into QActions. TrayMenuCommands walks
 * kTrayMenuOrder and decides, for each id, whether it appears and whether it can be chosen.
 * FillTrayMenu adds one action per entry; each action reports its id through onCommand.
 */
#include "agent/desktop/TrayMenu.h"

#include "agent/editor/look/Placeholders.h"

#include <QAction>
#include <QMenu>

namespace Desktop {

QList<TrayCommand> TrayMenuCommands(const App::CommandState& state, const QString& network)
{
    QList<TrayCommand> commands;
    for (unsigned id : kTrayMenuOrder) {
        TrayCommand command;
        command.id = id;
        command.text = Look::LoadPlaceholderString(App::CommandText(id), network);
        // Exit skips the visibility and enabled checks. It appears only in debug mode and is then
        // enabled even when the other commands are not.
        if (id == App::kCmdExit) {
            if (!state.debugMode)
                continue;
            command.enabled = true;
        } else {
            if (!App::IsCommandVisible(id, state))
                continue;
            command.enabled = App::IsCommandEnabled(id, state);
        }
        commands.append(command);
    }
    return commands;
}

void FillTrayMenu(QMenu* menu, const QList<TrayCommand>& commands, const std::function<void(unsigned)>& onCommand)
{
    for (const TrayCommand& command : commands) {
        QAction* action = menu->addAction(command.text);
        action->setObjectName(QStringLiteral("c%1").arg(command.id));
        action->setEnabled(command.enabled);
        const unsigned id = command.id;
        // The lambda holds its own copies of onCommand and id, so it does not depend on the
        // commands list. An empty onCommand makes the action do nothing.
        QObject::connect(action, &QAction::triggered, menu, [onCommand, id] {
            if (onCommand)
                onCommand(id);
        });
    }
}

} // namespace Desktop
