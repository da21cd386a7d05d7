/*
 * Exercises the sandbox's service emulation by calling it directly rather than through its proxy.
 * The tests check that each operation is answered with its configured result and recorded with its
 * parsed parameters, and that configuration comes from the seed or from admin PUTs. They also
 * cover refusals of badly formed requests (a plain SOAP fault plus a recorded reason), the
 * per-host fault switches and how uses consume them, validation in the admin endpoints, and
 * serving of an updates folder. The helpers fetch the received and rejected records, send JSON
 * PUTs, and turn an answer into decoded text or a marker saying why there is none. Each test
 * starts its own sandbox, and record checks using last() or an index rely on the calls being made
 * in sequence.
 */
#include "SandboxProcess.h"
#include "SandboxServiceWire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace SandboxTest;

namespace {

// The three service hosts of the default configuration, which are also the default ServersList
// answer.
const std::string kPrimary = "ws.vantorel.localhost";
const std::string kSecond = "ws2.vantorel.localhost";
const std::string kThird = "ws3.vantorel.localhost";

// The service namespace as a QString, for .arg() substitution into the element templates.
QString ns()
{
    return QLatin1String(kServiceNamespace);
}

// The default seed with its service configuration replaced by the given object.
QJsonObject seedWithService(const QJsonObject& service)
{
    QJsonObject seed = seedWith(aliceAccount());
    seed["service"] = service;
    return seed;
}

// Returns the whole record object, with both the "received" and "rejected" arrays, or an empty
// object when the admin request fails.
QJsonObject received(const SandboxProcess& sandbox)
{
    const auto result = sandbox.adminClient()->Get("/__sandbox/service/received");
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// Text that is not a JSON object parses to an empty object, so a mistyped literal shows up as a
// mismatch instead of a crash.
QJsonObject json(const char* text)
{
    return QJsonDocument::fromJson(text).object();
}

// Sends the body as compact JSON to an admin path, using the admin client and its token.
httplib::Result putJson(const SandboxProcess& sandbox, const std::string& path, const QJsonObject& body)
{
    return sandbox.adminClient()->Put(
        path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// The decoded answer of a 200, or a text that says why there is none.
std::string answerOf(const httplib::Result& result)
{
    // Each failure gives its own marker text, so an EXPECT_EQ against an expected answer prints
    // the reason for the mismatch.
    if (!result)
        return "<no answer>";
    if (result->status != 200)
        return "<status " + std::to_string(result->status) + ">";
    const std::optional<QByteArray> text = DecodeE1z1(QByteArray::fromStdString(result->body));
    return text ? text->toStdString() : "<undecodable>";
}

// The "error" of an admin endpoint's refusal.
QString errorOf(const httplib::Result& result)
{
    // Gives an empty string when there is no response or no "error" field, so a contains() check
    // on it fails.
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object().value("error").toString()
                  : QString();
}

// Text as an XML writer puts it between tags.
std::string xmlEscaped(const QString& text)
{
    // '&' must be replaced first; otherwise the ampersands added for '<' and '>' would be escaped
    // again, turning "<" into "&amp;lt;". Quotes are left alone, as in element text.
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped.toStdString();
}

// Polls the health "held" count every 10 ms, up to 500 times (about 5 seconds). It returns true
// once at least n calls are held, so a test knows a hung call reached the sandbox before it checks
// that the call is still pending.
bool waitUntilHeld(const SandboxProcess& sandbox, int n)
{
    for (int i = 0; i < 500; ++i) {
        if (sandbox.health().value("held").toInt() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// The service and proxy lines must come before the site lines, and a site line must end the
// startup output. The proxy listens on a port of its own, different from the one the service URL
// uses.
TEST(SandboxService, AnnouncesTheServiceAndItsProxyBeforeTheSites)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    const QString lines = sandbox.firstLines();
    EXPECT_EQ(sandbox.serviceUrl(),
        QStringLiteral("http://ws.vantorel.localhost:%1/lumiveil/Service.asmx").arg(sandbox.port()));
    EXPECT_GT(sandbox.proxyPort(), 0);
    EXPECT_NE(sandbox.proxyPort(), sandbox.port());
    EXPECT_EQ(sandbox.proxyUrl(), QStringLiteral("http://127.0.0.1:%1").arg(sandbox.proxyPort()));
    EXPECT_LT(lines.indexOf("site Service "), lines.indexOf("site Facebook "));
    // The leading newline makes the match hit only a line that starts with "proxy ".
    EXPECT_LT(lines.indexOf("\nproxy "), lines.indexOf("site Facebook "));
    EXPECT_TRUE(lines.endsWith(QStringLiteral("site Facebook http://facebook.localhost:%1\n").arg(sandbox.port())));
}

// Each operation of the contract, as the agent sends it, with the default configuration: the
// answer decodes to the operation's Response element alone, and the call is recorded with its
// parameters.
TEST(SandboxService, AnswersEveryOperationAndRecordsItsParameters)
{
    // element is what is sent, answer is the expected decoded answer, and params is the JSON the
    // service must record for the call.
    struct Case {
        const char* operation;
        QString element;
        std::string answer;
        const char* params;
    };
    const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
    // The cases pin the recording rules. An escaped "&amp;" is recorded unescaped, and both an
    // empty <Loc></Loc> and <Loc/> are recorded as "". xsi:nil="true" is recorded as null, user
    // IDs stay strings while Network is a number, and ClientID 4294967295 (2^32 − 1) is kept as a
    // number.
    const Case cases[] = {
        { "Validate",
            QStringLiteral(
                "<Validate xmlns=\"%1\" xmlns:xsi=\"%2\"><cData><ClientID>17</ClientID><OemID>LMV-OEM</OemID>"
                "</cData><input><Version>1.2.3</Version><Users><UData><Network>10</Network><ID>100001</ID>"
                "<Email>alice@example.com</Email><Name>Alice &amp; Co</Name><Loc></Loc></UData><UData>"
                "<Network>30</Network><ID>7012345</ID><Email>tess@example.com</Email><Name>Tess</Name>"
                "<Loc/></UData></Users><Pass>admin-pw</Pass><Email xsi:nil=\"true\"/></input></Validate>")
                .arg(ns(), xsi),
            "<ValidateResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ValidateResult><ID>424242</ID>"
            "<Valid>1</Valid><Register>0</Register><MsgID>0</MsgID></ValidateResult></ValidateResponse>",
            R"({"cData":{"ClientID":17,"OemID":"LMV-OEM"},"input":{"Version":"1.2.3","Users":[
                {"Network":10,"ID":"100001","Email":"alice@example.com","Name":"Alice & Co","Loc":""},
                {"Network":30,"ID":"7012345","Email":"tess@example.com","Name":"Tess","Loc":""}],
                "Pass":"admin-pw","Email":null}})" },
        { "ServersList",
            QStringLiteral("<ServersList xmlns=\"%1\"><cData><ClientID>0</ClientID><OemID/></cData></ServersList>")
                .arg(ns()),
            "<ServersListResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ServersListResult>"
            "<string>ws.vantorel.localhost</string><string>ws2.vantorel.localhost</string>"
            "<string>ws3.vantorel.localhost</string></ServersListResult></ServersListResponse>",
            R"({"cData":{"ClientID":0,"OemID":""}})" },
        { "SendNotifEmail",
            QStringLiteral(
                "<SendNotifEmail xmlns=\"%1\"><cData><ClientID>4294967295</ClientID><OemID>LMV</OemID></cData>"
                "<h>1</h><e>admin@example.com</e><sub>Privacy report</sub><bd>Line one\nLine two</bd>"
                "</SendNotifEmail>")
                .arg(ns()),
            "<SendNotifEmailResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><SendNotifEmailResult>1"
            "</SendNotifEmailResult></SendNotifEmailResponse>",
            R"({"cData":{"ClientID":4294967295,"OemID":"LMV"},"h":1,"e":"admin@example.com","sub":"Privacy report",
                "bd":"Line one\nLine two"})" },
        { "SendPolicies",
            QStringLiteral("<SendPolicies xmlns=\"%1\"><cData><ClientID>5</ClientID><OemID>LMV</OemID></cData><user>"
                           "<Network>20</Network><ID>40512</ID><Email>linda@example.com</Email><Name>Linda</Name><Loc/>"
                           "</user><policies>&lt;policy/&gt;</policies></SendPolicies>")
                .arg(ns()),
            "<SendPoliciesResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><SendPoliciesResult>1"
            "</SendPoliciesResult></SendPoliciesResponse>",
            R"({"cData":{"ClientID":5,"OemID":"LMV"},"user":{"Network":20,"ID":"40512","Email":"linda@example.com",
                "Name":"Linda","Loc":""},"policies":"<policy/>"})" },
        { "RemindPass", QString::fromUtf8(RemindPassElement(5)),
            "<RemindPassResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><RemindPassResult>1</RemindPassResult>"
            "</RemindPassResponse>",
            R"({"cData":{"ClientID":5,"OemID":"LMV"}})" },
    };
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    // Cases run one after another, so the last received record is always the current case's.
    for (const Case& c : cases) {
        const auto result = CallService(sandbox, kPrimary, QLatin1String(c.operation), c.element.toUtf8());
        ASSERT_TRUE(result) << c.operation;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/xml; charset=utf-8") << c.operation;
        EXPECT_EQ(answerOf(result), c.answer) << c.operation;

        const QJsonArray calls = received(sandbox).value("received").toArray();
        ASSERT_FALSE(calls.isEmpty()) << c.operation;
        const QJsonObject call = calls.last().toObject();
        EXPECT_EQ(call.value("operation").toString(), QLatin1String(c.operation));
        EXPECT_EQ(call.value("host").toString().toStdString(), kPrimary);
        EXPECT_EQ(call.value("params").toObject(), json(c.params))
            << c.operation << ": " << QJsonDocument(call.value("params").toObject()).toJson().toStdString();
        // The record keeps cData twice: inside params and on its own as clientData.
        EXPECT_EQ(call.value("clientData"), json(c.params).value("cData")) << c.operation;
        EXPECT_FALSE(call.value("proxyAuthorization").toBool()) << c.operation;
        EXPECT_FALSE(call.value("viaProxy").toBool()) << c.operation;
        EXPECT_FALSE(call.contains("fault")) << c.operation;
    }
    // Five cases, five records, and nothing rejected.
    EXPECT_EQ(received(sandbox).value("received").toArray().size(), 5);
    EXPECT_TRUE(received(sandbox).value("rejected").toArray().isEmpty());

