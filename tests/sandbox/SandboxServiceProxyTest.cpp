/*
 * Exercises the sandbox's authenticating HTTP proxy from outside the process. Each test starts its
 * own SandboxProcess from a seed, so all counts begin at zero. Service calls go through the proxy
 * port with Basic Proxy-Authorization credentials, and the tests check the answers against the
 * admin endpoints, which report the proxy's counters and log and the calls the service received or
 * rejected. The helpers read those admin lists as JSON, send plain GETs through the proxy, and
 * decode a 200's body with DecodeE1z1. Many assertions read logs and records by index, so they
 * depend on the order in which the calls are made.
 */
#include "SandboxProcess.h"
#include "SandboxServiceWire.h"

#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// The user:password pair that the default proxy configuration accepts. A seed's "serviceProxy"
// object replaces it, and in that test this pair is challenged.
const std::string kRight = "proxyuser:proxy-secret";

// Reads the counters and log from the proxy admin endpoint. A failed request gives an empty
// object, so a dead sandbox shows up as failed equality checks rather than a crash.
QJsonObject proxyCounts(const SandboxProcess& sandbox)
{
    const auto result = sandbox.adminClient()->Get("/__sandbox/proxy");
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// Returns only the "received" list; the "rejected" list from the same endpoint is read directly in
// the proxy-only test. A failed request gives an empty array.
QJsonArray receivedCalls(const SandboxProcess& sandbox)
{
    const auto result = sandbox.adminClient()->Get("/__sandbox/service/received");
    return result
        ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("received").toArray()
        : QJsonArray();
}

// A GET through the proxy with target as the request line's target.
httplib::Result getThroughProxy(
    const SandboxProcess& sandbox, const std::string& target, const std::string& credentials)
{
    // Connects to the proxy port, not the service port. The target is sent as the request line's
    // target unchanged, so an absolute URL makes a proxy request and a bare path tests the refusal
    // of non-absolute targets.
    httplib::Client client("127.0.0.1", sandbox.proxyPort());
    client.set_read_timeout(30, 0);
    httplib::Headers headers;
    // An empty string sends no header at all, which the proxy logs as "none", apart from "wrong".
    // Otherwise the pair is Base64-encoded under the Basic scheme.
    if (!credentials.empty())
        headers.emplace(
            "Proxy-Authorization", "Basic " + QByteArray::fromStdString(credentials).toBase64().toStdString());
    return client.Get(target, headers);
}

// Gives the decoded text of a 200 answer. No answer, any other status or an undecodable body gives
// an empty string, so a later find() returns npos and the EXPECT_NE around it fails.
std::string decoded(const httplib::Result& result)
{
    if (!result || result->status != 200)
        return {};
    return DecodeE1z1(QByteArray::fromStdString(result->body)).value_or(QByteArray()).toStdString();
}

} // namespace

