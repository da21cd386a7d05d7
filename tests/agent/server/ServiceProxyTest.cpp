// The service proxy's five operations against the test's own service: the request elements it
// writes (children in order, in the service namespace, nil strings) and the answers it reads.

#include "agent/server/ServiceProxy.h"

#include "TestHttpServer.h"
#include "agent/server/BodyCodec.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>

using LumiveilTest::CRecordedRequest;
using LumiveilTest::CTestHttpServer;
using Platform::Com::FAILED;
using Platform::Com::S_OK;

namespace {

// Namespace of every operation element the proxy writes and every answer element it reads; the
// expected request texts are built from it.
const std::string kNs = "http://ws.vantorel.com/lumiveil/";

// A service that answers every call with one bare answer element, encoded as the real one
// does, and keeps the operation elements it received.
class CTestService {
public:
    explicit CTestService(const CServiceSettings& settings)
        : m_settings(settings)
        , m_server([this](const CRecordedRequest& request, httplib::Response& response) {
            std::lock_guard lock(m_mutex);
            m_received.append(
                DecipherAndInflate(QByteArray::fromStdString(request.body), m_settings.bodyKey, m_settings.bodyIv));
            response.status = m_status;
            const QByteArray body
                = m_encode ? EncodeRequestBody(m_answer, m_settings.bodyKey, m_settings.bodyIv) : m_answer;
            response.set_content(body.toStdString(), "text/xml");
        })
    {
    }

    // Sets the answer for every later call until it is changed; status and encoding default to an
    // ordinary encoded 200.
    void Answer(const QByteArray& text, int status = 200, bool encode = true)
    {
        std::lock_guard lock(m_mutex);
        m_answer = text;
        m_status = status;
        m_encode = encode;
    }
    // The last operation element received, without its terminating NUL.
    std::string Received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received.isEmpty() ? std::string() : m_received.last().chopped(1).toStdString();
    }
    int Port() const { return m_server.Port(); }

private:
    // Members are built in declaration order, so the settings, mutex and answer exist before
    // m_server starts serving.
    const CServiceSettings m_settings;
    mutable std::mutex m_mutex;
    QByteArray m_answer;
    int m_status = 200;
    bool m_encode = true;
    QList<QByteArray> m_received;
    // Declared last, so it is constructed last and destroyed first, stopping the handler before
    // the members it touches are destroyed.
    CTestHttpServer m_server;
};

class ServiceProxyTest : public ::testing::Test {
protected:
    ServiceProxyTest()
        : m_service(m_settings)
    {
        // The endpoint can only be filled in once the test service holds its port. The service
        // keeps its own copy of the settings, taken earlier, but uses only the key and IV from it.
        m_settings.endpoint
            = QStringLiteral("http://ws.vantorel.localhost:%1/lumiveil/Service.asmx").arg(m_service.Port());
    }
    // Resetting the registry before and after each case keeps values written by one case out of
    // the next.
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LMV::CLMVT Client() const { return LMV::CLMVT(QStringLiteral("127.0.0.1"), m_settings); }

    static QByteArray Response(const char* operation, const QByteArray& result)
    {
        return "<" + QByteArray(operation) + "Response xmlns=\"" + QByteArray::fromStdString(kNs) + "\"><" + operation
            + "Result>" + result + "</" + operation + "Result></" + operation + "Response>";
    }

    LumiveilTest::TestEnvironment m_env;
    CServiceSettings m_settings = DefaultServiceSettings();
    CTestService m_service;
    const LMV::ClientData m_cData { 42, QStringLiteral("VTR-OEM") };
};

TEST_F(ServiceProxyTest, ReplacesTheEndpointsHostWithTheServiceHost)
{
    const LMV::CLMVT chosen(QStringLiteral("127.0.0.1"), m_settings);
    EXPECT_EQ(chosen.Endpoint(), QStringLiteral("http://127.0.0.1:%1/lumiveil/Service.asmx").arg(m_service.Port()));
    EXPECT_EQ(chosen.GetHostName(), QStringLiteral("127.0.0.1"));
    const LMV::CLMVT unchanged(QString(), m_settings);
    // An empty host leaves the endpoint as configured.
    EXPECT_EQ(unchanged.Endpoint(), m_settings.endpoint);
}

