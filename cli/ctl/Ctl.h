#pragma once

// lumiveilctl: the agent from a shell, for people and scripts. The commands run in this
// process over the agent's own objects; review, update and scan go through the run controller
// as queued jobs, exactly as scheduled runs do.
//
//   lumiveilctl register | unregister
//   lumiveilctl accounts
//   lumiveilctl add NETWORK EMAIL [--preset LEVEL]        (password on standard input)
//   lumiveilctl review|update NETWORK ID [--only NAME,...]
//   lumiveilctl scan
//   lumiveilctl policy NETWORK ID [--show | --preset LEVEL | --import FILE | --export FILE]
//   lumiveilctl presets NETWORK [LEVEL [--export FILE]]
//   lumiveilctl reports [--unread]

#include <QStringList>
#include <QTextStream>

namespace Ctl {

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitRunFailed = 1; // a review, update or scan ended with a failure
inline constexpr int kExitError = 2; // bad arguments or a command that could not be done

// Runs one command line (without the program name). Needs a QCoreApplication for runs.
int RunCtl(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace Ctl
