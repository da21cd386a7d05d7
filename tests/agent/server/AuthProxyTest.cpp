// The stored proxy record (format, validity, equality, verification before it is written) and
// the reading of a proxy's challenge.

#include "agent/server/AuthProxy.h"

#include "StoredProxyRecord.h"
#include "TestHttpServer.h"
#include "common/ProtectedRegKey.h"
#include "common/WriteableHKCU.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using LumiveilTest::CRecordedRequest;
using LumiveilTest::CTestHttpServer;

namespace {

// Every test starts and ends with a reset registry, so a record stored by StoreProxyRecord or
// SaveVerified never reaches the next test.
class AuthProxyTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // The stored text, read back through the protected key; empty when absent.
    static QString Stored()
    {
        // The key under the writable current-user root is opened for reading only; when it is
        // missing the empty string means nothing is stored.
        const CWriteableHKCU root;
        Platform::HKEY key = nullptr;
        if (Platform::RegOpenKeyEx(root.Get(), QStringLiteral("Software\\Vantorel"), 0, Platform::KEY_READ, &key)
            != Platform::ERROR_SUCCESS)
            return {};
        CProtectedRegKey protectedKey;
        // Attach gives the opened handle to the wrapper, so QueryValue reads ProxyAuth from that
        // key.
        protectedKey.Attach(key);
        QString text;
        protectedKey.QueryValue(&text, QStringLiteral("ProxyAuth"), 1024);
        return text;
    }

    // Takes the scheme as a raw integer so tests can build out-of-range schemes such as 0 and 3.
    static CAuthProxyInfo Record(
        int scheme, const QString& host, int port, const QString& user, const QString& password)
    {
        CAuthProxyInfo record;
        record.scheme = scheme;
        record.host = host;
        record.port = port;
        record.user = user;
        record.password = password;
        return record;
    }

    LumiveilTest::TestEnvironment m_env;
};

// A proxy that takes "bob:right" in Basic and refuses everything else with 407.
CTestHttpServer::Handler BasicProxy()
{
    return [](const CRecordedRequest& request, httplib::Response& response) {
        if (request.Header("Proxy-Authorization") == "Basic Ym9iOnJpZ2h0") {
            response.status = 200;
            response.set_content("ok", "text/plain");
        } else {
            // Any other header, or none, gets 407 with a Basic challenge, the one answer that
            // TestCredentials treats as a refusal.
            response.status = 407;
            response.set_header("Proxy-Authenticate", "Basic realm=\"corp\"");
        }
    };
}

// Fields come in the order scheme, host, port, user, password, each followed by a line feed; an
// empty password still ends with its line feed, which leaves an empty fifth line.
TEST_F(AuthProxyTest, FormatsTheRecordAsFiveLinesEachEndedByALineFeed)
{
    EXPECT_EQ(
        Record(2, QStringLiteral("proxy.example"), 8080, QStringLiteral("bob"), QStringLiteral("pw")).FormatRecord(),
        QStringLiteral("2\nproxy.example\n8080\nbob\npw\n"));
    EXPECT_EQ(Record(1, QStringLiteral("p"), 0, QStringLiteral("u"), QString()).FormatRecord(),
        QStringLiteral("1\np\n0\nu\n\n"));
}

