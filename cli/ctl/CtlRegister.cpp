// register / unregister: the agent library's COM registration (as DllRegisterServer writes
// it) and the browser host's, from the programs' folder.

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"

#include "agent/app/AgentModule.h"
#include "agent/app/ServiceQueries.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Ctl {

namespace {

// Limit on the host's own registration run: 30 s.
constexpr int kHostRegistrationTimeoutMs = 30000;

// Runs the host with -RegServer or -UnregServer, forwarding its standard error to ours. Returns
// false with a message in *error on timeout, on a crash or on a nonzero exit code.
bool RunHostRegistration(const QString& program, bool unregister, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments({ unregister ? QStringLiteral("-UnregServer") : QStringLiteral("-RegServer") });
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // On a timeout the process is killed and then waited for, so the QProcess is not destroyed
    // while the child still runs.
    if (!process.waitForFinished(kHostRegistrationTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    // A crash counts as a failure even when its exit code reads 0.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed with exit code %2").arg(program).arg(process.exitCode());
        return false;
    }
    return true;
}

} // namespace

int CmdRegister(Io& io, const QStringList& args, bool unregister)
{
    if (!args.isEmpty())
        return Fail(io, QStringLiteral("%1 takes no arguments").arg(unregister ? "unregister" : "register"));
    const QDir folder(Platform::InstallFolder());
    const QString agent = folder.absoluteFilePath(QStringLiteral("Lumiveil.so"));
    const QString host = folder.absoluteFilePath(QStringLiteral("LumiveilQuery"));
    // Registering needs the library to be present; unregistering goes on without it.
    if (!unregister && !QFileInfo::exists(agent))
        return Fail(io, QStringLiteral("the agent library %1 does not exist").arg(agent));

    App::InstallLocalDatabaseReset();
    const auto hr = unregister ? CFacebookModule::UnregisterServer(agent) : CFacebookModule::RegisterServer(agent);
    // The result is printed as 8 zero-padded hex digits; a value of 5, for example, shows as
    // 0x00000005.
    if (Platform::Com::FAILED(hr))
        return Fail(io,
            QStringLiteral("%1 of the agent failed (0x%2)")
                .arg(unregister ? "unregistration" : "registration")
                .arg(quint32(hr), 8, 16, QLatin1Char('0')));
    io.out << (unregister ? "unregistered " : "registered ") << agent << Qt::endl;

    // The agent step has already run at this point and is not undone if the host step fails. A
    // missing host is an error only when registering, so unregistering succeeds without it.
    if (QFileInfo::exists(host)) {
        QString error;
        if (!RunHostRegistration(host, unregister, &error))
            return Fail(io, error);
        io.out << (unregister ? "unregistered " : "registered ") << host << Qt::endl;
    } else if (!unregister) {
        return Fail(io, QStringLiteral("the browser host %1 does not exist").arg(host));
    }
    return kExitOk;
}

} // namespace Ctl