    // Every host answers; a Proxy-Authorization header sent straight to the service is noted.
    for (const std::string& host : { kSecond, kThird }) {
        httplib::Headers headers = ServiceHeaders(QStringLiteral("RemindPass"));
        headers.emplace(
            "Proxy-Authorization", "Basic " + QByteArray("proxyuser:proxy-secret").toBase64().toStdString());
        const auto result = PostToService(sandbox, host, EncodeE1z1(RemindPassElement()), headers);
        EXPECT_NE(answerOf(result).find("<RemindPassResult>1</RemindPassResult>"), std::string::npos) << host;
        const QJsonObject call = received(sandbox).value("received").toArray().last().toObject();
        EXPECT_EQ(call.value("host").toString().toStdString(), host);
        EXPECT_TRUE(call.value("proxyAuthorization").toBool()) << host;
    }
}

TEST(SandboxService, AnswersWhatTheConfigurationSays)
{
    // "servers": null gives a nil ServersListResult. The Validate answer puts its fields in a
    // fixed order (ID, Version, DownloadLink, Valid, Register, MsgID, MsgTitle), fills the unset
    // Register and MsgID with 0, and escapes MsgTitle's "&".
    SandboxProcess sandbox(seedWithService(json(R"({
        "servers": null,
        "validate": {"ID": 0, "Version": "2.0.1", "DownloadLink": "http://example.com/setup.exe", "Valid": 3,
                     "MsgTitle": "A & B"},
        "sendNotifEmailResult": 0, "sendPoliciesResult": 77, "remindPassResult": 0 })")));
    ASSERT_TRUE(sandbox.started());
    const QByteArray cData = "<cData><ClientID>1</ClientID><OemID>O</OemID></cData>";
    // Builds an operation element in the service namespace with a fixed cData, followed by any
    // further parameters.
    const auto element = [&](const char* operation, const QByteArray& rest = {}) {
        return "<" + QByteArray(operation) + " xmlns=\"" + kServiceNamespace + "\">" + cData + rest + "</"
            + QByteArray(operation) + ">";
    };
    EXPECT_EQ(answerOf(CallService(sandbox, kPrimary, "ServersList", element("ServersList"))),
        "<ServersListResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ServersListResult "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\"/></ServersListResponse>");
    EXPECT_EQ(answerOf(CallService(sandbox, kPrimary, "Validate",
                  element("Validate", "<input><Version>1</Version><Users/><Pass/><Email/></input>"))),
        "<ValidateResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ValidateResult><ID>0</ID>"
        "<Version>2.0.1</Version><DownloadLink>http://example.com/setup.exe</DownloadLink><Valid>3</Valid>"
        "<Register>0</Register><MsgID>0</MsgID><MsgTitle>A &amp; B</MsgTitle></ValidateResult></ValidateResponse>");
    EXPECT_NE(answerOf(CallService(sandbox, kPrimary, "SendNotifEmail",
                           element("SendNotifEmail", "<h>1</h><e>a@b</e><sub>s</sub><bd>b</bd>")))
                  .find("<SendNotifEmailResult>0</SendNotifEmailResult>"),
        std::string::npos);
    EXPECT_NE(answerOf(CallService(sandbox, kPrimary, "SendPolicies",
                           element("SendPolicies",
                               "<user><Network>0</Network><ID/><Email/><Name/><Loc/></user><policies>p</policies>")))
                  .find("<SendPoliciesResult>77</SendPoliciesResult>"),
        std::string::npos);
    EXPECT_NE(answerOf(CallService(sandbox, kPrimary, "RemindPass", element("RemindPass")))
                  .find("<RemindPassResult>0</RemindPassResult>"),
        std::string::npos);

    // A long server list: its answer inflates to more than 8 KiB; with "envelope" the answer is
    // a whole SOAP envelope.
    QJsonArray servers;
    // 400 names of roughly 40 bytes each once wrapped in <string> tags, about 16 KB in all, so the
    // decoded answer passes 8192 bytes.
    for (int i = 0; i < 400; ++i)
        servers.append(QStringLiteral("ws%1.vantorel.localhost").arg(i));
    // The PUT configures both the server list and "envelope", which wraps the answer in a whole
    // SOAP envelope with an XML declaration.
    const auto put
        = putJson(sandbox, "/__sandbox/service", QJsonObject { { "servers", servers }, { "envelope", true } });
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200) << put->body;
    const std::string big = answerOf(CallService(sandbox, kPrimary, "ServersList", element("ServersList")));
    EXPECT_GT(big.size(), 8192u);
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(big.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:xsi=", 0), 0u)
        << big.substr(0, 200);
    EXPECT_NE(big.find("<soap:Body><ServersListResponse xmlns=\"http://ws.vantorel.com/lumiveil/\"><ServersListResult>"
                       "<string>ws0.vantorel.localhost</string>"),
        std::string::npos);
    EXPECT_NE(big.find("<string>ws399.vantorel.localhost</string></ServersListResult></ServersListResponse></soap:Body>"
                       "</soap:Envelope>"),
        std::string::npos);
    // The replaced configuration kept the calls received before it.
    EXPECT_EQ(received(sandbox).value("received").toArray().size(), 6);
}

// What the service refuses: 500 with a plain (not encoded) SOAP fault, and a record of why.
TEST(SandboxService, RefusesRequestsThatDoNotDecodeWithAPlainFault)
{
    struct Case {
        const char* name;
        QByteArray body;
        httplib::Headers headers;
        const char* reason;
    };
    const QByteArray remind = RemindPassElement();
    httplib::Headers noEncryption = ServiceHeaders(QStringLiteral("RemindPass"));
    // The same request as a good one, less the Encryption header.
    noEncryption.erase("Encryption");
    httplib::Headers unquotedAction = ServiceHeaders(QStringLiteral("RemindPass"));
    // SOAPAction without its surrounding quotes; the service refuses it, as the recorded reason
    // shows.
    unquotedAction.erase("SOAPAction");
    unquotedAction.emplace("SOAPAction", std::string(kServiceNamespace) + "RemindPass");
    // A full SOAP envelope around the element; the service wants the bare operation element and
    // refuses this one over the XML declaration.
    const QString wrapped = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                           "<soap:Body>%1</soap:Body></soap:Envelope>")
                                .arg(QString::fromUtf8(remind));
    // One flaw per case, each with a fragment its recorded reason must contain. "no terminating
    // NUL" is built by hand from Compress and Encipher, leaving out the terminator. "short out of
    // range" sends h = 70000, and "parameters out of order" puts <policies> before <user>.
    const Case cases[] = {
        { "no Encryption header", EncodeE1z1(remind), noEncryption, "Encryption: e1z1" },
        { "plain XML body", remind, ServiceHeaders(QStringLiteral("RemindPass")), "zlib stream" },
        { "no terminating NUL", Encipher(Compress(remind)), ServiceHeaders(QStringLiteral("RemindPass")),
            "terminating NUL" },
        { "empty body", QByteArray(), ServiceHeaders(QStringLiteral("RemindPass")), "no body" },
        { "other operation's action", EncodeE1z1(remind), ServiceHeaders(QStringLiteral("ServersList")), "SOAPAction" },
        { "unquoted action", EncodeE1z1(remind), unquotedAction, "SOAPAction" },
        { "unknown operation", EncodeE1z1(QStringLiteral("<SendPParams xmlns=\"%1\"/>").arg(ns()).toUtf8()),
            ServiceHeaders(QStringLiteral("SendPParams")), "unknown operation" },
        { "whole envelope", EncodeE1z1(wrapped.toUtf8()), ServiceHeaders(QStringLiteral("RemindPass")), "declaration" },
        { "other namespace",
            EncodeE1z1("<RemindPass xmlns=\"urn:other\"><cData><ClientID>1</ClientID><OemID/></cData></RemindPass>"),
            ServiceHeaders(QStringLiteral("RemindPass")), "namespace" },
        { "missing parameter", EncodeE1z1(QStringLiteral("<RemindPass xmlns=\"%1\"/>").arg(ns()).toUtf8()),
            ServiceHeaders(QStringLiteral("RemindPass")), "lacks its parameter <cData>" },
        { "number that is none",
            EncodeE1z1(QStringLiteral("<RemindPass xmlns=\"%1\"><cData><ClientID>x1</ClientID><OemID/></cData>"
                                      "</RemindPass>")
                           .arg(ns())
                           .toUtf8()),
            ServiceHeaders(QStringLiteral("RemindPass")), "whole number" },
        { "short out of range",
            EncodeE1z1(QStringLiteral("<SendNotifEmail xmlns=\"%1\"><cData><ClientID>1</ClientID><OemID/></cData>"
                                      "<h>70000</h></SendNotifEmail>")
                           .arg(ns())
                           .toUtf8()),
            ServiceHeaders(QStringLiteral("SendNotifEmail")), "SendNotifEmail/h" },
        { "parameters out of order",
            EncodeE1z1(QStringLiteral("<SendPolicies xmlns=\"%1\"><cData><ClientID>1</ClientID><OemID/></cData>"
                                      "<policies>p</policies><user><Network>0</Network></user></SendPolicies>")
                           .arg(ns())
                           .toUtf8()),
            ServiceHeaders(QStringLiteral("SendPolicies")), "<user>" },
    };
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    // Each refusal must be a 500 whose body is a plain XML envelope, not DecodeE1z1-encoded,
    // holding a soap:Client fault; the fault switches use soap:Server instead.
    for (const Case& c : cases) {
        const auto result = PostToService(sandbox, kPrimary, c.body, c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, 500) << c.name;
        EXPECT_EQ(result->body.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope ", 0), 0u) << c.name;
        EXPECT_NE(result->body.find("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>"), std::string::npos)
            << c.name << ": " << result->body;
        const QJsonObject rejected = received(sandbox).value("rejected").toArray().last().toObject();
        EXPECT_TRUE(rejected.value("reason").toString().contains(QLatin1String(c.reason)))
            << c.name << ": " << rejected.value("reason").toString().toStdString();
        // The recorded reason must appear in the fault body XML-escaped, since reasons such as
        // "lacks its parameter <cData>" hold angle brackets.
        EXPECT_NE(result->body.find(xmlEscaped(rejected.value("reason").toString())), std::string::npos) << c.name;
    }
    EXPECT_TRUE(received(sandbox).value("received").toArray().isEmpty());
    // Exactly one rejected record per case, and none received.
    EXPECT_EQ(received(sandbox).value("rejected").toArray().size(), qsizetype(std::size(cases)));

    // The service takes POST only; the installer-side address answers anything.
    httplib::Client client("127.0.0.1", sandbox.port());
    // The service host is picked from the Host header, sent here with the port as a browser would.
    const std::string host = kPrimary + ":" + std::to_string(sandbox.port());
    // The service path answers only POST, so a GET gets 405.
    const auto get = client.Get(kServicePath, httplib::Headers { { "Host", host } });
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    for (const std::string& h : { kPrimary, kSecond, kThird }) {
        // The Host header carries port 1, not the sandbox's port, yet each host answers on the
        // setup path and on "/".
        const auto setup = client.Get("/setup/Setup.asmx", httplib::Headers { { "Host", h + ":1" } });
        ASSERT_TRUE(setup);
        EXPECT_EQ(setup->status, 200) << h;
        const auto root = client.Get("/", httplib::Headers { { "Host", h } });
        ASSERT_TRUE(root);
        EXPECT_EQ(root->status, 200) << h;
    }

    // Forgetting the records.
    const auto cleared = sandbox.adminClient()->Delete("/__sandbox/service/received");
    // DELETE on the records endpoint empties the rejected list.
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_TRUE(received(sandbox).value("rejected").toArray().isEmpty());
}

TEST(SandboxService, FaultSwitchesActPerHost)
{
    // A switch may be a plain kind, or an object with "kind" and "times". "none" on the third host
    // answers normally.
    SandboxProcess sandbox(seedWithService(json(R"({"faults": {
        "ws.vantorel.localhost": "500",
        "ws2.vantorel.localhost": {"kind": "malformed", "times": 1},
        "ws3.vantorel.localhost": "none" }})")));
    ASSERT_TRUE(sandbox.started());
    const QByteArray remind = RemindPassElement();

    const auto failed = CallService(sandbox, kPrimary, "RemindPass", remind);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->status, 500);
    EXPECT_NE(failed->body.find("<faultcode>soap:Server</faultcode>"), std::string::npos) << failed->body;
    EXPECT_EQ(failed->body.find("RemindPassResult"), std::string::npos);

    const auto malformed = CallService(sandbox, kSecond, "RemindPass", remind);
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 200);
    EXPECT_FALSE(malformed->body.empty());
    EXPECT_FALSE(DecodeE1z1(QByteArray::fromStdString(malformed->body)).has_value());
    // The malformed body is non-empty, does not decode, and is not plain XML either (it holds no
    // '<').
    EXPECT_EQ(malformed->body.find('<'), std::string::npos);
    // Used up after one time.
    EXPECT_NE(
        answerOf(CallService(sandbox, kSecond, "RemindPass", remind)).find("<RemindPassResult>1"), std::string::npos);
    EXPECT_NE(
        answerOf(CallService(sandbox, kThird, "RemindPass", remind)).find("<RemindPassResult>1"), std::string::npos);

    // Every call is recorded, with the fault it met.
    const QJsonArray calls = received(sandbox).value("received").toArray();
    // Four calls: the 500, the malformed one, the second host's recovered call, and the third
    // host's call.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls.at(0).toObject().value("fault").toString(), QStringLiteral("500"));
    EXPECT_EQ(calls.at(1).toObject().value("fault").toString(), QStringLiteral("malformed"));
    EXPECT_FALSE(calls.at(2).toObject().contains("fault"));
    EXPECT_EQ(calls.at(2).toObject().value("host").toString().toStdString(), kSecond);
    const QJsonObject faults = sandbox.state().value("service").toObject().value("faults").toObject();
    // The stored switches show the normalising: the plain "500" became an object, the one-use
    // switch was removed once used, and "none" was not kept.
    EXPECT_EQ(faults, json(R"({"ws.vantorel.localhost": {"kind": "500"}})"));
}