TEST_F(AuthProxyTest, LoadsOnlyUsableStoredRecords)
{
    struct Case {
        const char* text;
        bool usable;
        const char* why;
    };
    // Each text is stored and loaded through LoadSaved and also parsed directly, and both must
    // agree. Only schemes 1 and 2 with a non-empty host and user pass, and exactly five lines each
    // ending in a line feed are needed; text after the fifth line feed without a line feed of its
    // own is dropped.
    const Case cases[] = {
        { "2\nproxy.example\n8080\nbob\npw\n", true, "five lines, NTLM" },
        { "1\nproxy.example\n3128\nbob\npw\n", true, "five lines, Basic" },
        { "1\nproxy.example\n3128\nbob\n\n", true, "empty password" },
        { "2\nproxy.example\n8080\nbob\npw\ntrailing", true, "text after the last line feed is dropped" },
        { "2\nproxy.example\n8080\nbob\npw", false, "no last line feed: four lines" },
        { "2\nproxy.example\n8080\nbob\npw\nsixth\n", false, "a sixth line" },
        { "2\n\n8080\nbob\npw\n", false, "empty host" },
        { "2\nproxy.example\n8080\n\npw\n", false, "empty user name" },
        { "0\nproxy.example\n8080\nbob\npw\n", false, "unknown scheme 0" },
        { "3\nproxy.example\n8080\nbob\npw\n", false, "unknown scheme 3" },
        { "x\nproxy.example\n8080\nbob\npw\n", false, "scheme not a number" },
        { "", false, "empty" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ServerTest::StoreProxyRecord(QString::fromUtf8(c.text));
        CAuthProxyInfo loaded;
        EXPECT_EQ(loaded.LoadSaved(), c.usable);
        CAuthProxyInfo parsed;
        EXPECT_EQ(parsed.ParseRecord(QString::fromUtf8(c.text)), c.usable);
        // A rejected text leaves the loading object at scheme 0, so a failed load never looks like
        // Basic or NTLM.
        if (!c.usable) {
            EXPECT_EQ(loaded.scheme, 0);
        }
    }
}

TEST_F(AuthProxyTest, AStoredNtlmRecordLoadsItsFields)
{
    ServerTest::StoreProxyRecord(QStringLiteral("2\nproxy.example\n8080\nbob\npw\n"));
    CAuthProxyInfo loaded;
    ASSERT_TRUE(loaded.LoadSaved());
    // Scheme 2 in the text is read as CAuthProxyInfo::Ntlm.
    EXPECT_EQ(loaded.scheme, CAuthProxyInfo::Ntlm);
    EXPECT_EQ(loaded.host, QStringLiteral("proxy.example"));
    EXPECT_EQ(loaded.port, 8080);
    EXPECT_EQ(loaded.user, QStringLiteral("bob"));
    EXPECT_EQ(loaded.password, QStringLiteral("pw"));
}

// SetUp reset the registry, so there is no ProxyAuth value to read.
TEST_F(AuthProxyTest, NoStoredRecordLoadsNothing)
{
    CAuthProxyInfo loaded;
    EXPECT_FALSE(loaded.LoadSaved());
}

// Scheme and port must match exactly, while host, user and password compare case-insensitively;
// the case-only row changes all three text fields at once.
TEST_F(AuthProxyTest, ComparesHostUserAndPasswordIgnoringCase)
{
    const CAuthProxyInfo base = Record(1, QStringLiteral("Proxy"), 80, QStringLiteral("Bob"), QStringLiteral("Pw"));
    struct Case {
        CAuthProxyInfo other;
        bool equal;
        const char* why;
    };
    const Case cases[] = {
        { Record(1, QStringLiteral("PROXY"), 80, QStringLiteral("bob"), QStringLiteral("pW")), true, "case only" },
        { Record(2, QStringLiteral("Proxy"), 80, QStringLiteral("Bob"), QStringLiteral("Pw")), false, "scheme" },
        { Record(1, QStringLiteral("Proxy"), 81, QStringLiteral("Bob"), QStringLiteral("Pw")), false, "port" },
        { Record(1, QStringLiteral("Proxy2"), 80, QStringLiteral("Bob"), QStringLiteral("Pw")), false, "host" },
        { Record(1, QStringLiteral("Proxy"), 80, QStringLiteral("Bo"), QStringLiteral("Pw")), false, "user" },
        { Record(1, QStringLiteral("Proxy"), 80, QStringLiteral("Bob"), QStringLiteral("Pw2")), false, "password" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(base == c.other, c.equal);
    }
}

// Both expected values begin "Basic " followed by the encoded credentials; the second is built
// from an empty user and password and is still produced.
TEST_F(AuthProxyTest, BuildsTheBasicValueEvenFromEmptyCredentials)
{
    EXPECT_EQ(Record(1, QStringLiteral("p"), 0, QStringLiteral("bob"), QStringLiteral("right")).BasicAuthorization(),
        QByteArray("Basic Ym9iOnJpZ2h0"));
    EXPECT_EQ(Record(1, QStringLiteral("p"), 0, QString(), QString()).BasicAuthorization(), QByteArray("Basic Og=="));
}

// Each TestCredentials call sends one GET for the service root through the proxy, and with no
// DefaultHost set it asks for the built-in host.
TEST_F(AuthProxyTest, TestsCredentialsWithAGetToTheDefaultServiceHostThroughTheProxy)
{
    CTestHttpServer proxy(BasicProxy());
    const auto host = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(Record(1, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("right")).TestCredentials());
    EXPECT_FALSE(Record(1, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("wrong")).TestCredentials());
    const auto requests = proxy.Requests();
    // Two calls give exactly two requests, so a 407 is not retried; the second request is the one
    // made with the wrong password.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "http://ws.vantorel.com/");
    EXPECT_EQ(requests[1].Header("Proxy-Authorization"), "Basic Ym9iOndyb25n");
}

// A DefaultHost value under the service key in the local-machine hive replaces the host in the
// requested URL; the call's result is not checked here, only the single request's target.
TEST_F(AuthProxyTest, TheTestAsksForTheConfiguredDefaultHost)
{
    Platform::CRegKey key;
    ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("DefaultHost"), QStringLiteral("ws.vantorel.localhost")),
        Platform::ERROR_SUCCESS);
    CTestHttpServer proxy(BasicProxy());
    Record(1, QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("bob"), QStringLiteral("right"))
        .TestCredentials();
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].target, "http://ws.vantorel.localhost/");
}

