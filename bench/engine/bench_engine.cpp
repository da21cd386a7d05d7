// DOM round trips of the engine: a property read through agent -> host -> browser, and the
// searches FindByClass and FindAllByTagAndClassPrefix over a page of about 2,000 elements.
// Runs in private folders (registry, runtime, data) so that it touches no real state.

#include "agent/engine/EngineSettings.h"
#include "agent/engine/HtmlHelpers.h"

#include "browserhost/HostRegistration.h"

#include "platform/com/Activation.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdlib>
#include <thread>

using namespace Platform::Com;
using Mshtml::CDispatchDriver;
using H = Mshtml::CHtmlHelpers;

namespace {

struct Fixture {
    ComPtr<IDispatch> host;
    CDispatchDriver document;
    CDispatchDriver body;
    CDispatchDriver element;
};
Fixture* g_fixture = nullptr;

void BM_PropertyReadByName(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(g_fixture->element.GetString(QStringLiteral("id")));
}
BENCHMARK(BM_PropertyReadByName)->Unit(benchmark::kMillisecond);

// One round trip: the dispatch id looked up once, as a caller that keeps it does.
void BM_PropertyReadById(benchmark::State& state)
{
    DISPID id = 0;
    g_fixture->element.Get()->GetIDsOfNames(QStringLiteral("id"), &id);
    for (auto _ : state) {
        CVariant value;
        g_fixture->element.Get()->Invoke(id, DISPATCH_PROPERTYGET, {}, &value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PropertyReadById)->Unit(benchmark::kMillisecond);

void BM_FindByClass(benchmark::State& state)
{
    for (auto _ : state) {
        const CDispatchDriver found = H::FindByClass(g_fixture->body, QStringLiteral("needle"));
        if (!found)
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindByClass)->Unit(benchmark::kMillisecond);

void BM_FindAllByTagAndClassPrefix(benchmark::State& state)
{
    for (auto _ : state) {
        Mshtml::CElementList list;
        H::FindAllByTagAndClassPrefix(g_fixture->body, QStringLiteral("li"), QStringLiteral("friendListItem"), list);
        if (list.size() != 400)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_FindAllByTagAndClassPrefix)->Unit(benchmark::kMillisecond);

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    for (const char* name :
        { "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "LUMIVEIL_SYSTEM_ROOT" }) {
        const QString dir = root.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(name, dir.toLocal8Bit());
    }
    Platform::RegistryResetForTesting();
    // Registered under a name of its own (a link), so that the stray-host clean-up of another
    // agent of this user running at the same time does not end the host measured here.
    const QString link = root.path() + QStringLiteral("/LqEngineBench");
    QFile::link(ProgramFolder() + QStringLiteral("/LumiveilQuery"), link);
    qputenv("LUMIVEIL_BROWSER_KEEPER", (ProgramFolder() + QStringLiteral("/LumiveilBrowserKeeper")).toLocal8Bit());
    if (BrowserHost::RegisterHost(link) != S_OK) {
        fprintf(stderr, "cannot register the browser host\n");
        return 1;
    }
    QFile page(QStringLiteral(LUMIVEIL_BENCH_PAGE));
    if (!page.open(QIODevice::ReadOnly))
        return 1;
    const std::string html = page.readAll().toStdString();
    httplib::Server server;
    server.Get(
        "/dom2000", [&](const httplib::Request&, httplib::Response& res) { res.set_content(html, "text/html"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    serving.detach();

    Fixture fixture;
    QElapsedTimer created;
    created.start();
    if (FAILED(CoCreateInstance(Engine::CLSID_BrowserHost, CLSCTX_ALL, IID_IDispatch, &fixture.host))) {
        fprintf(stderr, "cannot create a browser host\n");
        return 1;
    }
    CallMethod(
        fixture.host.Get(), QStringLiteral("Navigate"), { QStringLiteral("http://127.0.0.1:%1/dom2000").arg(port) });
    while (!fixture.document && created.elapsed() < 30000) {
        CVariant document;
        // The blank page the browser starts with is complete too: wait for ours.
        if (SUCCEEDED(CallMethod(fixture.host.Get(), QStringLiteral("GetDocument"), {}, &document))
            && CDispatchDriver(document.toDispatch())
                   .GetString(QStringLiteral("URL"))
                   .endsWith(QLatin1String("/dom2000")))
            fixture.document = document.toDispatch();
    }
    if (!fixture.document) {
        return 1;
    }
    fprintf(stderr, "first complete document after %lld ms\n", static_cast<long long>(created.elapsed()));
    fixture.body = fixture.document.GetObject(QStringLiteral("body"));
    fixture.element = H::FindByClass(fixture.body, QStringLiteral("needle"));
    if (!fixture.element)
        return 1;
    g_fixture = &fixture;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_fixture = nullptr;
    fixture = Fixture();
    server.stop();
    return 0;
}
