#pragma once

// The host's command numbers and the notification-area menu's command ids, with the rules
// that say whether a command is visible and enabled.

#include <QString>

namespace App {

enum CommandId : unsigned {
    kCmdNone = 0,
    kCmdLoginAs = 33001, // "Login As..."
    kCmdNotifications = 33002, // "Notifications..."
    kCmdSettings = 33003, // "Settings..."
    kCmdScanNow = 33004, // "Scan Now (Debug Mode)"
    kCmdStopTasks = 33005, // "Stop Running Tasks"
    kCmdExit = 32780, // "Exit (Debug Mode)", menu only
    kCmdAbout = 16, // the main window's system menu
};

// lCommand 1..5 -> 33001..33005; anything else -> kCmdNone.
unsigned CommandIdFor(long command);
// The menu text of a command id; empty for an unknown one.
QString CommandText(unsigned commandId);

struct CommandState {
    bool engineIdle = true;
    bool unattendedJob = false;
    bool debugMode = false;
    bool modalWindowOpen = false;

    // The engine is idle and the run controller is not on an unattended job.
    bool Ready() const { return engineIdle && !unattendedJob; }
};

bool IsCommandVisible(unsigned commandId, const CommandState& state);
bool IsCommandEnabled(unsigned commandId, const CommandState& state);

} // namespace App