TEST_F(ServiceProxyTest, ChecksInWithTheRecordsInTheirOrder)
{
    m_service.Answer(Response("Validate",
        "<ID>4294967297</ID><Version>2.0.0.1</Version><DownloadLink>http://dl.example/setup.exe</DownloadLink>"
        "<Valid>1</Valid><Register>0</Register><MsgID>5</MsgID><MsgTitle>t</MsgTitle><MsgUrl xsi:nil=\"true\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/><NotifUrl>n</NotifUrl>"));
    LMV::UValidationInput input;
    input.Version = QStringLiteral("1.0.0.186");
    // The first record has a null location and an ampersand in its name. The second holds empty
    // strings, which must be written differently from null.
    input.Users
        = { { 10, QStringLiteral("1001"), QStringLiteral("ann@example.com"), QStringLiteral("Ann & Bo"), QString() },
              { 0, QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("") } };
    input.Pass = QStringLiteral("pw");
    input.Email = QStringLiteral("admin@example.com");
    LMV::ValidationOutput output;
    LMV::CLMVT client = Client();
    ASSERT_EQ(client.Validate(m_cData, input, &output), S_OK);

    // Children go out in declaration order, & is escaped as &amp;, the null location is written as
    // xsi:nil and the empty strings as empty elements.
    EXPECT_EQ(m_service.Received(),
        "<Validate xmlns=\"" + kNs
            + "\"><cData><ClientID>42</ClientID><OemID>VTR-OEM</OemID></cData>"
              "<input><Version>1.0.0.186</Version><Users>"
              "<UData><Network>10</Network><ID>1001</ID><Email>ann@example.com</Email><Name>Ann &amp; Bo</Name>"
              "<Loc xsi:nil=\"true\"/></UData>"
              "<UData><Network>0</Network><ID></ID><Email></Email><Name></Name><Loc></Loc></UData>"
              "</Users><Pass>pw</Pass><Email>admin@example.com</Email></input></Validate>");
    // The ID is 2^32 + 1, so a 32-bit read would lose it.
    EXPECT_EQ(output.ID, 4294967297LL);
    EXPECT_TRUE(output.hasVersion);
    EXPECT_EQ(output.Version, QStringLiteral("2.0.0.1"));
    EXPECT_TRUE(output.hasDownloadLink);
    EXPECT_EQ(output.DownloadLink, QStringLiteral("http://dl.example/setup.exe"));
    EXPECT_EQ(output.Valid, 1);
    EXPECT_EQ(output.Register, 0);
    EXPECT_EQ(output.MsgID, 5);
    EXPECT_EQ(output.MsgTitle, QStringLiteral("t"));
    // A nil MsgUrl is read as a null string.
    EXPECT_TRUE(output.MsgUrl.isNull());
    EXPECT_EQ(output.NotifUrl, QStringLiteral("n"));
}

TEST_F(ServiceProxyTest, ACheckInWithoutUpdateNoticeSaysSo)
{
    m_service.Answer(Response("Validate",
        "<ID>0</ID><Version xsi:nil=\"true\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
        "<Valid>0</Valid><Register>0</Register><MsgID>0</MsgID>"));
    LMV::ValidationOutput output;
    LMV::CLMVT client = Client();
    ASSERT_EQ(client.Validate(m_cData, {}, &output), S_OK);
    EXPECT_EQ(output.ID, 0);
    // A nil Version and a missing DownloadLink both leave their has-flags false.
    EXPECT_FALSE(output.hasVersion);
    EXPECT_FALSE(output.hasDownloadLink);
}