TEST(SandboxService, SlowAnswerArrivesAfterItsDelay)
{
    SandboxProcess sandbox(
        seedWithService(json(R"({"faults": {"ws3.vantorel.localhost": {"kind": "slow", "ms": 800}}})")));
    ASSERT_TRUE(sandbox.started());
    // Timed around the whole call, so the elapsed time covers the 800 ms delay plus the round
    // trip.
    const auto start = std::chrono::steady_clock::now();
    const auto slow = CallService(sandbox, kThird, "RemindPass", RemindPassElement());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NE(answerOf(slow).find("<RemindPassResult>1</RemindPassResult>"), std::string::npos);
    EXPECT_GE(elapsed, std::chrono::milliseconds(800));

    const auto quickStart = std::chrono::steady_clock::now();
    EXPECT_NE(answerOf(CallService(sandbox, kPrimary, "RemindPass", RemindPassElement())).find("<RemindPassResult>1"),
        std::string::npos);
    // The delay belongs to the third host alone: the primary host answers in under 800 ms.
    EXPECT_LT(std::chrono::steady_clock::now() - quickStart, std::chrono::milliseconds(800));
    // The switch stays (it has no "times"); without "ms" the delay is the default.
    EXPECT_EQ(sandbox.state().value("service").toObject().value("faults").toObject().value("ws3.vantorel.localhost"),
        json(R"({"kind": "slow", "ms": 800})"));
    // The stored value shows the default delay: 5000 ms.
    ASSERT_TRUE(putJson(sandbox, "/__sandbox/service/faults/ws3.vantorel.localhost", json(R"({"kind": "slow"})")));
    EXPECT_EQ(sandbox.state().value("service").toObject().value("faults").toObject().value("ws3.vantorel.localhost"),
        json(R"({"kind": "slow", "ms": 5000})"));
}

