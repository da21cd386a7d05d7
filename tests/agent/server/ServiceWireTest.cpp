// The transport against the sandbox's copy of the maker's service: the five operations as the
// service decodes and checks them, its forward proxy's Basic challenge answered with verified
// stored credentials, its fault switches, and Abort of a call the service holds.

#include "agent/server/AuthProxy.h"
#include "agent/server/ServiceProxy.h"

#include "platform/registry/Registry.h"
#include "sandbox/SandboxProcess.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using Platform::Com::E_ABORT;
using Platform::Com::FAILED;
using Platform::Com::S_OK;

namespace {

// This host is stored as DefaultHost and is the default for Client. The fault switches are set per
// host, so faults target this one.
constexpr char kPrimary[] = "ws.vantorel.localhost";

// One sandbox process and environment serve the whole suite and are started once. SetUp clears the
// registry and the sandbox's recorded requests and faults before each test.
class ServiceWireTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The environment is created before the sandbox and deleted after it.
        s_env = new LumiveilTest::TestEnvironment;
        s_sandbox = new SandboxTest::SandboxProcess(SandboxTest::seedWith(SandboxTest::aliceAccount()));
    }
    static void TearDownTestSuite()
    {
        delete s_sandbox;
        s_sandbox = nullptr;
        delete s_env;
        s_env = nullptr;
    }

    void SetUp() override
    {
        // A sandbox that failed to start or gave no service URL stops the test here, before
        // anything is configured.
        ASSERT_TRUE(s_sandbox->started());
        ASSERT_FALSE(s_sandbox->serviceUrl().isEmpty());
        Platform::RegistryResetForTesting();
        // The proxy check asks the default host; the sandbox answers it.
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(
            key.SetStringValue(QStringLiteral("DefaultHost"), QString::fromLatin1(kPrimary)), Platform::ERROR_SUCCESS);
        // Points the endpoint at the sandbox's service. Each client then uses this endpoint with
        // the host it was given.
        ASSERT_EQ(key.SetStringValue(QStringLiteral("Endpoint"), s_sandbox->serviceUrl()), Platform::ERROR_SUCCESS);
        // Clearing what was recorded means Received and Rejected count only this test's calls.
        // Faults are cleared for all three hosts the tests use.
        Admin("DELETE", "/__sandbox/service/received");
        for (const char* host : { "ws.vantorel.localhost", "ws2.vantorel.localhost", "ws3.vantorel.localhost" })
            Admin("DELETE", std::string("/__sandbox/service/faults/") + host);
    }
    void TearDown() override
    {
        // Lets a held request end before the next case.
        Admin("POST", "/__sandbox/release");
        Platform::RegistryResetForTesting();
    }

    // Sends one request to the sandbox's admin API. Any method other than GET, PUT or POST goes
    // out as DELETE, and the compact JSON body is sent only with PUT and POST. No reply, or a
    // status of 300 or above, adds a non-fatal failure and returns an empty object, so callers
    // then read empty values.
    static QJsonObject Admin(const std::string& method, const std::string& path, const QJsonObject& body = {})
    {
        auto client = s_sandbox->adminClient();
        const std::string json = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        httplib::Result result = method == "GET" ? client->Get(path.c_str())
            : method == "PUT"                    ? client->Put(path.c_str(), json, "application/json")
            : method == "POST"                   ? client->Post(path.c_str(), json, "application/json")
                                                 : client->Delete(path.c_str());
        if (!result || result->status >= 300) {
            ADD_FAILURE() << method << " " << path << " failed";
            return {};
        }
        return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
    }

    // Both helpers fetch the same record with a separate GET each. Received holds the requests the
    // service accepted; Rejected holds those it refused.
    static QJsonArray Received() { return Admin("GET", "/__sandbox/service/received").value("received").toArray(); }
    static QJsonArray Rejected() { return Admin("GET", "/__sandbox/service/received").value("rejected").toArray(); }

    // A client as the queries make one: the configured endpoint with the chosen host.
    static LMV::CLMVT Client(const char* host = kPrimary) { return LMV::CLMVT(QString::fromLatin1(host)); }

    // Inline statics, so every test in the suite shares the one sandbox and environment.
    static inline LumiveilTest::TestEnvironment* s_env = nullptr;
    static inline SandboxTest::SandboxProcess* s_sandbox = nullptr;
    // The client ID and OEM ID sent with every call. The first test checks that each recorded
    // request carries both.
    const LMV::ClientData m_cData { 424242, QStringLiteral("VTR-OEM") };
};