// Request tally traced through this test: 3 challenged calls, 2 forwarded service calls, 2
// forwarded GETs and 6 refused targets make the 13 requests and 13 log entries checked near the
// end.
TEST(SandboxServiceProxy, ChallengesWithoutCredentialsAndForwardsWithThem)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    const std::string service = sandbox.serviceUrl().toStdString();
    const std::string port = std::to_string(sandbox.port());

    // No header, a wrong password for the known user, and an unknown user must each get 407 with
    // the default realm. None may reach the service, which the empty received list right after the
    // loop confirms.
    for (const std::string& credentials : { std::string(), std::string("proxyuser:wrong"), std::string("nobody:x") }) {
        const auto challenged = CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(), credentials);
        ASSERT_TRUE(challenged) << credentials;
        EXPECT_EQ(challenged->status, 407) << credentials;
        EXPECT_EQ(challenged->get_header_value("Proxy-Authenticate"), "Basic realm=\"Vantorel Proxy\"");
    }
    EXPECT_TRUE(receivedCalls(sandbox).isEmpty());

    // ClientID 9 lets the service record be matched to this call below.
    const auto answered = CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(9), kRight);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->get_header_value("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_NE(decoded(answered).find("<RemindPassResult>1</RemindPassResult>"), std::string::npos);
    // The same operation sent to the third service host. The proxy forwards by the host in the
    // absolute URL, as the second record's "host" shows.
    const auto failover = CallThroughProxy(
        sandbox, "http://ws3.vantorel.localhost:" + port + kServicePath, "RemindPass", RemindPassElement(10), kRight);
    EXPECT_NE(decoded(failover).find("<RemindPassResult>1</RemindPassResult>"), std::string::npos);
    const QJsonArray calls = receivedCalls(sandbox);
    ASSERT_EQ(calls.size(), 2);
    // Each forwarded record must carry the proxy's mark ("viaProxy") and must lack the
    // Proxy-Authorization header the client sent.
    for (const QJsonValue& call : calls) {
        EXPECT_TRUE(call.toObject().value("viaProxy").toBool());
        // A proxy keeps its credentials to itself.
        EXPECT_FALSE(call.toObject().value("proxyAuthorization").toBool());
    }
    EXPECT_EQ(calls.at(0).toObject().value("host").toString(), QStringLiteral("ws.vantorel.localhost"));
    EXPECT_EQ(calls.at(0).toObject().value("clientData").toObject().value("ClientID").toInt(), 9);
    EXPECT_EQ(calls.at(1).toObject().value("host").toString(), QStringLiteral("ws3.vantorel.localhost"));

    // The credentials check GETs a service host with no port: it reaches the sandbox.
    const auto check = getThroughProxy(sandbox, "http://ws.vantorel.localhost", kRight);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    // An upper-case host name and the installer-side setup path are forwarded too, so host
    // matching here does not depend on letter case.
    const auto setup = getThroughProxy(sandbox, "http://WS2.vantorel.localhost:" + port + "/setup/Setup.asmx", kRight);
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->status, 200);

    // Only the sandbox's own hosts and port, and only absolute addresses.
    struct Refusal {
        std::string target;
        int status;
    };
    // Well-formed targets outside the sandbox's own host names and port get 403, including the
    // sandbox's own IP address with its right port. Targets that do not parse as allowed get 400:
    // a port above 65535, a bare path, or user info before the host.
    const Refusal refusals[] = {
        { "http://example.com/", 403 },
        { "http://127.0.0.1:" + port + "/__sandbox/health", 403 },
        { "http://ws.vantorel.localhost:1/", 403 },
        { "http://ws.vantorel.localhost:123456/", 400 },
        { "/lumiveil/Service.asmx", 400 },
        { "http://user@ws.vantorel.localhost:" + port + "/", 400 },
    };
    for (const Refusal& refusal : refusals) {
        const auto result = getThroughProxy(sandbox, refusal.target, kRight);
        ASSERT_TRUE(result) << refusal.target;
        EXPECT_EQ(result->status, refusal.status) << refusal.target;
    }

    const QJsonObject counts = proxyCounts(sandbox);
    EXPECT_EQ(counts.value("address").toString(), sandbox.proxyUrl());
    // 3 challenged + 2 service POSTs + 2 GETs + 6 refusals = 13.
    EXPECT_EQ(counts.value("requests").toInt(), 3 + 2 + 2 + 6);
    EXPECT_EQ(counts.value("challenged").toInt(), 3);
    // Forwarded counts both POSTs and both GETs: 2 + 2 = 4.
    EXPECT_EQ(counts.value("forwarded").toInt(), 4);
    EXPECT_EQ(counts.value("refused").toInt(), 6);
    const QJsonArray log = counts.value("log").toArray();
    ASSERT_EQ(log.size(), 13);
    // The log is in arrival order: entries 0 to 2 are the three challenges, and entry 3 is the
    // first call with the right credentials. Entry 2, the unknown user, is not checked here.
    EXPECT_EQ(log.at(0).toObject().value("credentials").toString(), QStringLiteral("none"));
    EXPECT_EQ(log.at(1).toObject().value("credentials").toString(), QStringLiteral("wrong"));
    EXPECT_EQ(log.at(3).toObject().value("credentials").toString(), QStringLiteral("right"));
    EXPECT_EQ(log.at(3).toObject().value("method").toString(), QStringLiteral("POST"));
    EXPECT_EQ(log.at(3).toObject().value("target").toString().toStdString(), service);
    EXPECT_EQ(log.at(3).toObject().value("status").toInt(), 200);

    // DELETE on the proxy endpoint resets the counters and empties the log.
    const auto cleared = sandbox.adminClient()->Delete("/__sandbox/proxy");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_EQ(proxyCounts(sandbox).value("requests").toInt(), 0);
    EXPECT_TRUE(proxyCounts(sandbox).value("log").toArray().isEmpty());
}

