#pragma once

// What the desktop program's end-to-end test and its benchmark both do before the program
// starts, the way a person sets the product up against the sandbox (as scripts/main-job does):
// the built command-line programs run to their end, the agent pointed at the sandbox's site
// and registered, and a local time zone where no scheduled scan is due.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace SandboxTest {
class SandboxProcess;
}

namespace DesktopTest {

// Runs one of the built programs to its end, input on its standard input; its exit code (-1
// when it did not start or did not end normally), with both outputs in *out.
int RunBuiltProgram(
    const QString& program, const QStringList& args, const QByteArray& input, QString* out, int timeoutMs);

// The sandbox's Facebook address in the machine's Sites key (lumiveil-reg), then the agent
// and the browser host registered (lumiveilctl register). False, with the failed program's
// output in *error.
bool RegisterAgentForSandbox(const SandboxTest::SandboxProcess& sandbox, QString* error);

// A time zone (POSIX TZ) where it is about noon now. Stored accounts are scanned at 03:00 by
// default, in the three hours after it: a program started then would begin with a scheduled
// run of the account the test is about to use.
QString NoonTimeZone();

} // namespace DesktopTest