// Sets canned answers for all five operations, then makes one call of each in a fixed order. It
// checks first the decoded outputs, then what the service recorded.
TEST_F(ServiceWireTest, TheServiceReadsEveryOperationAsWritten)
{
    Admin("PUT", "/__sandbox/service",
        QJsonObject {
            { "servers", QJsonArray { "ws.vantorel.localhost", "ws2.vantorel.localhost", "ws3.vantorel.localhost" } },
            { "validate",
                QJsonObject { { "ID", 77 }, { "Version", "2.0.0.1" }, { "DownloadLink", "http://dl.example/setup" },
                    { "Valid", 1 } } },
            { "sendNotifEmailResult", 1 }, { "sendPoliciesResult", 9 }, { "remindPassResult", 1 } });

    LMV::UValidationInput input;
    input.Version = QStringLiteral("1.0.0.186");
    // The ampersand and angle brackets in the name must reach the service unchanged, which checks
    // escaping on the wire.
    input.Users = { { 10, QStringLiteral("100001"), QStringLiteral("alice@example.com"), QStringLiteral("Alice & <Co>"),
        QStringLiteral("") } };
    input.Pass = QStringLiteral("admin-pw");
    input.Email = QStringLiteral("admin@example.com");
    LMV::ValidationOutput output;
    ASSERT_EQ(Client().Validate(m_cData, input, &output), S_OK);
    EXPECT_EQ(output.ID, 77);
    EXPECT_TRUE(output.hasVersion);
    EXPECT_EQ(output.Version, QStringLiteral("2.0.0.1"));
    EXPECT_EQ(output.DownloadLink, QStringLiteral("http://dl.example/setup"));
    EXPECT_EQ(output.Valid, 1);

    QStringList hosts;
    bool isArray = false;
    // This call goes through the second host. The recorded `host` of `received[1]` confirms the
    // choice reached the service.
    ASSERT_EQ(Client("ws2.vantorel.localhost").ServersList(m_cData, &hosts, &isArray), S_OK);
    EXPECT_TRUE(isArray);
    EXPECT_EQ(hosts.size(), 3);

    short sent = 0;
    ASSERT_EQ(Client().SendNotifEmail(m_cData, 1, QStringLiteral("ann@example.com"), QStringLiteral("Subject"),
                  QStringLiteral("<html>\u00e9</html>"), &sent),
        S_OK);
    EXPECT_EQ(sent, 1);
    qint64 uploaded = 0;
    const LMV::UData user { 20, QStringLiteral("li-1"), QStringLiteral("l@x"), QStringLiteral("Lin"),
        QStringLiteral("") };
    ASSERT_EQ(Client().SendPolicies(m_cData, user, QStringLiteral("policy"), &uploaded), S_OK);
    EXPECT_EQ(uploaded, 9);
    short reminded = 0;
    ASSERT_EQ(Client().RemindPass(m_cData, &reminded), S_OK);
    EXPECT_EQ(reminded, 1);

    EXPECT_TRUE(Rejected().isEmpty()) << QJsonDocument(Rejected()).toJson().toStdString();
    const QJsonArray received = Received();
    // The records arrive in call order, so index i matches `operations[i]`.
    ASSERT_EQ(received.size(), 5);
    const char* operations[] = { "Validate", "ServersList", "SendNotifEmail", "SendPolicies", "RemindPass" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(received[i]["operation"].toString(), QString::fromLatin1(operations[i]));
        EXPECT_EQ(received[i]["clientData"]["ClientID"].toInteger(), 424242);
        EXPECT_EQ(received[i]["clientData"]["OemID"].toString(), QStringLiteral("VTR-OEM"));
    }
    EXPECT_EQ(received[1]["host"].toString(), QStringLiteral("ws2.vantorel.localhost"));
    const QJsonObject checkIn = received[0]["params"]["input"].toObject();
    EXPECT_EQ(checkIn["Version"].toString(), QStringLiteral("1.0.0.186"));
    EXPECT_EQ(checkIn["Users"][0]["Name"].toString(), QStringLiteral("Alice & <Co>"));
    EXPECT_EQ(checkIn["Users"][0]["Network"].toInt(), 10);
    EXPECT_EQ(received[2]["params"]["bd"].toString(), QStringLiteral("<html>\u00e9</html>"));
    EXPECT_EQ(received[3]["params"]["user"]["Network"].toInt(), 20);
    // No proxy was set, so the request came straight to the service.
    EXPECT_FALSE(received[0]["viaProxy"].toBool());
}

// A null server list clears the outputs. They are prefilled ("stale", true) so the test shows the
// call resets them rather than leaving them as they were.
TEST_F(ServiceWireTest, ANilServerListIsNoList)
{
    Admin("PUT", "/__sandbox/service", QJsonObject { { "servers", QJsonValue::Null } });
    QStringList hosts = { QStringLiteral("stale") };
    bool isArray = true;
    ASSERT_EQ(Client().ServersList(m_cData, &hosts, &isArray), S_OK);
    EXPECT_FALSE(isArray);
    EXPECT_TRUE(hosts.isEmpty());
}

