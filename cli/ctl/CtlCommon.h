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
    // The administrator password CheckAdministratorLock accepted; the run's own check answers
    // with it. Secret: never print it.
    QString adminPassword;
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

// Commands that change a policy or a site run only when no administrator password is set, or
// when the right one is given: it is asked for on the terminal (echo off, up to three tries) or
// read as the first line of standard input. Returns kExitOk (the password, if any, kept in
// io.adminPassword), or kExitLocked after saying why: no password could be read, a wrong one,
// or a lock record that cannot be read.
int CheckAdministratorLock(Io& io);

// Reads the password line for add. When io.inFd is a terminal the prompt goes to the
// terminal and the line is typed with echo off; other input is read as it comes. False with
// *error when the terminal's echo cannot be turned off.
bool ReadPassword(Io& io, const QString& prompt, QString* password, QString* error);
// Whether io.inFd is a terminal (a person types there).
bool IsTerminal(const Io& io);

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
int CmdProxy(Io& io, const QStringList& args);
int CmdRemindPassword(Io& io, const QStringList& args);
int CmdAdmin(Io& io, const QStringList& args);

} // namespace Ctl
