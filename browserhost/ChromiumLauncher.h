#pragma once

// Starts Chromium with the DevTools protocol on a pipe (--remote-debugging-pipe: it reads
// commands on its descriptor 3 and writes replies and events on 4). No TCP port is opened.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace BrowserHost {

struct ChromiumOptions {
    QString program; // empty: ChromiumProgram()
    QString profileFolder;
    bool headless = true;
    QStringList extraArgs;
};

struct ChromiumProcess {
    pid_t pid = -1;
    int commandFd = -1; // we write commands here (Chromium's 3)
    int replyFd = -1; // we read replies and events here (Chromium's 4)
};

// $LUMIVEIL_CHROMIUM, else /usr/bin/chromium.
QString ChromiumProgram();
// The command line (without the program) for these options. --no-sandbox only when running as
// root, where Chromium's sandbox cannot start.
QStringList ChromiumArguments(const ChromiumOptions& options, bool runningAsRoot);
// Turns Chromium's own password manager and form filling off in the profile's preferences
// (Default/Preferences), keeping every other preference it holds: the browser only ever sees
// the passwords the agent types, and must keep none of them, nor offer them again. The names
// are the ones Chromium 156 reads: credentials_enable_service (offer to save passwords),
// credentials_enable_autosignin, profile.password_manager_leak_detection (which would send
// password hashes out), autofill.profile_enabled (addresses), autofill.credit_card_enabled.
// There is no command-line switch for these.
bool WriteProfilePreferences(const QString& profileFolder, QString* error = nullptr);

// Writes the profile's preferences (above), then starts the browser; false when either fails.
// The browser is killed when the launching thread's process dies (parent-death signal).
bool LaunchChromium(const ChromiumOptions& options, ChromiumProcess* process, QString* error = nullptr);

} // namespace BrowserHost
