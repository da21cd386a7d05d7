// What a call to the maker's service costs on this side of the wire: the "e1z1" encoding of a
// policy upload's request, the decoding of a server list answer larger than the decoder's first
// buffer, and opening the local database (SQLCipher derives its key from the key text each time).
#include "agent/server/BodyCodec.h"
#include "agent/server/LocalDb.h"
#include "agent/server/ServiceSettings.h"
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A policy file as the agent stores it: one line per property, CR LF line ends.
QByteArray PolicyText(int properties)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Policy Network=\"Facebook\">\r\n";
    for (int i = 0; i < properties; ++i)
        text += "  <Property Name=\"FSetting" + QByteArray::number(i) + "\" Value=\"" + QByteArray::number(i % 5)
            + "\" Locked=\"0\" />\r\n";
    return text + "</Policy>\r\n";
}

QByteArray Envelope(const QByteArray& operation)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        + operation + "</soap:Body></soap:Envelope>";
}

void BM_EncodePolicyUpload(benchmark::State& state)
{
    const CServiceSettings settings = DefaultServiceSettings();
    const QByteArray policy = QString::fromUtf8(PolicyText(int(state.range(0)))).toHtmlEscaped().toUtf8();
    const QByteArray request = Envelope("<SendPolicies xmlns=\"http://ws.vantorel.com/lumiveil/\"><cData><ClientID>7"
                                        "</ClientID><OemID>oem</OemID></cData><user><Network>10</Network><ID>100001"
                                        "</ID></user><policies>"
        + policy + "</policies></SendPolicies>");
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeRequestBody(request, settings.bodyKey, settings.bodyIv));
    state.SetBytesProcessed(state.iterations() * request.size());
}
BENCHMARK(BM_EncodePolicyUpload)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_DecodeLargeServerList(benchmark::State& state)
{
    const CServiceSettings settings = DefaultServiceSettings();
    QByteArray answer = "<ServersListResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ServersListResult>";
    for (int i = 0; i < int(state.range(0)); ++i)
        answer += "<string>ws" + QByteArray::number(i) + ".vantorel.com</string>";
    answer += "</ServersListResult></ServersListResponse>";
    // The service's answer is encoded the way a request is.
    const QByteArray body = EncodeRequestBody(answer, settings.bodyKey, settings.bodyIv);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeResponseBody(body, settings.bodyKey, settings.bodyIv));
    state.SetBytesProcessed(state.iterations() * answer.size());
}
// 20 hosts fit the first 8,192-byte buffer; 1,000 need the second, exact-size pass.
BENCHMARK(BM_DecodeLargeServerList)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_OpenLocalDatabase(benchmark::State& state)
{
    LumiveilTest::TestEnvironment environment;
    {
        // The first open makes the file from its template.
        CServerDB first(nullptr);
        if (!first.IsOpen()) {
            state.SkipWithError("the local database does not open");
            return;
        }
    }
    for (auto _ : state) {
        CServerDB db(nullptr);
        benchmark::DoNotOptimize(db.IsOpen());
    }
}
BENCHMARK(BM_OpenLocalDatabase)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
