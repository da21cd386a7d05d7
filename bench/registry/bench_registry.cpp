// The registry's hot paths: what every "open, read, close" and "set a value" costs.
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace Platform;

namespace {

// The key path under HKEY_CURRENT_USER that the fixture fills and both benchmarks read or write.
const QString kProduct = QStringLiteral("Software\\Vantorel\\Lumiveil\\Facebook\\Users\\1000123");

// A private system root with the product's key filled in, for the life of the program.
struct Fixture {
    Fixture()
    {
        ::setenv("LUMIVEIL_SYSTEM_ROOT", QFile::encodeName(dir.path()).constData(), 1);
        RegistryResetForTesting();
        CRegKey key;
        key.Create(HKEY_CURRENT_USER, kProduct);
        // The values run from Value0 = 0 to Value19 = 19, so the read of Value7 below gets 7.
        for (int i = 0; i < 20; ++i)
            key.SetDWORDValue(QStringLiteral("Value%1").arg(i), DWORD(i));
        // An empty name sets the key's default value.
        key.SetStringValue(QString(), QStringLiteral("Display Name"));
    }
    QTemporaryDir dir;
};

Fixture& fixture()
{
    // The fixture is built on the first call and kept until exit, so its setup cost stays out of
    // every timed loop.
    static Fixture f;
    return f;
}

void BM_OpenReadClose(benchmark::State& state)
{
    fixture();
    for (auto _ : state) {
        HKEY key = nullptr;
        DWORD value = 0;
        // The size is reset on every pass because RegQueryValueEx reads it as the buffer size and
        // overwrites it with the size returned.
        DWORD size = sizeof value;
        DWORD type = 0;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kProduct, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS
            || RegQueryValueEx(key, QStringLiteral("Value7"), &type, &value, &size) != ERROR_SUCCESS) {
            state.SkipWithError("read failed");
            break;
        }
        RegCloseKey(key);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_OpenReadClose);

void BM_SetValue(benchmark::State& state)
{
    fixture();
    // The key is opened once, outside the loop, so only the write is timed. ++n writes 1, 2, 3 and
    // so on, a new value each time.
    CRegKey key;
    key.Open(HKEY_CURRENT_USER, kProduct);
    DWORD n = 0;
    for (auto _ : state) {
        if (key.SetDWORDValue(QStringLiteral("Counter"), ++n) != ERROR_SUCCESS) {
            state.SkipWithError("write failed");
            break;
        }
    }
}
BENCHMARK(BM_SetValue);

} // namespace

BENCHMARK_MAIN();
