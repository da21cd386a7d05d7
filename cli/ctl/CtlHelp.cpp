// The usage text. The networks, their levels and their settings actions come from the tables
// the commands check against, so the text cannot promise a name that a command refuses.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"

#include "agent/app/AgentActions.h"
#include "agent/app/PolicyLevels.h"

#include "agent/accounts/Networks.h"

namespace Ctl {

namespace {

// Width limit for wrapped list lines: PrintList breaks before an item that would make a line
// longer than this, though an item that is longer on its own still goes onto a line unbroken.
constexpr qsizetype kLineWidth = 92;

// Pairs an exit code with the text printed for it under "Exit codes".
struct ExitCodeText {
    int code;
    const char* meaning;
};

// Printed in this order; the codes are the same constants the commands return, so the numbers
// shown match what a run exits with.
const ExitCodeText kExitCodes[] = {
    { kExitOk, "done (a review that finds violations is done too)" },
    { kExitRunFailed, "a review, update or scan ran and at least one of its jobs failed" },
    { kExitError, "bad arguments, an unknown network, level or account, or a command that could not be done" },
    { kExitLocked, "refused: the administrator password was not given or was wrong, or its record cannot be read" },
};

// Ends in a newline, and PrintUsage appends the per-network section straight after it.
const char* const kCommands = R"(usage: lumiveilctl COMMAND [ARGUMENTS]
       lumiveilctl --help | -h       (anywhere on the command line)

Commands:
  register
  unregister
      Register the agent and the browser host from the programs' folder, or remove them.
  accounts
      List the stored accounts with their schedules.
  add NETWORK EMAIL [--preset LEVEL]
      Log into the site and store the account with the level's policy (default: the
      network's second level). The password is read from standard input; typed on a
      terminal it is not echoed. Nothing is applied to the site yet: the command to apply
      the policy is printed. The ID that the other commands take is the one the site gives
      the account at the login (a number on every network); add prints it and accounts
      lists it.
  review NETWORK ID [--only NAME,...]
      Read the account's settings on the site and report where they differ from its
      policy. Changes nothing.
  update NETWORK ID [--only NAME,...]
      Apply the account's policy to the site both ways: settings wider than the policy are
      narrowed and settings narrower than the policy are widened.
  scan
      Run every stored account as the scheduler does, as unattended jobs: accounts in
      automatic mode are updated, the others reviewed. A scan only narrows settings that are
      wider than the policy; it never widens one. Use update for that.
  policy NETWORK ID [--show | --preset LEVEL | --import FILE | --export FILE]
      Show, set from a level, import or export the account's stored policy. A new policy
      reaches the site with the next update.
  presets NETWORK [LEVEL [--export FILE]]
      List a network's levels, or print or export one level as a policy file.
  reports [--unread]
      List the report files, newest first.
  proxy HOST:PORT USER [--ntlm]
      Store the credentials of the proxy at HOST:PORT for the agent's calls to the
      Lumiveil service, once the proxy has accepted them (Basic, or NTLM with --ntlm). The
      password is read from standard input; typed on a terminal it is not echoed.
  remind-password
      Ask the Lumiveil service to e-mail the administrator password to the administrator's
      address, and print its answer.
  admin [status | set | clear | email ADDRESS]
      Show whether an administrator password locks the agent (status, the default); set or
      change it (set: the current password when one is set, then the new one twice); remove
      it (clear); or set the administrator's e-mail address ("" removes it). Passwords are
      read from standard input, one line each; typed on a terminal they are not echoed. A
      record that cannot be read is defined again by set.

After a run whose scan produced notification e-mails, and after a policy change, the command
waits for the Lumiveil service to take them (up to 60 s, or LUMIVEIL_CTL_SERVICE_WAIT
seconds) and says when it could not.

add, update, scan, policy --preset and policy --import change a policy or a site: while an
administrator password is set they ask for it first, on the terminal (up to three tries) or
as the first line of standard input (before add's account password), and are refused when
none or a wrong one is given, or when the password's record cannot be read.
)";

// "  label: a, b, c" wrapped under the first item.
void PrintList(QTextStream& out, const QString& label, const QStringList& items)
{
    // For "levels" the lead is "    levels: " (12 characters); continuation lines are indented by
    // this same width so items line up under the first.
    const QString lead = QStringLiteral("    %1: ").arg(label);
    // An empty table still gets its label, with "none in this build" in place of items.
    if (items.isEmpty()) {
        out << lead << "none in this build\n";
        return;
    }
    QString line = lead;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Every item but the last carries a trailing comma, and the comma is counted in the width
        // check.
        const QString item = items[i] + (i + 1 < items.size() ? QStringLiteral(",") : QString());
        // A line wraps only once it holds at least one item, so the first item of a line always
        // goes on it. Example: lead of 12, line of 88 and an item of 5 give 88 + 1 + 5 = 94 > 92,
        // so the line is printed and a 12-space line starts.
        if (line.size() > lead.size() && line.size() + 1 + item.size() > kLineWidth) {
            out << line << '\n';
            line = QString(lead.size(), QLatin1Char(' '));
        } else if (line.size() > lead.size()) {
            line += QLatin1Char(' ');
        }
        line += item;
    }
    // The loop prints only when it wraps, so the last line is always printed here.
    out << line << '\n';
}

} // namespace

void PrintUsage(QTextStream& out)
{
    out << kCommands;
    out << "\nNetworks (NETWORK, any case), their levels (--preset LEVEL) and settings actions (--only):\n";
    // Networks are listed in the order of Networks::kNames, each followed by its levels and its
    // settings actions.
    for (std::size_t i = 0; i < Networks::kNames.size(); ++i) {
        const QString network = Networks::Name(i);
        out << "  " << network << '\n';
        PrintList(out, QStringLiteral("levels"), App::PolicyLevelNames(network));
        PrintList(out, QStringLiteral("actions"), App::SettingsActionLogNames(network));
    }
    out << "\nExit codes:\n";
    for (const ExitCodeText& exit : kExitCodes)
        out << "  " << exit.code << "  " << exit.meaning << '\n';
    // Flushes so that the whole usage text has left the stream before the caller goes on.
    out << Qt::flush;
}

} // namespace Ctl
