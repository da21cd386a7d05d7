/*
 * Maps the host's command numbers 1 to 5 to menu command ids through one table, gives each id its
 * menu text, and decides from a CommandState whether a command is shown and whether it is enabled.
 */
#include "agent/app/Commands.h"

#include <array>

namespace App {

namespace {

struct CommandEntry {
    long command;
    unsigned id;
    const char* text;
};

// A command value of 0 marks an entry that exists only in the menu.
constexpr std::array<CommandEntry, 6> kCommands { {
    { 1, kCmdLoginAs, "Login As..." }, { 2, kCmdNotifications, "Notifications..." }, { 3, kCmdSettings, "Settings..." },
    { 4, kCmdScanNow, "Scan Now (Debug Mode)" }, { 5, kCmdStopTasks, "Stop Running Tasks" },
    { 0, kCmdExit, "Exit (Debug Mode)" }, // menu only: no host command reaches it
} };

} // namespace

unsigned CommandIdFor(long command)
{
    for (const CommandEntry& entry : kCommands) {
        // Entries with command 0 are skipped, so CommandIdFor(0) gives kCmdNone and never
        // kCmdExit; CommandIdFor(3) gives kCmdSettings.
        if (entry.command != 0 && entry.command == command)
            return entry.id;
    }
    return kCmdNone;
}

QString CommandText(unsigned commandId)
{
    for (const CommandEntry& entry : kCommands) {
        if (entry.id == commandId)
            return QString::fromLatin1(entry.text);
    }
    return QString();
}

bool IsCommandVisible(unsigned commandId, const CommandState& state)
{
    switch (commandId) {
    case kCmdNotifications:
    case kCmdSettings:
        return state.Ready();
    case kCmdScanNow:
        return state.Ready() && state.debugMode;
    case kCmdStopTasks:
        // This is the opposite of Ready, so the stop command never shows alongside Notifications,
        // Settings or Scan Now.
        return !state.Ready();
    default:
        // "Login As..." stays reachable through Execute but is never shown.
        return false;
    }
}

bool IsCommandEnabled(unsigned commandId, const CommandState& state)
{
    // The range check works because 33001 to 33005 are contiguous; kCmdExit and kCmdAbout fall
    // below it and are never enabled, and any open modal window disables all of them.
    return commandId >= kCmdLoginAs && commandId <= kCmdStopTasks && !state.modalWindowOpen;
}

} // namespace App
