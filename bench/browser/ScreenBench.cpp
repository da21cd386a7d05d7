// Run: bench_browserscreen
// The browser's page as a window shows it to a person, through the host as the engine reaches
// it (the host's COM members, the keeper, headless Chromium):
// - BM_ScreencastFrameRate: pictures a second of a page that animates all the time, as the
//   host receives them (its sequence) and as a window that asks every 5 ms gets them; medians
//   over windows of 2 s, and the mean picture size.
// - BM_KeyToPageLatency: a key sent with DispatchInput until the page's keydown handler runs.
//   The page notes performance.timeOrigin + performance.now() at keydown; the bench compares it
//   with the wall clock taken just before the call (one machine, one clock, so within the
//   clocks' sub-millisecond skew). Also the call's own round trip (it returns once the browser
//   has handled the key). Medians over 60 keys.
// The private registry root and runtime folder are HostBenchFixture.h's.

#include "HostBenchFixture.h"

#include "browserhost/DomInterface.h"
#include "platform/com/Activation.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

using namespace Platform::Com;
using namespace BrowserHost;

namespace {

// A box that moves and changes colour every animation frame: the browser repaints all the time.
const char* kAnimated = R"(<!DOCTYPE html><html><head><style>
body { margin: 0; } #box { position: absolute; width: 120px; height: 120px; background: #38c; }
</style></head><body><div id="box"></div><p>Some text that stays put.</p><script>
const box = document.getElementById('box');
const step = (t) => {
  box.style.transform = 'translate(' + (200 + 150 * Math.sin(t / 300)) + 'px,' + (150 + 100 * Math.cos(t / 400)) + 'px)';
  box.style.background = 'hsl(' + Math.floor(t / 10) % 360 + ',60%,50%)';
  requestAnimationFrame(step);
};
requestAnimationFrame(step);
</script></body></html>)";

// Notes the time of every keydown, in ms since the epoch, in the page's clock, in an attribute
// (the host reads pages from a world of its own, which shares the DOM but not the page's
// variables).
const char* kKeys = R"(<!DOCTYPE html><html data-downs=""><body><script>
addEventListener('keydown', () => {
  document.documentElement.dataset.downs += (performance.timeOrigin + performance.now()) + ',';
});
</script></body></html>)";

BrowserBench::CHostBenchFixture* g_fixture = nullptr;

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double wallClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

ComPtr<IBrowserHost> hostOn(const char* path)
{
    ComPtr<IBrowserHost> host;
    if (FAILED(CreateBrowserHost(&host)))
        return {};
    host->Navigate(g_fixture->Url(path));
    return BrowserBench::FirstDocument(host.Get()) ? host : ComPtr<IBrowserHost>();
}

void BM_ScreencastFrameRate(benchmark::State& state)
{
    constexpr int kWindows = 6;
    constexpr auto kWindow = std::chrono::seconds(2);
    ComPtr<IBrowserHost> host = hostOn("/animated");
    VARIANT_BOOL started = VARIANT_FALSE;
    if (!host || FAILED(host->StartScreencast(800, 600, &started)) || !started) {
        state.SkipWithError("no screencast");
        return;
    }
    std::vector<double> hostFps;
    std::vector<double> windowFps;
    double bytes = 0;
    double pictures = 0;
    for (auto _ : state) {
        ScreencastPicture picture;
        VARIANT_BOOL newer = VARIANT_FALSE;
        std::int64_t shown = 0;
        // Settles on the newest picture first, then counts from there.
        host->ScreencastFrame(0, &picture, &newer);
        shown = newer ? picture.sequence : 0;
        for (int w = 0; w < kWindows; ++w) {
            const std::int64_t startSequence = shown;
            int got = 0;
            const auto end = std::chrono::steady_clock::now() + kWindow;
            while (std::chrono::steady_clock::now() < end) {
                if (SUCCEEDED(host->ScreencastFrame(shown, &picture, &newer)) && newer) {
                    shown = picture.sequence;
                    ++got;
                    bytes += double(picture.jpegBase64.size()) * 3 / 4;
                    ++pictures;
                }
                // The window's timer.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const double seconds = std::chrono::duration<double>(kWindow).count();
            hostFps.push_back(double(shown - startSequence) / seconds);
            windowFps.push_back(got / seconds);
        }
    }
    host->StopScreencast();
    state.counters["host_fps_median"] = median(hostFps);
    state.counters["window_fps_median"] = median(windowFps);
    state.counters["kB_per_picture"] = pictures ? bytes / pictures / 1024 : 0;
}
BENCHMARK(BM_ScreencastFrameRate)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

QString keyParams(const char* type)
{
    QJsonObject key { { QStringLiteral("type"), QLatin1String(type) }, { QStringLiteral("key"), QStringLiteral("a") },
        { QStringLiteral("code"), QStringLiteral("KeyA") }, { QStringLiteral("windowsVirtualKeyCode"), 65 } };
    if (QLatin1String(type) == QLatin1String("keyDown"))
        key.insert(QStringLiteral("text"), QStringLiteral("a"));
    return QString::fromUtf8(QJsonDocument(key).toJson(QJsonDocument::Compact));
}

void BM_KeyToPageLatency(benchmark::State& state)
{
    constexpr int kKeyCount = 60;
    ComPtr<IBrowserHost> host = hostOn("/keys");
    ComPtr<IDispatch> document;
    if (!host || FAILED(host->GetDocument(&document))) {
        state.SkipWithError("no page");
        return;
    }
    const QString down = keyParams("keyDown");
    const QString up = keyParams("keyUp");
    std::vector<double> sent;
    std::vector<double> callMs;
    for (auto _ : state) {
        for (int i = 0; i < kKeyCount; ++i) {
            VARIANT_BOOL taken = VARIANT_FALSE;
            const double before = wallClockMs();
            const auto start = std::chrono::steady_clock::now();
            if (FAILED(host->DispatchInput(QStringLiteral("Input.dispatchKeyEvent"), down, &taken)) || !taken) {
                state.SkipWithError("key refused");
                return;
            }
            callMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            sent.push_back(before);
            host->DispatchInput(QStringLiteral("Input.dispatchKeyEvent"), up, &taken);
            // Keys a person types come apart.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    CVariant downs;
    CallMethod(document.Get(), QString::fromLatin1(kCallFunctionName),
        { CVariant(QStringLiteral("function () { return this.documentElement.dataset.downs; }")) }, &downs);
    const QStringList times = downs.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (times.size() != qsizetype(sent.size())) {
        state.SkipWithError("the page saw another number of keys");
        return;
    }
    std::vector<double> latency;
    for (size_t i = 0; i < sent.size(); ++i)
        latency.push_back(times[qsizetype(i)].toDouble() - sent[i]);
    state.counters["send_to_keydown_ms_median"] = median(latency);
    state.counters["call_round_trip_ms_median"] = median(callMs);
}
BENCHMARK(BM_KeyToPageLatency)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BrowserBench::CHostBenchFixture fixture;
    fixture.Add("/animated", kAnimated);
    fixture.Add("/keys", kKeys);
    fixture.Serve();
    g_fixture = &fixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}