// Any status but 407, server errors included, counts as success: the test only asks whether the
// proxy refuses the credentials.
TEST_F(AuthProxyTest, OnlyTheProxysRefusalFailsTheTest)
{
    for (const int status : { 200, 404, 500, 502 }) {
        SCOPED_TRACE(status);
        // A new server per status, so each pass talks to a proxy that answers only that status.
        CTestHttpServer proxy(
            [status](const CRecordedRequest&, httplib::Response& response) { response.status = status; });
        EXPECT_TRUE(Record(1, QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("u"), QStringLiteral("p"))
                        .TestCredentials());
    }
}

TEST_F(AuthProxyTest, NtlmCredentialsStartTheNtlmHandshake)
{
    // The proxy answers 407 with an NTLM challenge to every request, so the handshake can never
    // finish and TestCredentials must fail.
    CTestHttpServer proxy([](const CRecordedRequest&, httplib::Response& response) {
        response.status = 407;
        response.set_header("Proxy-Authenticate", "NTLM");
    });
    EXPECT_FALSE(Record(2, QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("bob"), QStringLiteral("pw"))
                     .TestCredentials());
    ASSERT_FALSE(proxy.Requests().empty());
    // The first message of the handshake, "NTLMSSP\0" + type 1, in Base64.
    EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization").rfind("NTLM TlRMTVNTUAAB", 0), 0u);
}

// SaveVerified writes only after the credentials pass through the proxy; the stored text is
// FormatRecord's five lines, and loading it back gives an equal record.
TEST_F(AuthProxyTest, SavesVerifiedCredentialsOnly)
{
    CTestHttpServer proxy(BasicProxy());
    const auto host = QStringLiteral("127.0.0.1");

    CAuthProxyInfo rejected = Record(1, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("wrong"));
    EXPECT_FALSE(rejected.SaveVerified());
    // A refused test leaves the ProxyAuth value absent.
    EXPECT_TRUE(Stored().isEmpty());

    CAuthProxyInfo accepted = Record(1, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("right"));
    EXPECT_TRUE(accepted.SaveVerified());
    EXPECT_EQ(Stored(), QStringLiteral("1\n127.0.0.1\n%1\nbob\nright\n").arg(proxy.Port()));
    CAuthProxyInfo loaded;
    ASSERT_TRUE(loaded.LoadSaved());
    EXPECT_TRUE(loaded == accepted);
}

TEST_F(AuthProxyTest, SavingTheStoredRecordAgainDoesNothing)
{
    CTestHttpServer proxy(BasicProxy());
    ServerTest::StoreProxyRecord(QStringLiteral("1\n127.0.0.1\n%1\nbob\nright\n").arg(proxy.Port()));
    // Equal ignoring case: no test through the proxy, no write.
    CAuthProxyInfo same
        = Record(1, QStringLiteral("127.0.0.1"), proxy.Port(), QStringLiteral("BOB"), QStringLiteral("RIGHT"));
    // False here means nothing was written, even though these credentials would pass the proxy;
    // the stored lower-case text stays as it was.
    EXPECT_FALSE(same.SaveVerified());
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_EQ(Stored(), QStringLiteral("1\n127.0.0.1\n%1\nbob\nright\n").arg(proxy.Port()));
}

