#pragma once

// The notification-area menu as the agent shows it: which commands appear, in which order,
// with which text, and whether each can be chosen. Built fresh each time it opens, because
// the answers change with every run.

#include "agent/app/Commands.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

class QMenu;

namespace Desktop {

struct TrayCommand {
    unsigned id = App::kCmdNone;
    QString text;
    bool enabled = false;
};

// Every command the menu can hold, in the order of the menu resource.
inline constexpr std::array<unsigned, 6> kTrayMenuOrder = { App::kCmdLoginAs, App::kCmdSettings, App::kCmdNotifications,
    App::kCmdStopTasks, App::kCmdScanNow, App::kCmdExit };

// The menu's commands in menu order ("Login As...", "Settings...", "Notifications...", "Stop
// Running Tasks", "Scan Now (Debug Mode)", "Exit (Debug Mode)"): a command that is not
// visible is left out, one that is not enabled (a modal window is open) is disabled, "Exit"
// appears only in debug mode. "[PRODUCTNAME]" and "[ORGNAME]" (network) are filled in.
QList<TrayCommand> TrayMenuCommands(const App::CommandState& state, const QString& network);

// Adds the commands to menu as actions named "c<id>"; choosing one calls onCommand(id).
void FillTrayMenu(QMenu* menu, const QList<TrayCommand>& commands, const std::function<void(unsigned)>& onCommand);

} // namespace Desktop
