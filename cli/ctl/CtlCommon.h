#pragma once

// What the commands of lumiveilctl share: argument checks, the one-line errors, the
// administrator lock and the password prompt.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Ctl {

struct Io {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
    int inFd = -1; // the file descriptor in reads; -1 when it reads no file
};

// The network as the product spells it ("facebook" -> "Facebook", "google+" -> "Google+");
// empty when unknown.
QString CanonicalNetwork(const QString& name);
// The error for a name CanonicalNetwork does not know, with the names it does.
QString UnknownNetwork(const QString& name);

// Prints "lumiveilctl: <message>" and returns code.
int Fail(Io& io, const QString& message, int code);
// Fail with kExitError.
int Fail(Io& io, const QString& message);

// Takes the value of option name out of args ("--only A,B" or "--only=A,B"). False with *error
// when the option is there without a value.
bool TakeOption(QStringList* args, const QString& name, QString* value, bool* present, QString* error);
bool TakeFlag(QStringList* args, const QString& name);

// Commands that change a policy or a site run only when no administrator password is set,
// because lumiveilctl has no way to ask for it. Returns kExitOk, or kExitLocked after saying
// why; a lock record that cannot be read counts as a lock.
int CheckAdministratorLock(Io& io);

// Reads the password line for add. When io.inFd is a terminal the prompt goes to the
// terminal and the line is typed with echo off; other input is read as it comes. False with
// *error when the terminal's echo cannot be turned off.
bool ReadPassword(Io& io, const QString& prompt, QString* password, QString* error);

// The usage text: commands, networks with their levels and settings actions, exit codes.
void PrintUsage(QTextStream& out);

enum class RunKind {
    Review, // reads the site and reports; changes nothing
    Update, // the person's explicit request: applies the policy both ways
};

int CmdRegister(Io& io, const QStringList& args, bool unregister);
int CmdAccounts(Io& io, const QStringList& args);
int CmdAdd(Io& io, const QStringList& args);
int CmdRun(Io& io, const QStringList& args, RunKind kind);
int CmdScan(Io& io, const QStringList& args);
int CmdPolicy(Io& io, const QStringList& args);
int CmdPresets(Io& io, const QStringList& args);
int CmdReports(Io& io, const QStringList& args);

} // namespace Ctl