TEST(SandboxService, HungHostHoldsTheCallUntilReleased)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    // Sets the hang switch at runtime rather than in the seed.
    const auto set = putJson(sandbox, "/__sandbox/service/faults/ws2.vantorel.localhost", json(R"({"kind": "hang"})"));
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;

    // The hung call blocks, so it runs on its own thread at once, and the test goes on while it
    // waits.
    auto held = std::async(
        std::launch::async, [&] { return CallService(sandbox, kSecond, "RemindPass", RemindPassElement()); });
    ASSERT_TRUE(waitUntilHeld(sandbox, 1));
    // Once the sandbox reports one held call, the call must still be pending 300 ms later.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // The other hosts answer meanwhile.
    EXPECT_NE(answerOf(CallService(sandbox, kPrimary, "RemindPass", RemindPassElement())).find("<RemindPassResult>1"),
        std::string::npos);
    // Release frees the held call, which then gets 503 rather than the answer.
    ASSERT_TRUE(sandbox.adminClient()->Post("/__sandbox/release"));
    const auto released = held.get();
    ASSERT_TRUE(released);
    EXPECT_EQ(released->status, 503);

    // Removing the switch lets the host answer again.
    const auto removed = sandbox.adminClient()->Delete("/__sandbox/service/faults/ws2.vantorel.localhost");
    ASSERT_TRUE(removed);
    // DELETE on the host's switch removes it, and the second host answers normally again.
    EXPECT_EQ(removed->status, 200);
    EXPECT_NE(answerOf(CallService(sandbox, kSecond, "RemindPass", RemindPassElement())).find("<RemindPassResult>1"),
        std::string::npos);
}