// An empty host, an empty user and schemes 0 and 3 are turned away before any request, so the
// proxy sees nothing and nothing is stored.
TEST_F(AuthProxyTest, RefusesToSaveIncompleteRecords)
{
    CTestHttpServer proxy(BasicProxy());
    const auto host = QStringLiteral("127.0.0.1");
    const CAuthProxyInfo cases[] = {
        Record(1, QString(), proxy.Port(), QStringLiteral("bob"), QStringLiteral("right")),
        Record(1, host, proxy.Port(), QString(), QStringLiteral("right")),
        Record(0, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("right")),
        Record(3, host, proxy.Port(), QStringLiteral("bob"), QStringLiteral("right")),
    };
    for (CAuthProxyInfo record : cases)
        EXPECT_FALSE(record.SaveVerified());
    EXPECT_TRUE(proxy.Requests().empty());
    EXPECT_TRUE(Stored().isEmpty());
}

// Parse reads raw header text and sets scheme 1 for Basic, 2 for NTLM and 0 for none. NTLM wins in
// either order, while the realm still comes from a Basic challenge; only Proxy-Authenticate
// headers count.
TEST(AuthHelperTest, ReadsTheProxysChallenge)
{
    struct Case {
        const char* headers;
        int scheme;
        const char* realm;
        const char* why;
    };
    // Realms of 1500 and 2048 characters test the length rule: the first is cut to its first 1024
    // characters, the second gives no realm at all.
    const std::string longRealm1500(1500, 'r');
    const std::string longRealm2048(2048, 'r');
    const std::string header1500 = "Proxy-Authenticate: Basic realm=\"" + longRealm1500 + "\"\r\n";
    const std::string header2048 = "Proxy-Authenticate: Basic realm=\"" + longRealm2048 + "\"\r\n";
    const std::string truncated(1024, 'r');
    const Case cases[] = {
        { "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"corp\"\r\n\r\n", 1, "corp",
            "Basic with a quoted realm" },
        { "proxy-authenticate:   basic   REALM = \"Corp Net\"\n", 1, "Corp Net", "any case, blanks around '='" },
        { "Proxy-Authenticate: Basic realm=corp\r\n", 1, "corp", "unquoted realm runs to the end" },
        { "Proxy-Authenticate: Basic realm=\"a\\\"b\\\\c\"\r\n", 1, "a\"b\\c", "backslash escapes" },
        { "Proxy-Authenticate: Basic realm\"corp\"\r\n", 1, "", "no '=': no realm" },
        { "Proxy-Authenticate: Basic charset=\"UTF-8\"\r\n", 1, "", "no realm parameter" },
        { "Proxy-Authenticate: NTLM\r\n", 2, "", "NTLM" },
        { "Proxy-Authenticate: NTLM\r\nProxy-Authenticate: Basic realm=\"corp\"\r\n", 2, "corp",
            "NTLM stays over a later Basic" },
        { "Proxy-Authenticate: Basic realm=\"corp\"\r\nProxy-Authenticate: NTLM\r\n", 2, "corp", "NTLM over Basic" },
        { "Proxy-Authenticate: Negotiate\r\nProxy-Authenticate: Digest realm=\"x\"\r\n", 0, "",
            "other schemes ignored" },
        { "WWW-Authenticate: Basic realm=\"site\"\r\n", 0, "", "only proxy challenges count" },
        { "", 0, "", "no headers" },
        { header1500.c_str(), 1, truncated.c_str(), "a long realm keeps 1024 characters" },
        { header2048.c_str(), 1, "", "a realm of 2048 bytes or more is none" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CAuthHelper helper;
        helper.Parse(QString::fromLatin1(c.headers));
        EXPECT_EQ(helper.scheme, c.scheme);
        EXPECT_EQ(helper.realm, QString::fromLatin1(c.realm));
    }
}

} // namespace
