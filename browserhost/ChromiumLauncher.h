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
// The browser is killed when the launching thread's process dies (parent-death signal).
bool LaunchChromium(const ChromiumOptions& options, ChromiumProcess* process, QString* error = nullptr);

} // namespace BrowserHost
