// The SOAP client against the test's own HTTP server: what it sends, how it treats each status,
// the proxy choice and its Basic header, and Abort from another thread.

#include "agent/server/SoapClient.h"

#include "StoredProxyRecord.h"
#include "TestHttpServer.h"
#include "agent/server/AuthProxy.h"
#include "agent/server/BodyCodec.h"
#include "agent/server/ProxyChoice.h"
#include "common/ProtectedRegKey.h"
#include "common/WriteableHKCU.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>

using LumiveilTest::CRecordedRequest;
using LumiveilTest::CTestHttpServer;
using Platform::Com::E_ABORT;
using Platform::Com::FAILED;
using Platform::Com::HRESULT;
using Platform::Com::S_OK;
using Platform::Com::SUCCEEDED;

namespace {

const QByteArray kRequest = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                            "<RemindPass xmlns=\"http://ws.vantorel.com/lumiveil/\"><cData><ClientID>7</ClientID>"
                            "<OemID>X</OemID></cData></RemindPass></soap:Body></soap:Envelope>";

QByteArray Fixture(const QString& name)
{
    QFile file(QStringLiteral(LUMIVEIL_SERVER_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return name.endsWith(QStringLiteral(".hex")) ? QByteArray::fromHex(data.trimmed()) : data;
}

// Sets an environment variable for the scope and restores it afterwards.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const QByteArray& value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = QByteArray(old);
        if (value.isNull())
            ::unsetenv(name);
        else
            ::setenv(name, value.constData(), 1);
    }
    ~CScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->constData(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

class SoapClientTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    static QString Endpoint(const CTestHttpServer& server)
    {
        return QString::fromStdString(server.Address("/lumiveil/Service.asmx"));
    }

    LumiveilTest::TestEnvironment m_env;
    const CServiceSettings m_settings = DefaultServiceSettings();
    // No proxy of the environment unless a test sets one.
    CScopedEnv m_httpProxy { "http_proxy", QByteArray() };
    CScopedEnv m_httpProxyUpper { "HTTP_PROXY", QByteArray() };
};

TEST_F(SoapClientTest, PostsTheEncodedOperationWithItsHeaders)
{
    CTestHttpServer server([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    CSoapClient client(Endpoint(server), m_settings);
    QByteArray answer;
    EXPECT_EQ(client.SendRequest(QStringLiteral("RemindPass"), kRequest, &answer), S_OK);

    ASSERT_EQ(server.Requests().size(), 1u);
    const CRecordedRequest request = server.Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/lumiveil/Service.asmx");
    EXPECT_EQ(request.Header("SOAPAction"), "\"http://ws.vantorel.com/lumiveil/RemindPass\"");
    EXPECT_EQ(request.Header("Encryption"), "e1z1");
    EXPECT_EQ(request.Header("Accept"), "text/xml");
    EXPECT_EQ(request.Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
    EXPECT_FALSE(request.HasHeader("Proxy-Authorization"));
    EXPECT_EQ(QByteArray::fromStdString(request.body).toHex(),
        EncodeRequestBody(kRequest, m_settings.bodyKey, m_settings.bodyIv).toHex());
    EXPECT_EQ(DecipherAndInflate(QByteArray::fromStdString(request.body), m_settings.bodyKey, m_settings.bodyIv),
        ExtractSoapBody(kRequest) + '\0');
}

TEST_F(SoapClientTest, TreatsEachStatusAsTheServiceMeansIt)
{
    const std::string encoded = Fixture(QStringLiteral("response_bare.hex")).toStdString();
    const QByteArray decoded = Fixture(QStringLiteral("response_bare.txt"));
    const std::string fault
        = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
          "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Server was unable "
          "to process request.</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    const std::string plain = "<soap:Envelope><soap:Body><Plain/></soap:Body></soap:Envelope>";
    struct Case {
        int status;
        std::string body;
        bool succeeds;
        QByteArray answer;
        const char* faultString;
        const char* why;
    };
    const Case cases[] = {
        { 200, encoded, true, decoded, "", "200: the decoded answer" },
        { 200, plain, true, QByteArray::fromStdString(plain), "", "200 that does not decode: the raw body" },
        { 202, "", true, QByteArray(), "", "202: success without answer" },
        { 500, fault, false, QByteArray::fromStdString(fault), "Server was unable to process request.",
            "500: the fault from the raw body" },
        { 404, "not here", false, QByteArray(), "", "any other status fails" },
        { 302, "", false, QByteArray(), "", "a redirect without a location fails" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CTestHttpServer server([&c](const CRecordedRequest&, httplib::Response& response) {
            response.status = c.status;
            response.set_content(c.body, "text/xml");
        });
        CSoapClient client(Endpoint(server), m_settings);
        QByteArray answer = "left over";
        const HRESULT hr = client.SendRequest(QStringLiteral("RemindPass"), kRequest, &answer);
        EXPECT_EQ(SUCCEEDED(hr), c.succeeds);
        EXPECT_EQ(client.StatusCode(), c.status);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(client.FaultString(), QString::fromLatin1(c.faultString));
        EXPECT_TRUE(client.GetResponseHeaders().startsWith(QStringLiteral("HTTP/1.1 %1").arg(c.status)));
    }
}

TEST_F(SoapClientTest, KeepsTheFaultCodeAndTheProxysChallengeHeaders)
{
    CTestHttpServer server([](const CRecordedRequest&, httplib::Response& response) {
        response.status = 407;
        response.set_header("Proxy-Authenticate", "Basic realm=\"corp\"");
    });
    CSoapClient client(QStringLiteral("http://ws.vantorel.com/lumiveil/Service.asmx"), m_settings);
    const QString proxyHost = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(client.SetProxy(&proxyHost, server.Port()));
    EXPECT_TRUE(FAILED(client.SendRequest(QStringLiteral("Validate"), kRequest, nullptr)));
    EXPECT_EQ(client.StatusCode(), 407);
    EXPECT_TRUE(client.GetResponseHeaders().contains(QStringLiteral("Proxy-Authenticate: Basic realm=\"corp\"")));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "http://ws.vantorel.com/lumiveil/Service.asmx");
}

TEST_F(SoapClientTest, SendsTheStoredBasicCredentialsToTheProxyOnlyWhenAsked)
{
    CTestHttpServer proxy([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    const QString proxyHost = QStringLiteral("127.0.0.1");
    struct Case {
        const char* stored;
        int flag;
        const char* header;
        const char* why;
    };
    const Case cases[] = {
        { "1\nproxy\n3128\nbob\nright\n", 1, "Basic Ym9iOnJpZ2h0", "flag 1 with stored Basic credentials" },
        { "1\nproxy\n3128\nbob\nright\n", 0, nullptr, "flag 0" },
        { "2\nproxy\n3128\nbob\nright\n", 1, nullptr, "stored NTLM credentials" },
        { "1\nproxy\n3128\nbob\nright", 1, nullptr, "stored record unusable" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ServerTest::StoreProxyRecord(QString::fromLatin1(c.stored));
        CSoapClient client(QStringLiteral("http://ws.vantorel.com/lumiveil/Service.asmx"), m_settings);
        ASSERT_TRUE(client.SetProxy(&proxyHost, proxy.Port()));
        client.SetBasicProxyHeader(c.flag);
        EXPECT_EQ(client.SendRequest(QStringLiteral("Validate"), kRequest, nullptr), S_OK);
        const CRecordedRequest request = proxy.Requests().back();
        if (c.header)
            EXPECT_EQ(request.Header("Proxy-Authorization"), c.header);
        else
            EXPECT_FALSE(request.HasHeader("Proxy-Authorization"));
    }
}

TEST_F(SoapClientTest, NtlmCredentialsAnswerTheProxyWithTheNtlmHandshake)
{
    CTestHttpServer proxy([](const CRecordedRequest&, httplib::Response& response) {
        response.status = 407;
        response.set_header("Proxy-Authenticate", "NTLM");
    });
    CSoapClient client(QStringLiteral("http://ws.vantorel.com/lumiveil/Service.asmx"), m_settings);
    const QString proxyHost = QStringLiteral("127.0.0.1");
    client.SetProxy(&proxyHost, proxy.Port());
    CAuthProxyInfo credentials;
    credentials.scheme = CAuthProxyInfo::Ntlm;
    credentials.user = QStringLiteral("bob");
    credentials.password = QStringLiteral("pw");
    client.SetNtlmCredentials(credentials);
    EXPECT_TRUE(FAILED(client.SendRequest(QStringLiteral("Validate"), kRequest, nullptr)));
    EXPECT_EQ(client.StatusCode(), 407);
    ASSERT_FALSE(proxy.Requests().empty());
    EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization").rfind("NTLM TlRMTVNTUAAB", 0), 0u);
}

TEST_F(SoapClientTest, TheSystemProxyComesFromTheEnvironmentOnlyWhenAskedFor)
{
    CTestHttpServer service([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    CTestHttpServer proxy([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    CScopedEnv env("http_proxy", QByteArray::fromStdString(proxy.Address("")));

    // Without SetProxy: straight to the service, whatever the environment says.
    CSoapClient direct(Endpoint(service), m_settings);
    EXPECT_EQ(direct.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr), S_OK);
    EXPECT_EQ(service.Requests().size(), 1u);
    EXPECT_TRUE(proxy.Requests().empty());

    // SetProxy(null): the environment's proxy.
    CSoapClient proxied(Endpoint(service), m_settings);
    EXPECT_TRUE(proxied.SetProxy(nullptr, 0));
    EXPECT_EQ(proxied.ProxyHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(proxied.ProxyPort(), proxy.Port());
    EXPECT_EQ(proxied.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr), S_OK);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].target, Endpoint(service).toStdString());
}

TEST_F(SoapClientTest, WithoutASystemProxyTheCallGoesDirect)
{
    CTestHttpServer service([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    CSoapClient client(Endpoint(service), m_settings);
    const QString proxyHost = QStringLiteral("proxy.invalid");
    client.SetProxy(&proxyHost, 3128);
    EXPECT_FALSE(client.SetProxy(nullptr, 0));
    EXPECT_TRUE(client.ProxyHost().isEmpty());
    EXPECT_EQ(client.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr), S_OK);
    EXPECT_EQ(service.Requests().size(), 1u);
}

TEST_F(SoapClientTest, NamesTheEndpointsHost)
{
    CSoapClient client(QStringLiteral("http://ws2.vantorel.localhost:8080/lumiveil/Service.asmx"), m_settings);
    EXPECT_EQ(client.GetHostName(), QStringLiteral("ws2.vantorel.localhost"));
}

TEST_F(SoapClientTest, AnHttpsEndpointThatFailsVerificationIsAnError)
{
    // A plain HTTP server behind an https address: the TLS handshake fails, and the call with
    // it; nothing is sent in clear instead.
    CTestHttpServer server([](const CRecordedRequest&, httplib::Response& response) { response.status = 202; });
    CSoapClient client(QStringLiteral("https://127.0.0.1:%1/lumiveil/Service.asmx").arg(server.Port()), m_settings);
    EXPECT_TRUE(FAILED(client.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr)));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SoapClientTest, AbortFromAnotherThreadEndsABlockedCallAtOnce)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    CTestHttpServer server([released](const CRecordedRequest&, httplib::Response& response) {
        // The service does not answer until the test lets it.
        released.wait_for(std::chrono::seconds(30));
        response.status = 202;
    });
    CSoapClient client(Endpoint(server), m_settings);
    auto call = std::async(
        std::launch::async, [&client] { return client.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr); });
    ASSERT_TRUE(server.WaitForRequests(1, 10000));
    const auto aborted = std::chrono::steady_clock::now();
    client.Abort();
    ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto took = std::chrono::steady_clock::now() - aborted;
    EXPECT_EQ(call.get(), E_ABORT);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    release.set_value();

    // An aborted client makes no further call.
    EXPECT_EQ(client.SendRequest(QStringLiteral("RemindPass"), kRequest, nullptr), E_ABORT);
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace

namespace {

TEST(ProxyChoiceTest, ReadsProxyAddressesAsTheSystemSettingWritesThem)
{
    struct Case {
        const char* text;
        bool parses;
        const char* host;
        int port;
    };
    const Case cases[] = {
        { "proxy.corp:3128", true, "proxy.corp", 3128 },
        { "proxy.corp", true, "proxy.corp", 80 },
        { "http://proxy.corp:8080/", true, "proxy.corp", 8080 },
        { "http://user:secret@proxy.corp:8081", true, "proxy.corp", 8081 },
        { "  10.0.0.1:80  ", true, "10.0.0.1", 80 },
        { "", false, "", 0 },
        { "http://", false, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CProxyAddress address;
        EXPECT_EQ(ParseProxyAddress(QString::fromLatin1(c.text), &address), c.parses);
        if (c.parses) {
            EXPECT_EQ(address.host, QString::fromLatin1(c.host));
            EXPECT_EQ(address.port, c.port);
        }
    }
}

TEST(ProxyChoiceTest, TheSystemProxyIsHttpProxyThenItsUpperCaseForm)
{
    CProxyAddress address;
    {
        CScopedEnv lower("http_proxy", "lower.example:1");
        CScopedEnv upper("HTTP_PROXY", "upper.example:2");
        ASSERT_TRUE(SystemProxy(&address));
        EXPECT_EQ(address.host, QStringLiteral("lower.example"));
    }
    {
        CScopedEnv lower("http_proxy", QByteArray());
        CScopedEnv upper("HTTP_PROXY", "upper.example:2");
        ASSERT_TRUE(SystemProxy(&address));
        EXPECT_EQ(address.host, QStringLiteral("upper.example"));
        EXPECT_EQ(address.port, 2);
    }
    CScopedEnv lower("http_proxy", QByteArray());
    CScopedEnv upper("HTTP_PROXY", QByteArray());
    CScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray());
    EXPECT_FALSE(SystemProxy(&address));
}

// A session's desktop and its files: a private configuration folder, and a gsettings on PATH
// that answers from a table, so that no setting of the machine's own desktop is read.
class DesktopProxyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    void WriteKioslaverc(const QByteArray& text)
    {
        QFile file(m_dir.path() + QStringLiteral("/kioslaverc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // gsettings printing mode, host and port (as GNOME prints them) for the proxy keys.
    void FakeGsettings(const char* mode, const char* host, const char* port)
    {
        QFile script(m_dir.path() + QStringLiteral("/gsettings"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "case \"$2 $3\" in\n"
                                    "'org.gnome.system.proxy mode') echo \"%1\" ;;\n"
                                    "'org.gnome.system.proxy.http host') echo \"%2\" ;;\n"
                                    "'org.gnome.system.proxy.http port') echo \"%3\" ;;\n"
                                    "*) exit 1 ;;\n"
                                    "esac\n")
                         .arg(QLatin1String(mode), QLatin1String(host), QLatin1String(port))
                         .toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QTemporaryDir m_dir;
    CScopedEnv m_lower { "http_proxy", QByteArray() };
    CScopedEnv m_upper { "HTTP_PROXY", QByteArray() };
    CScopedEnv m_config { "XDG_CONFIG_HOME", m_dir.path().toUtf8() };
    CScopedEnv m_path { "PATH", (m_dir.path() + QStringLiteral(":/usr/bin:/bin")).toUtf8() };
};

TEST_F(DesktopProxyTest, KdesManualProxyIsReadUnderKde)
{
    const struct {
        const char* file;
        const char* host; // null: no proxy
        int port;
    } cases[] = {
        { "[Proxy Settings]\nProxyType=1\nhttpProxy=http://kde.example:3128\n", "kde.example", 3128 },
        { "[Proxy Settings]\nProxyType=1\nhttpProxy=http://kde.example 8080\n", "kde.example", 8080 },
        { "[Proxy Settings]\nProxyType=1\nhttpProxy=kde.example\n", "kde.example", 80 },
        { "[Proxy Settings]\nProxyType=0\nhttpProxy=http://kde.example:3128\n", nullptr, 0 },
        { "[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad/wpad.dat\n", nullptr, 0 },
        { "[Proxy Settings]\nProxyType=1\n", nullptr, 0 },
    };
    CScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteKioslaverc(c.file);
        CProxyAddress address;
        ASSERT_EQ(SystemProxy(&address), c.host != nullptr);
        if (c.host) {
            EXPECT_EQ(address.host, QLatin1String(c.host));
            EXPECT_EQ(address.port, c.port);
        }
    }
}

TEST_F(DesktopProxyTest, GnomesManualProxyIsReadUnderGnomeAndItsKin)
{
    const struct {
        const char* desktop;
        const char* mode;
        const char* host;
        const char* port;
        const char* expectedHost; // null: no proxy
        int expectedPort;
    } cases[] = {
        { "ubuntu:GNOME", "'manual'", "'gnome.example'", "8080", "gnome.example", 8080 },
        { "X-Cinnamon", "'manual'", "'gnome.example'", "0", "gnome.example", 80 },
        { "GNOME", "'none'", "'gnome.example'", "8080", nullptr, 0 },
        { "GNOME", "'auto'", "'gnome.example'", "8080", nullptr, 0 },
        { "GNOME", "'manual'", "''", "8080", nullptr, 0 },
        { "GNOME", "'manual'", "'gnome.example:1/x'", "8080", nullptr, 0 },
        { "XFCE", "'manual'", "'gnome.example'", "8080", nullptr, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.desktop) + " " + c.mode + " " + c.host);
        FakeGsettings(c.mode, c.host, c.port);
        CScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        CProxyAddress address;
        ASSERT_EQ(SystemProxy(&address), c.expectedHost != nullptr);
        if (c.expectedHost) {
            EXPECT_EQ(address.host, QLatin1String(c.expectedHost));
            EXPECT_EQ(address.port, c.expectedPort);
        }
    }
}

TEST_F(DesktopProxyTest, TheEnvironmentComesBeforeTheDesktop)
{
    WriteKioslaverc("[Proxy Settings]\nProxyType=1\nhttpProxy=http://kde.example:3128\n");
    CScopedEnv desktop("XDG_CURRENT_DESKTOP", "KDE");
    CScopedEnv lower("http_proxy", "env.example:9");
    CProxyAddress address;
    ASSERT_TRUE(SystemProxy(&address));
    EXPECT_EQ(address.host, QStringLiteral("env.example"));
    ASSERT_TRUE(DesktopProxy(&address));
    EXPECT_EQ(address.host, QStringLiteral("kde.example"));
}

} // namespace
