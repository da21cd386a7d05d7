// Creating and releasing the agent's COM object the way the host program does: the agent
// library is registered in a private system root, found through its registration and asked
// for a new object through its class factory (CoCreateInstance); releasing the only object
// tears the agent's windows down again. No display: the offscreen platform.
//
// The first creation also loads the library's lazy state (translation table, label
// catalogue); it is printed once before the benchmark as first_creation_ms.
//
//   bench_agent --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "agent/app/AppInterfaces.h"
#include "host/HostProgram.h"

#include "platform/com/Activation.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cstdio>

using namespace Platform;

namespace {

Com::CLSID g_clsid {};

// The registration the library writes for itself, as "lumiveilctl register" does.
bool RegisterAgent(const QString& library, QString* error)
{
    void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QString::fromLocal8Bit(::dlerror());
        return false;
    }
    using RegisterFn = Com::HRESULT (*)();
    auto reg = reinterpret_cast<RegisterFn>(::dlsym(handle, "DllRegisterServer"));
    if (!reg) {
        *error = QStringLiteral("%1 exports no DllRegisterServer").arg(library);
        return false;
    }
    const Com::HRESULT hr = reg();
    if (Com::FAILED(hr)) {
        *error = QStringLiteral("registration failed (0x%1)").arg(quint32(hr), 8, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

// One creation and release; false when the object could not be made.
bool CreateAndRelease()
{
    Com::ComPtr<App::IVTRSocialPrivacyApp> agent;
    const Com::HRESULT hr
        = Com::CoCreateInstance(g_clsid, Com::CLSCTX_INPROC_SERVER, App::IID_IVTRSocialPrivacyApp, &agent);
    if (Com::FAILED(hr) || !agent)
        return false;
    agent.Reset();
    return true;
}

// Handles what the closed windows posted, deferred deletions included.
void DrainEvents()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_CreateAndReleaseAgent(benchmark::State& state)
{
    for (auto _ : state) {
        if (!CreateAndRelease()) {
            state.SkipWithError("the agent object could not be created");
            break;
        }
        // What the windows posted while closing is handled before the next creation, outside
        // the time.
        state.PauseTiming();
        DrainEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_CreateAndReleaseAgent)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    LumiveilTest::TestEnvironment env;
    RegistryResetForTesting();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    const QString library
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("Lumiveil.so"));
    QString error;
    QString clsidText;
    QString registered;
    if (!RegisterAgent(library, &error) || !Host::FindAgent(&clsidText, &registered, &error)
        || !Com::GUIDFromString(clsidText, &g_clsid)) {
        std::fprintf(stderr, "bench_agent: %s\n", qPrintable(error.isEmpty() ? clsidText : error));
        return 1;
    }

    QElapsedTimer first;
    first.start();
    if (!CreateAndRelease()) {
        std::fprintf(stderr, "bench_agent: the agent object could not be created from %s\n", qPrintable(registered));
        return 1;
    }
    std::printf("first_creation_ms %.2f\n", first.nsecsElapsed() / 1e6);
    DrainEvents();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RegistryResetForTesting();
    return 0;
}
