#include "browserhost/HostMain.h"

#include "browserhost/BrowserHostObject.h"
#include "browserhost/HostRegistration.h"
#include "browserhost/Keeper.h"
#include "common/ProcessHardening.h"
#include "common/Thread.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/LocalServer.h"
#include "platform/paths/Paths.h"

#include <QString>

#include <csignal>
#include <exception>
#include <unistd.h>

namespace BrowserHost {

using namespace Platform::Com;

namespace {

// An unhandled failure ends the process at once and silently; clients' calls then fail.
[[noreturn]] void endSilently()
{
    ::_exit(3);
}

enum class Command { Serve, Register, Unregister };

Command parseCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString token = QString::fromLocal8Bit(argv[i]);
        if (!token.startsWith(QLatin1Char('-')) && !token.startsWith(QLatin1Char('/')))
            continue;
        const QString name = token.mid(1);
        if (name.compare(QLatin1String("RegServer"), Qt::CaseInsensitive) == 0)
            return Command::Register;
        if (name.compare(QLatin1String("UnregServer"), Qt::CaseInsensitive) == 0)
            return Command::Unregister;
    }
    return Command::Serve;
}

// An HRESULT as an exit status: the status keeps only 8 bits, so a failure whose low byte is
// zero must not read as success.
int exitCodeOf(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return 0;
    const int low = int(std::uint32_t(hr) & 0xFF);
    return low == 0 ? 1 : low;
}

int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

int RunBrowserHostProgram(int argc, char** argv)
{
    // The host types the accounts' passwords into the pages.
    if (!Hardening::HardenProgram("LumiveilQuery"))
        return 1;
    std::set_terminate(endSilently);
    ::signal(SIGPIPE, SIG_IGN);
    const QString modulePath = Platform::ExecutablePath();
    switch (parseCommandLine(argc, argv)) {
    case Command::Register:
        return exitCodeOf(RegisterHost(modulePath));
    case Command::Unregister:
        return exitCodeOf(UnregisterHost(modulePath));
    case Command::Serve:
        break;
    }

    CThread::SetApartmentHooks({ [] { return SUCCEEDED(CoInitialize()); }, [] { CoUninitialize(); } });
    if (FAILED(CoInitialize()))
        return 1;
    ComPtr<IClassFactory> factory = CBrowserHostObject::MakeFactory();
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_BrowserHost, factory.Get(), &cookie);
    LocalServerOptions options;
    // A host serves one action attempt; the agent's clean-up before the next attempt waits for
    // the old host to end and kills it after two seconds, so a host that lingers only costs
    // time. The browser itself stays warm in the keeper.
    options.idleGraceMs = envInt("LUMIVEIL_HOST_IDLE_MS", 100);
    const int code = RunLocalServer(CLSID_BrowserHost, options);
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return code;
}

int RunKeeperProgram(int, char**)
{
    // Every DevTools message of a login, the typed password included, passes through here.
    if (!Hardening::HardenProgram("LumiveilBrowserKeeper"))
        return 1;
    std::set_terminate(endSilently);
    KeeperOptions options;
    options.idleMs = envInt("LUMIVEIL_KEEPER_IDLE_MS", 60000);
    options.headless = BrowserRunsHeadless();
    return RunKeeper(options);
}

} // namespace BrowserHost