TEST(SandboxService, AdminEndpointsCheckWhatTheyAreGiven)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    // Snapshot of the default service configuration: the three hosts, remindPassResult 1, Validate
    // ID 424242 and a null Version. It is compared again after the refused PUTs.
    const QJsonObject service = sandbox.state().value("service").toObject();
    EXPECT_EQ(service.value("servers").toArray(),
        (QJsonArray { "ws.vantorel.localhost", "ws2.vantorel.localhost", "ws3.vantorel.localhost" }));
    EXPECT_EQ(service.value("remindPassResult").toInt(), 1);
    EXPECT_EQ(service.value("validate").toObject().value("ID").toInt(), 424242);
    EXPECT_TRUE(service.value("validate").toObject().value("Version").isNull());

    struct Case {
        const char* path;
        const char* body;
        int status;
        const char* error;
    };
    // A host that is not a service host gets 404 and the other mistakes get 400. These include an
    // unknown kind, "ms" on a kind other than "slow", "ms" of 0, values of the wrong type, unknown
    // fields, a proxy user holding ':' (Basic credentials split at the first colon), and a realm
    // spanning lines (it goes into a header).
    const Case cases[] = {
        { "/__sandbox/service/faults/example.com", R"({"kind": "hang"})", 404, "none of the service hosts" },
        { "/__sandbox/service/faults/ws.vantorel.localhost", R"({"kind": "sleepy"})", 400, "unknown fault kind" },
        { "/__sandbox/service/faults/ws.vantorel.localhost", R"({"kind": "500", "ms": 5})", 400, "only a \"slow\"" },
        { "/__sandbox/service/faults/ws.vantorel.localhost", R"({"kind": "slow", "ms": 0})", 400, "\"ms\"" },
        { "/__sandbox/service", R"({"faults": {"ws9.vantorel.localhost": "hang"}})", 400, "none of the service hosts" },
        { "/__sandbox/service", R"({"servers": "ws.vantorel.localhost"})", 400, "\"servers\"" },
        { "/__sandbox/service", R"({"validate": {"Valid": 40000}})", 400, "\"Valid\"" },
        { "/__sandbox/service", R"({"validate": {"Version": 2}})", 400, "\"Version\"" },
        { "/__sandbox/service", R"({"validate": {"Colour": "red"}})", 400, "\"Colour\"" },
        { "/__sandbox/service", R"({"remindPassResult": "yes"})", 400, "\"remindPassResult\"" },
        { "/__sandbox/service", R"({"proxyOnly": 1})", 400, "\"proxyOnly\" must be true or false" },
        { "/__sandbox/service", R"({"answers": {}})", 400, "no field \"answers\"" },
        { "/__sandbox/proxy", R"({"user": "a:b"})", 400, "cannot hold ':'" },
        { "/__sandbox/proxy", R"({"realm": "two\nlines"})", 400, "one line" },
        { "/__sandbox/proxy", R"({"secret": "x"})", 400, "no field \"secret\"" },
    };
    for (const Case& c : cases) {
        // Cases run in turn against one sandbox; each must be refused with its status and an
        // "error" containing the given fragment.
        const auto result = putJson(sandbox, c.path, json(c.body));
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.path << " " << c.body;
        EXPECT_TRUE(errorOf(result).contains(QLatin1String(c.error)))
            << c.path << " " << c.body << ": " << result->body;
    }
    // Nothing of it was taken.
    EXPECT_EQ(sandbox.state().value("service").toObject(), service);

    // A whole state with a bad service is refused too, with the reason.
    QJsonObject state = sandbox.state();
    // A whole-state PUT validates its service part the same way, naming the part with a "service:
    // " prefix.
    state["service"] = json(R"({"envelope": "yes"})");
    const auto refused = putJson(sandbox, "/__sandbox/state", state);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(errorOf(refused), QStringLiteral("service: \"envelope\" must be true or false"));

    // The service endpoints want the token like every other.
    httplib::Client anonymous("127.0.0.1", sandbox.port());
    // A client without the admin token gets 403 from the service records endpoint.
    const auto forbidden = anonymous.Get("/__sandbox/service/received");
    ASSERT_TRUE(forbidden);
    EXPECT_EQ(forbidden->status, 403);
}