// A seed's "serviceProxy" sets the user, password and realm. The password may hold a space, a
// colon and non-ASCII letters, because only the first colon separates user from password.
TEST(SandboxServiceProxy, CredentialsAndRealmComeFromTheState)
{
    QJsonObject seed = seedWith(aliceAccount());
    seed["serviceProxy"]
        = QJsonObject { { "user", "CORP\\bob" }, { "password", "pa ss:wörd" }, { "realm", "Corp \"Gate\"" } };
    SandboxProcess sandbox(seed);
    ASSERT_TRUE(sandbox.started());
    const std::string service = sandbox.serviceUrl().toStdString();

    // kRight is challenged because the seed replaced the default credentials.
    const auto challenged = CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(), kRight);
    ASSERT_TRUE(challenged);
    EXPECT_EQ(challenged->status, 407);
    // Quotes in the realm are backslash-escaped inside the quoted realm of the header.
    EXPECT_EQ(challenged->get_header_value("Proxy-Authenticate"), "Basic realm=\"Corp \\\"Gate\\\"\"");
    EXPECT_NE(decoded(CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(), "CORP\\bob:pa ss:wörd"))
                  .find("<RemindPassResult>1"),
        std::string::npos);

    // New credentials through the admin endpoint; the old ones are refused from then on.
    const auto put
        = sandbox.adminClient()->Put("/__sandbox/proxy", R"({"user": "eve", "password": "pw2"})", "application/json");
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200) << put->body;
    // After the PUT, the seeded pair gets 407, and the realm is back to the default. A PUT without
    // "realm" therefore resets the realm rather than keeping the seeded one.
    const auto old = CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(), "CORP\\bob:pa ss:wörd");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 407);
    EXPECT_EQ(old->get_header_value("Proxy-Authenticate"), "Basic realm=\"Vantorel Proxy\"");
    EXPECT_NE(decoded(CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(), "eve:pw2"))
                  .find("<RemindPassResult>1"),
        std::string::npos);
    // The stored state holds the defaulted realm alongside the new user and password.
    EXPECT_EQ(sandbox.state().value("serviceProxy").toObject(),
        (QJsonObject { { "user", "eve" }, { "password", "pw2" }, { "realm", "Vantorel Proxy" } }));
}

// Per-host fault switches also apply to calls through the proxy, and the proxy relays them
// unchanged. A "500" fault arrives as status 500 with a soap:Server fault, and "malformed" arrives
// as a 200 whose body DecodeE1z1 rejects. Both count as forwarded, whatever the upstream status.
TEST(SandboxServiceProxy, RelaysTheServiceFaults)
{
    QJsonObject seed = seedWith(aliceAccount());
    seed["service"] = QJsonObject { { "faults",
        QJsonObject { { "ws.vantorel.localhost", "500" }, { "ws2.vantorel.localhost", "malformed" } } } };
    SandboxProcess sandbox(seed);
    ASSERT_TRUE(sandbox.started());
    const std::string port = std::to_string(sandbox.port());

    const auto failed
        = CallThroughProxy(sandbox, sandbox.serviceUrl().toStdString(), "RemindPass", RemindPassElement(), kRight);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_NE(failed->body.find("<faultcode>soap:Server</faultcode>"), std::string::npos);
    const auto malformed = CallThroughProxy(
        sandbox, "http://ws2.vantorel.localhost:" + port + kServicePath, "RemindPass", RemindPassElement(), kRight);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 200);
    EXPECT_FALSE(DecodeE1z1(QByteArray::fromStdString(malformed->body)).has_value());
    EXPECT_EQ(proxyCounts(sandbox).value("forwarded").toInt(), 2);
}

