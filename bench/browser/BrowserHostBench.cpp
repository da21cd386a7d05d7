// Run: bench_browserhost --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// It registers the host of its own build folder in a private registry root and runtime folder,
// so it disturbs nothing of the user's. The host's peak RSS (without Chromium) is printed at
// the end, read from the host process's /proc status before it ends.

#include "HostBenchFixture.h"

#include "platform/com/Activation.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Platform::Com;
using namespace BrowserHost;

namespace {

const char* kPage = "<html><body><div id='box' class='a b'>hello</div></body></html>";

BrowserBench::CHostBenchFixture* g_fixture = nullptr;
using BrowserBench::FirstDocument;

// Processes of this fixture (by the runtime folder in their environment) with this name.
QList<int> fixtureProcesses(const QString& name)
{
    QList<int> pids;
    const QByteArray ours = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(entry));
        if (!comm.open(QIODevice::ReadOnly) || QString::fromLocal8Bit(comm.readAll()).trimmed() != name)
            continue;
        QFile env(QStringLiteral("/proc/%1/environ").arg(entry));
        if (env.open(QIODevice::ReadOnly) && env.readAll().split('\0').contains(ours))
            pids << entry.toInt();
    }
    return pids;
}

// As the agent does before it creates a host: end every host process, and wait until gone.
void endHostProcesses()
{
    for (int pid : fixtureProcesses(QStringLiteral("LumiveilQuery"))) {
        const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
        ::kill(pid, SIGKILL);
        if (fd >= 0) {
            pollfd p { fd, POLLIN, 0 };
            ::poll(&p, 1, 5000);
            ::close(fd);
        }
    }
}

void printHostPeakRss()
{
    for (int pid : fixtureProcesses(QStringLiteral("LumiveilQuery"))) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM"))
                std::printf("LumiveilQuery (pid %d) peak RSS: %s\n", pid, line.mid(6).trimmed().constData());
        }
    }
}

void BM_HostCreationToFirstCompleteDocument(benchmark::State& state)
{
    // Warm the browser once (the keeper then holds it for its idle minute).
    {
        ComPtr<IBrowserHost> warm;
        CreateBrowserHost(&warm);
        warm->Navigate(g_fixture->Url("/small"));
        FirstDocument(warm.Get());
    }
    for (auto _ : state) {
        state.PauseTiming();
        endHostProcesses();
        // Between two action attempts the agent works on the page for a while; the keeper uses
        // that time to make its next tab ready. Give it the same here.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        state.ResumeTiming();
        ComPtr<IBrowserHost> host;
        if (FAILED(CreateBrowserHost(&host))) {
            state.SkipWithError("no host");
            break;
        }
        host->SetMinimized(VARIANT_FALSE);
        host->Navigate(g_fixture->Url("/small"));
        ComPtr<IDispatch> document = FirstDocument(host.Get());
        if (!document) {
            state.SkipWithError("no document");
            break;
        }
        state.PauseTiming();
        document = nullptr;
        host = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HostCreationToFirstCompleteDocument)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_DomPropertyRead(benchmark::State& state)
{
    ComPtr<IBrowserHost> host;
    CreateBrowserHost(&host);
    host->Navigate(g_fixture->Url("/small"));
    ComPtr<IDispatch> document = FirstDocument(host.Get());
    CVariant box;
    CallMethod(document.Get(), QStringLiteral("getElementById"), { CVariant("box") }, &box);
    ComPtr<IDispatch> element = box.toDispatch();
    DISPID id = 0;
    element->GetIDsOfNames(QStringLiteral("className"), &id);
    for (auto _ : state) {
        CVariant value;
        if (FAILED(element->Invoke(id, DISPATCH_PROPERTYGET, {}, &value))) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    printHostPeakRss();
}
BENCHMARK(BM_DomPropertyRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The COM hop alone: a call the host answers without asking the browser.
void BM_HostCallRoundTrip(benchmark::State& state)
{
    ComPtr<IBrowserHost> host;
    CreateBrowserHost(&host);
    for (auto _ : state) {
        VARIANT_BOOL busy = VARIANT_FALSE;
        if (FAILED(host->IsBusy(&busy))) {
            state.SkipWithError("call failed");
            break;
        }
        benchmark::DoNotOptimize(busy);
    }
}
BENCHMARK(BM_HostCallRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BrowserBench::CHostBenchFixture fixture;
    fixture.Add("/small", kPage);
    fixture.Serve();
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}