TEST_F(ServiceWireTest, ThroughTheProxyWithVerifiedStoredCredentials)
{
    // The realm holds escaped quotes, which the challenge parser must unescape.
    Admin("PUT", "/__sandbox/proxy",
        QJsonObject {
            { "user", "proxyuser" }, { "password", "proxy-secret" }, { "realm", "Vantorel \"Corp\" Proxy" } });
    const QString proxyHost = QStringLiteral("127.0.0.1");
    const int proxyPort = s_sandbox->proxyPort();
    ASSERT_GT(proxyPort, 0);

    // Without credentials the proxy challenges; the challenge names its scheme and realm.
    LMV::CLMVT first = Client();
    first.SetProxy(&proxyHost, proxyPort);
    short result = 0;
    EXPECT_TRUE(FAILED(first.RemindPass(m_cData, &result)));
    EXPECT_EQ(first.StatusCode(), 407);
    // Reads the scheme and realm from the 407 response's headers.
    CAuthHelper challenge;
    challenge.Parse(first.GetResponseHeaders());
    EXPECT_EQ(challenge.scheme, CAuthProxyInfo::Basic);
    EXPECT_EQ(challenge.realm, QStringLiteral("Vantorel \"Corp\" Proxy"));

    // Wrong credentials are not stored; the right ones are, after the proxy took them.
    CAuthProxyInfo credentials;
    credentials.scheme = CAuthProxyInfo::Basic;
    // The credentials name the same host and port the clients use for SetProxy.
    credentials.host = proxyHost;
    credentials.port = proxyPort;
    credentials.user = QStringLiteral("proxyuser");
    credentials.password = QStringLiteral("wrong");
    EXPECT_FALSE(credentials.SaveVerified());
    credentials.password = QStringLiteral("proxy-secret");
    EXPECT_TRUE(credentials.SaveVerified());

    // The stored Basic credentials go with the call.
    LMV::CLMVT second = Client();
    second.SetProxy(&proxyHost, proxyPort);
    second.SetBasicProxyHeader(1);
    ASSERT_EQ(second.RemindPass(m_cData, &result), S_OK);
    const QJsonArray received = Received();
    ASSERT_EQ(received.size(), 1);
    // SetUp cleared the record, and the first call was refused at the proxy. So exactly one entry
    // here, marked `viaProxy`, shows that only the authenticated call reached the service.
    EXPECT_TRUE(received[0]["viaProxy"].toBool());
}

// Each switch is set on the primary host only. The "500" kind answers with status 500. The
// "malformed" kind answers 200, yet the call still fails. The final call through the third host
// succeeds, which shows a fault stays with its host.
TEST_F(ServiceWireTest, TheServicesFaultsFailTheCall)
{
    struct Case {
        const char* kind;
        long status;
        const char* why;
    };
    const Case cases[] = {
        { "500", 500, "a soap:Server fault" },
        { "malformed", 200, "an answer that neither decodes nor parses" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each iteration overwrites the previous fault kind for the same host.
        Admin("PUT", std::string("/__sandbox/service/faults/") + kPrimary, QJsonObject { { "kind", c.kind } });
        LMV::CLMVT client = Client();
        short result = 0;
        EXPECT_TRUE(FAILED(client.RemindPass(m_cData, &result)));
        EXPECT_EQ(client.StatusCode(), c.status);
    }
    LMV::CLMVT other = Client("ws3.vantorel.localhost");
    short result = 0;
    EXPECT_EQ(other.RemindPass(m_cData, &result), S_OK);
}

// The "hang" switch holds the call, which runs on another thread. The lambda captures the client
// by reference, so the client must outlive the future.
TEST_F(ServiceWireTest, AbortEndsACallTheServiceHoldsWithinASecond)
{
    Admin("PUT", std::string("/__sandbox/service/faults/") + kPrimary, QJsonObject { { "kind", "hang" } });
    LMV::CLMVT client = Client();
    auto call = std::async(std::launch::async, [&client, this] {
        short result = 0;
        return client.RemindPass(m_cData, &result);
    });
    // The request is recorded before the switch holds it.
    for (int i = 0; i < 100 && Received().isEmpty(); ++i)
        ASSERT_EQ(call.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    ASSERT_EQ(Received().size(), 1);
    const auto aborted = std::chrono::steady_clock::now();
    // Abort is called from this thread while the worker is blocked in RemindPass.
    client.Abort();
    // The call must finish within 5 s at most and return E_ABORT. The tighter check below requires
    // it to end within one second of Abort.
    ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(call.get(), E_ABORT);
    EXPECT_LT(std::chrono::steady_clock::now() - aborted, std::chrono::seconds(1));
}

} // namespace
