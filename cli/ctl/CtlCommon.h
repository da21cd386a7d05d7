#pragma once

// What the commands of lumiveilctl share: argument checks and the one-line errors.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace Ctl {

struct Io {
    QTextStream& in;
    QTextStream& out;
    QTextStream& err;
};

// The network as the product spells it ("facebook" -> "Facebook"); empty when unknown.
QString CanonicalNetwork(const QString& name);

// Prints "lumiveilctl: <message>" and returns kExitError.
int Fail(Io& io, const QString& message);

// Takes the value of option name out of args ("--only A,B" or "--only=A,B"). False with *error
// when the option is there without a value.
bool TakeOption(QStringList* args, const QString& name, QString* value, bool* present, QString* error);
bool TakeFlag(QStringList* args, const QString& name);

int CmdRegister(Io& io, const QStringList& args, bool unregister);
int CmdAccounts(Io& io, const QStringList& args);
int CmdAdd(Io& io, const QStringList& args);
int CmdRun(Io& io, const QStringList& args, int review);
int CmdScan(Io& io, const QStringList& args);
int CmdPolicy(Io& io, const QStringList& args);
int CmdPresets(Io& io, const QStringList& args);
int CmdReports(Io& io, const QStringList& args);

} // namespace Ctl