namespace {

// Files from the folder given by --updates are served under /updates/ by plain name only. A path
// containing "..", even one leading back into the same folder, or a name starting with a dot, gets
// 404. A sandbox started without the option gets 404.
TEST(SandboxService, ServesTheUpdatesFolderByPlainNamesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The file's name and bytes are test data; on a 200 the body must match them exactly.
    QFile package(folder.filePath(QStringLiteral("lumiveil_1.0.0.187_amd64.deb")));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write("!<arch>\npackage bytes");
    package.close();
    SandboxProcess sandbox(seedWith(aliceAccount()), { QStringLiteral("--updates"), folder.path() });
    ASSERT_TRUE(sandbox.started());
    // A second sandbox without --updates, for the "no folder given" case.
    SandboxProcess without(seedWith(aliceAccount()));
    ASSERT_TRUE(without.started());

    struct Case {
        const char* what;
        const SandboxProcess* sandbox;
        std::string path;
        int status;
    } cases[] = {
        { "the package", &sandbox, "/updates/lumiveil_1.0.0.187_amd64.deb", 200 },
        { "a missing file", &sandbox, "/updates/lumiveil_1.0.0.188_amd64.deb", 404 },
        { "a way out of the folder", &sandbox, "/updates/../updates/lumiveil_1.0.0.187_amd64.deb", 404 },
        { "a hidden name", &sandbox, "/updates/.lumiveil", 404 },
        { "no folder given", &without, "/updates/lumiveil_1.0.0.187_amd64.deb", 404 },
    };
    for (const Case& c : cases) {
        httplib::Client client("127.0.0.1", c.sandbox->port());
        // The requests go to the primary service host with the sandbox's port in the Host header.
        const std::string host = kPrimary + ":" + std::to_string(c.sandbox->port());
        const auto result = client.Get(c.path, httplib::Headers { { "Host", host } });
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        if (c.status == 200)
            EXPECT_EQ(result->body, "!<arch>\npackage bytes") << c.what;
    }
}

} // namespace