// With "proxyOnly", calls that did not come through the sandbox's proxy get 403 and go to the
// "rejected" list. A fault switch limited to one use is consumed only by an accepted call.
TEST(SandboxServiceProxy, ProxyOnlyServiceRefusesCallsThatBypassTheProxy)
{
    QJsonObject seed = seedWith(aliceAccount());
    seed["service"] = QJsonObject { { "proxyOnly", true },
        { "faults", QJsonObject { { "ws.vantorel.localhost", QJsonObject { { "kind", "500" }, { "times", 1 } } } } } };
    SandboxProcess sandbox(seed);
    ASSERT_TRUE(sandbox.started());
    const std::string service = sandbox.serviceUrl().toStdString();

    // A direct call, without the proxy; ClientID 7 never appears among the received records.
    const auto direct = CallService(sandbox, "ws.vantorel.localhost", "RemindPass", RemindPassElement(7));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->status, 403);
    EXPECT_NE(direct->body.find("only requests through its proxy"), std::string::npos) << direct->body;
    // Nor does one that came through some other proxy.
    httplib::Headers forged = ServiceHeaders(QStringLiteral("RemindPass"));
    // A Via header naming some other proxy is not taken as proof of the sandbox's proxy.
    forged.emplace("Via", "1.0 somewhere-else");
    const auto elsewhere = PostToService(sandbox, "ws2.vantorel.localhost", EncodeE1z1(RemindPassElement(8)), forged);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 403);

    // Through the proxy the host's fault switch is still there to meet (the refusals did not
    // use it up), and then the answer comes.
    const auto faulted = CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(9), kRight);
    ASSERT_TRUE(faulted);
    EXPECT_EQ(faulted->status, 500);
    EXPECT_NE(decoded(CallThroughProxy(sandbox, service, "RemindPass", RemindPassElement(10), kRight))
                  .find("<RemindPassResult>1</RemindPassResult>"),
        std::string::npos);
    // The credentials check's page answers as ever.
    const auto check = getThroughProxy(sandbox, "http://ws.vantorel.localhost", kRight);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);

    const auto records = sandbox.adminClient()->Get("/__sandbox/service/received");
    ASSERT_TRUE(records);
    const QJsonObject lists = QJsonDocument::fromJson(QByteArray::fromStdString(records->body)).object();
    const QJsonArray rejected = lists.value("rejected").toArray();
    ASSERT_EQ(rejected.size(), 2) << records->body;
    for (const QJsonValue& entry : rejected) {
        EXPECT_FALSE(entry.toObject().value("viaProxy").toBool()) << records->body;
        EXPECT_EQ(entry.toObject().value("operation").toString(), QStringLiteral("RemindPass"));
        EXPECT_TRUE(entry.toObject().value("reason").toString().contains("through its proxy")) << records->body;
    }
    // Rejections are listed in order, so the forged-Via call to the second host is entry 1.
    EXPECT_EQ(rejected.at(1).toObject().value("host").toString(), QStringLiteral("ws2.vantorel.localhost"));
    const QJsonArray received = lists.value("received").toArray();
    ASSERT_EQ(received.size(), 2) << records->body;
    // The first accepted call met the one-use "500" switch; the second, ClientID 10, got the
    // answer.
    EXPECT_EQ(received.at(0).toObject().value("fault").toString(), QStringLiteral("500"));
    EXPECT_EQ(received.at(1).toObject().value("clientData").toObject().value("ClientID").toInt(), 10);
    for (const QJsonValue& entry : received)
        EXPECT_TRUE(entry.toObject().value("viaProxy").toBool()) << records->body;

    // Switched off, the service answers anyone again.
    const auto put = sandbox.adminClient()->Put("/__sandbox/service", R"({"proxyOnly": false})", "application/json");
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200) << put->body;
    EXPECT_NE(decoded(CallService(sandbox, "ws.vantorel.localhost", "RemindPass", RemindPassElement(11)))
                  .find("<RemindPassResult>1</RemindPassResult>"),
        std::string::npos);
}

// Starts the sandbox binary with a proxy port above 65535. It must exit with code 2 and name the
// allowed range on standard error; the test waits up to 10 seconds for it to exit.
TEST(SandboxServiceProxy, ProxyPortOptionIsChecked)
{
    QProcess process;
    process.start(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilSandbox"),
        { "--port", "0", "--proxy-port", "70000" });
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("--proxy-port takes 0 to 65535"));
}
