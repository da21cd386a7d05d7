/*
 * Runs the LumiveilSandbox binary from the build directory as a child process, feeds it a JSON
 * seed on standard input, and reads its startup lines for the port, the admin token, the proxy and
 * the site URLs. The destructor stops the process. Admin requests go through adminClient, which
 * sends the token in X-Sandbox-Token; state, account and health give an empty object when no
 * answer comes. FacebookClient acts as a browser on the Facebook host alias and keeps cookies from
 * Set-Cookie headers. aliceAccount and seedWith build seeds.
 */
#include "SandboxProcess.h"

#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <regex>

namespace SandboxTest {

SandboxProcess::SandboxProcess(const QJsonObject& seed, const QStringList& moreArguments)
{
    const QString program = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilSandbox");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the sandbox choose its port, which it then prints. "--seed -" makes it read the
    // seed from standard input.
    m_process.start(program,
        QStringList { "--port", "0", "--exit-with-parent", "--hang-limit", "60", "--seed", "-" } + moreArguments);
    // If the binary has not started within 10 seconds, the constructor returns without reading a
    // port or token.
    if (!m_process.waitForStarted(10000))
        return;
    // The seed is written as compact JSON, and closing the channel ends the sandbox's input.
    m_process.write(QJsonDocument(seed).toJson(QJsonDocument::Compact));
    m_process.closeWriteChannel();
    // The listening address, the admin token, the service and its proxy, then the sites: the
    // Facebook line, whole, ends the start.
    static const QRegularExpression facebookLine(
        QStringLiteral("^site Facebook .*\\n"), QRegularExpression::MultilineOption);
    // Output is appended until the Facebook line, newline included, has arrived, or until 10
    // seconds pass with no output. Requiring the newline keeps a half-read line from ending the
    // wait.
    while (!facebookLine.match(m_firstLines).hasMatch() && m_process.waitForReadyRead(10000))
        m_firstLines += QString::fromUtf8(m_process.readAll());
    static const QRegularExpression listening(
        QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression token(
        QStringLiteral("^admin token ([0-9a-f]+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch port = listening.match(m_firstLines);
    const QRegularExpressionMatch admin = token.match(m_firstLines);
    // Port and token are taken only when both lines were found.
    if (port.hasMatch() && admin.hasMatch()) {
        m_port = port.captured(1).toInt();
        m_token = admin.captured(1).toStdString();
    }
}

// Terminates the process, waits up to 10 seconds, kills it if it is still running, then waits up
// to 5 more seconds.
SandboxProcess::~SandboxProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(5000);
}

// The host alias that FacebookClient sends as its Host header on the sandbox's port.
std::string SandboxProcess::facebookHost() const
{
    return "facebook.localhost:" + std::to_string(m_port);
}

QString SandboxProcess::facebookAddress() const
{
    // The text after "site Facebook " up to the end of that line, trimmed; empty when there is no
    // such line.
    return m_firstLines.section(QStringLiteral("site Facebook "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QString SandboxProcess::SiteUrl(const QString& siteName) const
{
    const QString prefix = QStringLiteral("site ") + siteName + QLatin1Char(' ');
    for (const QString& line : m_firstLines.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

QString SandboxProcess::proxyUrl() const
{
    static const QRegularExpression proxyLine(
        QStringLiteral("^proxy (http://127\\.0\\.0\\.1:\\d+)$"), QRegularExpression::MultilineOption);
    return proxyLine.match(m_firstLines).captured(1);
}

int SandboxProcess::proxyPort() const
{
    return proxyUrl().section(QLatin1Char(':'), 2).toInt();
}

std::unique_ptr<httplib::Client> SandboxProcess::adminClient() const
{
    // Each call makes a new client with a 30-second read timeout and the token header on every
    // request.
    auto client = std::make_unique<httplib::Client>("127.0.0.1", m_port);
    client->set_read_timeout(30, 0);
    client->set_default_headers({ { "X-Sandbox-Token", m_token } });
    return client;
}

QJsonObject SandboxProcess::state() const
{
    const auto result = adminClient()->Get("/__sandbox/state");
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

QJsonObject SandboxProcess::account(const QString& id) const
{
    const auto result = adminClient()->Get(("/__sandbox/accounts/" + id).toStdString());
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// A setting stored as an object yields its "value" field. Any other value is turned into text
// through QVariant, so true becomes "true".
std::string SandboxProcess::settingValue(const QString& id, const char* key) const
{
    const QJsonValue value = settings(id).value(QLatin1String(key));
    return (
        value.isObject() ? value.toObject().value(QStringLiteral("value")).toString() : value.toVariant().toString())
        .toStdString();
}

QJsonObject SandboxProcess::health() const
{
    const auto result = adminClient()->Get("/__sandbox/health");
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

FacebookClient::FacebookClient(const SandboxProcess& sandbox)
    : m_client(std::make_unique<httplib::Client>("127.0.0.1", sandbox.port()))
    , m_host(sandbox.facebookHost())
{
    m_client->set_read_timeout(30, 0);
}

// Always sends the Host alias, plus one Cookie header joining the jar in name order, as in "a=1;
// b=2"; the Cookie header is left out when the jar is empty.
httplib::Headers FacebookClient::headers() const
{
    httplib::Headers headers { { "Host", m_host } };
    std::string cookie;
    for (const auto& [name, value] : m_cookies)
        cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
    if (!cookie.empty())
        headers.emplace("Cookie", cookie);
    return headers;
}

// m_lastSetCookies holds the raw Set-Cookie headers of the latest response only, and it is emptied
// even when no answer came. The regex takes the first name=value pair; a header with Max-Age=0
// removes that cookie, and any other header sets it.
void FacebookClient::takeCookies(const httplib::Result& result)
{
    m_lastSetCookies.clear();
    if (!result)
        return;
    static const std::regex cookie("^\\s*([^=;\\s]+)=([^;]*)");
    for (const auto& [name, value] : result->headers) {
        if (name != "Set-Cookie")
            continue;
        m_lastSetCookies.push_back(value);
        std::smatch match;
        if (!std::regex_search(value, match, cookie))
            continue;
        if (value.find("Max-Age=0") != std::string::npos)
            m_cookies.erase(match[1]);
        else
            m_cookies[match[1]] = match[2];
    }
}

httplib::Result FacebookClient::get(const std::string& target)
{
    auto result = m_client->Get(target, headers());
    takeCookies(result);
    return result;
}

httplib::Result FacebookClient::post(const std::string& target, const httplib::Params& params)
{
    auto result = m_client->Post(target, headers(), params);
    takeCookies(result);
    return result;
}

// Returns the login answer's status, or -1 when no answer came.
int FacebookClient::login(const std::string& email, const std::string& password, bool persistent)
{
    httplib::Params params { { "email", email }, { "pass", password } };
    if (persistent)
        params.emplace("persistent", "1");
    const auto result = post("/login.php?login_attempt=1", params);
    return result ? result->status : -1;
}

// Reads the account settings tab and follows at most one redirect before searching the body for
// the fb_dtsg value; it returns an empty string when none is found.
std::string FacebookClient::dtsg()
{
    auto result = get("/settings?tab=account");
    // A pending security check sends every page to its own, which carries the token too.
    if (result && result->status == 302)
        result = get(result->get_header_value("Location"));
    if (!result)
        return {};
    static const std::regex token("\"fb_dtsg\":\"([^\"]*)\"");
    std::smatch match;
    return std::regex_search(result->body, match, token) ? std::string(match[1]) : std::string();
}

// Fetches a fresh token with extra requests on every call, then posts with it added.
httplib::Result FacebookClient::postWithToken(const std::string& target, httplib::Params params)
{
    params.emplace("fb_dtsg", dtsg());
    return post(target, params);
}

QJsonObject aliceAccount()
{
    return QJsonObject {
        { "id", "100001" },
        { "email", "alice@example.com" },
        { "password", "alice-pw" },
        { "name", "Alice Example" },
        { "username", "alice.example" },
    };
}

// Wraps the single account in an array for the array overload.
QJsonObject seedWith(const QJsonObject& account)
{
    return seedWith(QJsonArray { account });
}

QJsonObject seedWith(const QJsonArray& accounts)
{
    return QJsonObject { { "accounts", accounts } };
}

} // namespace SandboxTest