TEST_F(ServiceProxyTest, ReadsTheServerList)
{
    struct Case {
        QByteArray result;
        bool isArray;
        QStringList hosts;
        const char* why;
    };
    // An empty result element is still an array, with no hosts; a nil result reports no array at
    // all.
    const Case cases[] = {
        { Response("ServersList", "<string>ws.vantorel.localhost</string><string>ws2.vantorel.localhost</string>"),
            true, { QStringLiteral("ws.vantorel.localhost"), QStringLiteral("ws2.vantorel.localhost") }, "two hosts" },
        { Response("ServersList", ""), true, {}, "an empty list" },
        { "<ServersListResponse xmlns=\"" + QByteArray::fromStdString(kNs)
                + "\"><ServersListResult xsi:nil=\"true\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"/></ServersListResponse>",
            false, {}, "nil" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_service.Answer(c.result);
        // hosts starts with a stale entry and isArray with the opposite of the expected value, so
        // the call has to overwrite both.
        QStringList hosts = { QStringLiteral("stale") };
        bool isArray = !c.isArray;
        LMV::CLMVT client = Client();
        ASSERT_EQ(client.ServersList(m_cData, &hosts, &isArray), S_OK);
        EXPECT_EQ(isArray, c.isArray);
        EXPECT_EQ(hosts, c.hosts);
        EXPECT_EQ(m_service.Received(),
            "<ServersList xmlns=\"" + kNs
                + "\"><cData><ClientID>42</ClientID><OemID>VTR-OEM</OemID></cData></ServersList>");
    }
}

TEST_F(ServiceProxyTest, SendsANotificationEMail)
{
    m_service.Answer(Response("SendNotifEmail", "1"));
    short result = 0;
    LMV::CLMVT client = Client();
    ASSERT_EQ(client.SendNotifEmail(m_cData, 1, QStringLiteral("ann@example.com"), QStringLiteral("Subject <1>"),
                  QStringLiteral("<html>body</html>"), &result),
        S_OK);
    EXPECT_EQ(result, 1);
    // The angle brackets in the subject and body are escaped in the request, and h goes out as its
    // number.
    EXPECT_EQ(m_service.Received(),
        "<SendNotifEmail xmlns=\"" + kNs
            + "\"><cData><ClientID>42</ClientID><OemID>VTR-OEM</OemID></cData><h>1</h>"
              "<e>ann@example.com</e><sub>Subject "
              "&lt;1&gt;</sub><bd>&lt;html&gt;body&lt;/html&gt;</bd></SendNotifEmail>");
}

TEST_F(ServiceProxyTest, UploadsPolicies)
{
    // 1234567890123 exceeds 32 bits, so the qint64 result must be read whole.
    m_service.Answer(Response("SendPolicies", "1234567890123"));
    qint64 result = 0;
    LMV::CLMVT client = Client();
    // NetworkCode gives this network 30, which is written as the user's Network element.
    const LMV::UData user { NetworkCode(QStringLiteral("Twitter")), QStringLiteral("t1"), QStringLiteral("t@x"),
        QStringLiteral("Tee"), QStringLiteral("") };
    ASSERT_EQ(client.SendPolicies(m_cData, user, QStringLiteral("policy text"), &result), S_OK);
    EXPECT_EQ(result, 1234567890123LL);
    EXPECT_EQ(m_service.Received(),
        "<SendPolicies xmlns=\"" + kNs
            + "\"><cData><ClientID>42</ClientID><OemID>VTR-OEM</OemID></cData>"
              "<user><Network>30</Network><ID>t1</ID><Email>t@x</Email><Name>Tee</Name><Loc></Loc></user>"
              "<policies>policy text</policies></SendPolicies>");
}

TEST_F(ServiceProxyTest, AsksForThePasswordReminder)
{
    m_service.Answer(Response("RemindPass", "0"));
    // The result starts at 5, so reading the answer's 0 is visible.
    short result = 5;
    LMV::CLMVT client = Client();
    ASSERT_EQ(client.RemindPass(m_cData, &result), S_OK);
    EXPECT_EQ(result, 0);
}

TEST_F(ServiceProxyTest, FailsOnFaultsAndAnswersWithoutTheResult)
{
    struct Case {
        QByteArray answer;
        int status;
        bool encode;
        const char* why;
    };
    // Each answer must fail the call: a SOAP fault with status 500, a result that is not a number,
    // 70000 above the largest short, another operation's answer, a truncated element, unencoded
    // bytes that are not XML, and a 202 with no body.
    const Case cases[] = {
        { "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
          "<faultcode>soap:Server</faultcode><faultstring>down</faultstring></soap:Fault></soap:Body></soap:Envelope>",
            500, false, "a fault" },
        { Response("RemindPass", "x"), 200, true, "a result that is not a number" },
        { Response("RemindPass", "70000"), 200, true, "a result out of range" },
        { Response("SendPolicies", "1"), 200, true, "the answer of another operation" },
        { "<RemindPassResponse xmlns=\"" + QByteArray::fromStdString(kNs) + "\"><RemindPassResult>1</RemindPass", 200,
            true, "malformed" },
        { "garbage", 200, false, "neither encoded nor XML" },
        { "", 202, false, "no answer at all" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        m_service.Answer(c.answer, c.status, c.encode);
        short result = 0;
        LMV::CLMVT client = Client();
        // Only the failure is checked, not which code comes back.
        EXPECT_TRUE(FAILED(client.RemindPass(m_cData, &result)));
    }
}

TEST(NetworkCodeTest, NamesEachNetworksCode)
{
    struct Case {
        const char* orgName;
        int code;
    };
    // Names must match exactly: a lower-case spelling, an unknown network and the empty name all
    // give 0.
    const Case cases[] = { { "Facebook", 10 }, { "LinkedIn", 20 }, { "Twitter", 30 }, { "Google+", 40 },
        { "facebook", 0 }, { "MySpace", 0 }, { "", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orgName);
        EXPECT_EQ(NetworkCode(QString::fromLatin1(c.orgName)), c.code);
    }
}

} // namespace
