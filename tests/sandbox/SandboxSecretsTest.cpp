// What the sandbox does to keep its accounts and its admin endpoints to the user who started
// it: no accounts on its command line (every local user can read /proc/<pid>/cmdline), a
// private state file, and a token that every admin request must carry (every local user can
// reach 127.0.0.1).

#include "SandboxProcess.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include <sys/stat.h>

using namespace SandboxTest;

namespace {

// The sandbox program in the build's binary directory.
QString SandboxProgram()
{
    return LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilSandbox");
}

// The seed with alice as one line of compact JSON, for a file or standard input.
QByteArray AliceSeed()
{
    return QJsonDocument(seedWith(aliceAccount())).toJson(QJsonDocument::Compact);
}

// A sandbox started with these arguments (and this standard input); port and token from its
// first lines, 0 and empty when it did not start.
struct Launched {
    // The process is owned here so the destructor can stop it whether or not Launch succeeded.
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    int port = 0;
    std::string token;

    // Asks the process to stop, waits up to ten seconds, then kills it.
    ~Launched()
    {
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
    }

    // A client for the loopback address on the launched port with a 30 second read timeout; it
    // sends no token by itself.
    std::unique_ptr<httplib::Client> Client() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        client->set_read_timeout(30, 0);
        return client;
    }
};

// A fatal assertion here returns only from Launch, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void Launch(Launched* launched, const QStringList& args, const QByteArray& input = {})
{
    QProcess& process = *launched->process;
    process.start(SandboxProgram(), QStringList { "--port", "0", "--exit-with-parent" } + args);
    ASSERT_TRUE(process.waitForStarted(10000));
    process.write(input);
    // Closing standard input after the seed lets a sandbox reading "-" see the end of its input.
    process.closeWriteChannel();
    QString lines;
    // Reads output until a "site" line appears at the start of a line, or until ten seconds pass
    // with no new output.
    while (!lines.contains(QLatin1String("\nsite ")) && process.waitForReadyRead(10000))
        lines += QString::fromUtf8(process.readAllStandardOutput());
    // Port and token come from whole lines of the output; the multiline option anchors ^ and $ at
    // each line.
    const QRegularExpressionMatch port
        = QRegularExpression(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$"), QRegularExpression::MultilineOption)
              .match(lines);
    const QRegularExpressionMatch token
        = QRegularExpression(QStringLiteral("^admin token (\\S+)$"), QRegularExpression::MultilineOption).match(lines);
    ASSERT_TRUE(port.hasMatch() && token.hasMatch()) << lines.toStdString();
    launched->port = port.captured(1).toInt();
    launched->token = token.captured(1).toStdString();
}

// Parses a response body as a JSON object; a failed request gives an empty object.
QJsonObject BodyOf(const httplib::Result& result)
{
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

TEST(SandboxCommandLine, RefusesAccountsOnItsCommandLine)
{
    // Both a full seed and a bare empty array given on the command line must be refused.
    for (const QString& inline_ : { QString::fromUtf8(AliceSeed()), QStringLiteral("  [ ]") }) {
        SCOPED_TRACE(inline_.toStdString());
        QProcess process;
        process.start(SandboxProgram(), { "--port", "0", "--seed", inline_ });
        ASSERT_TRUE(process.waitForFinished(10000));
        // Exit code 2 and empty standard output: refused before it started serving.
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << "it did not start serving";
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.contains(QLatin1String("--seed takes a file name, or - for standard input"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("never go on the command line"))) << err.toStdString();
    }
}

TEST(SandboxCommandLine, ReadsItsAccountsFromAFileOrStandardInput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString seedFile = dir.filePath(QStringLiteral("seed.json"));
    QFile file(seedFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AliceSeed());
    file.close();

    struct Case {
        const char* name;
        QStringList args;
        QByteArray input;
    };
    const Case cases[] = {
        { "file", { "--seed", seedFile }, {} },
        { "standard input", { "--seed", "-" }, AliceSeed() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launched sandbox;
        ASSERT_NO_FATAL_FAILURE(Launch(&sandbox, c.args, c.input));
        // The account comes from the admin endpoint with the token in the header.
        const auto account
            = sandbox.Client()->Get("/__sandbox/accounts/100001", { { "X-Sandbox-Token", sandbox.token } });
        ASSERT_TRUE(account);
        EXPECT_EQ(account->status, 200);
        EXPECT_EQ(BodyOf(account).value("email").toString(), QStringLiteral("alice@example.com"));
    }

    QProcess missing;
    // A seed file that does not exist ends the program with exit code 2 and a "cannot read"
    // message.
    missing.start(SandboxProgram(), { "--port", "0", "--seed", dir.filePath(QStringLiteral("nothing.json")) });
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_EQ(missing.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(missing.readAllStandardError()).contains(QLatin1String("--seed: cannot read")));
}

TEST(SandboxCommandLine, StateFileIsTheOwnersAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString stateFile = dir.filePath(QStringLiteral("state.json"));
    Launched sandbox;
    ASSERT_NO_FATAL_FAILURE(Launch(&sandbox, { "--state", stateFile, "--seed", "-" }, AliceSeed()));
    struct stat info { };
    // Only the permission bits are compared: the state file must be readable and writable by its
    // owner alone.
    ASSERT_EQ(::stat(QFile::encodeName(stateFile).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SandboxAdmin, EveryEndpointRefusesRequestsWithoutTheToken)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    // Each start's admin token is 64 characters.
    ASSERT_EQ(sandbox.adminToken().size(), 64u);
    // The body each PUT sends; if any refused request were taken, alice's email would change.
    const std::string account = R"({"id":"100001","email":"mallory@example.com","password":"x"})";
    struct Request {
        const char* method;
        const char* path;
    };
    const Request requests[] = {
        { "GET", "/__sandbox/health" },
        { "GET", "/__sandbox/state" },
        { "PUT", "/__sandbox/state" },
        { "GET", "/__sandbox/accounts/100001" },
        { "PUT", "/__sandbox/accounts/100001" },
        { "DELETE", "/__sandbox/sessions" },
        { "POST", "/__sandbox/release" },
        { "PUT", "/__sandbox/fixtures/page" },
        { "GET", "/__sandbox/fixtures/page" },
        { "GET", "/__sandbox/stall" },
    };
    std::string wrong = sandbox.adminToken();
    // The wrong token differs from the right one only in its last character: a 0 becomes 1,
    // anything else becomes 0.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    const httplib::Headers withoutToken;
    const httplib::Headers wrongToken { { "X-Sandbox-Token", wrong } };
    httplib::Client client("127.0.0.1", sandbox.port());
    client.set_read_timeout(30, 0);
    for (const Request& r : requests) {
        // Each endpoint is tried without a token and with the near-miss token.
        for (const httplib::Headers* headers : { &withoutToken, &wrongToken }) {
            SCOPED_TRACE(std::string(r.method) + " " + r.path + (headers == &wrongToken ? " (wrong token)" : ""));
            const std::string method = r.method;
            // Picks the client call for the method; POST sends an empty text body.
            httplib::Result result = method == "GET" ? client.Get(r.path, *headers)
                : method == "PUT"                    ? client.Put(r.path, *headers, account, "application/json")
                : method == "POST"                   ? client.Post(r.path, *headers, std::string(), "text/plain")
                                                     : client.Delete(r.path, *headers);
            ASSERT_TRUE(result);
            EXPECT_EQ(result->status, 403);
        }
    }
    // Nothing the refused requests sent was taken.
    EXPECT_EQ(sandbox.account(QStringLiteral("100001")).value("email").toString(), QStringLiteral("alice@example.com"));

    // With the token, in the header or (for pages in a browser) in the query.
    const auto byHeader = client.Get("/__sandbox/health", { { "X-Sandbox-Token", sandbox.adminToken() } });
    ASSERT_TRUE(byHeader);
    EXPECT_EQ(byHeader->status, 200);
    // The token is also taken from the token query parameter.
    const auto byQuery = client.Get("/__sandbox/health?token=" + sandbox.adminToken());
    ASSERT_TRUE(byQuery);
    EXPECT_EQ(byQuery->status, 200);
}

TEST(SandboxAdmin, EveryStartHasItsOwnToken)
{
    SandboxProcess first(seedWith(aliceAccount()));
    SandboxProcess second(seedWith(aliceAccount()));
    ASSERT_TRUE(first.started() && second.started());
    EXPECT_NE(first.adminToken(), second.adminToken());
    // The first one's token opens nothing of the second.
    httplib::Client client("127.0.0.1", second.port());
    // The first sandbox's token is refused by the second.
    const auto crossed = client.Get("/__sandbox/health", { { "X-Sandbox-Token", first.adminToken() } });
    ASSERT_TRUE(crossed);
    EXPECT_EQ(crossed->status, 403);
}

// Polls the health endpoint's held count every 10 ms up to 500 times, about five seconds, until at
// least n requests are held.
bool WaitUntilHeld(const SandboxProcess& sandbox, int n)
{
    for (int i = 0; i < 500; ++i) {
        if (sandbox.health().value("held").toInt() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The stall fault's page gets a ticket for its image in place of the token: it holds the
// image's request once, and is worth nothing after that.
TEST(SandboxAdmin, StallHoldsOnlyWithTheTokenOrAPagesTicketOnce)
{
    QJsonObject alice = aliceAccount();
    // One stall on the videos settings page.
    alice["faults"] = QJsonArray { QJsonObject { { "kind", "stall" }, { "page", "tab=videos" }, { "times", 1 } } };
    SandboxProcess sandbox(seedWith(alice));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);
    const auto page = browser.get("/settings?tab=videos");
    ASSERT_TRUE(page);
    // The page must not carry the admin token; its image carries a ticket instead.
    EXPECT_EQ(page->body.find(sandbox.adminToken()), std::string::npos) << "the page carries no admin token";
    std::smatch match;
    // Captures the image's path with its ticket.
    static const std::regex image("<img src=\"(/__sandbox/stall\\?ticket=[^\"]+)\"");
    ASSERT_TRUE(std::regex_search(page->body, match, image));
    const std::string ticketed = match[1];

    httplib::Client anyone("127.0.0.1", sandbox.port());
    anyone.set_read_timeout(30, 0);
    // A stall request with no token or ticket, or with a ticket the sandbox did not issue, is
    // refused.
    const auto bare = anyone.Get("/__sandbox/stall");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 403);
    const auto forged = anyone.Get("/__sandbox/stall?ticket=made-up");
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);

    // The page's image (as the browser asks for it, on the site's host) is held...
    auto held = std::async(std::launch::async, [&] {
        // Sent on another thread because the sandbox holds it until released, with the site's host
        // as a browser would send it.
        return anyone.Get(ticketed, { { "Host", sandbox.facebookHost() } });
    });
    // Once the request is held, the admin release lets it finish with 204.
    ASSERT_TRUE(WaitUntilHeld(sandbox, 1));
    ASSERT_TRUE(sandbox.adminClient()->Post("/__sandbox/release"));
    const auto released = held.get();
    ASSERT_TRUE(released);
    EXPECT_EQ(released->status, 204);
    // ...once.
    httplib::Client again("127.0.0.1", sandbox.port());
    const auto reused = again.Get(ticketed, { { "Host", sandbox.facebookHost() } });
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 403);

    // The token holds a request too (a test's own page uses it).
    auto tokenHeld = std::async(std::launch::async, [&] {
        httplib::Client client("127.0.0.1", sandbox.port());
        client.set_read_timeout(30, 0);
        // A stall request with the admin token in its query is held the same way.
        return client.Get("/__sandbox/stall?token=" + sandbox.adminToken());
    });
    ASSERT_TRUE(WaitUntilHeld(sandbox, 1));
    ASSERT_TRUE(sandbox.adminClient()->Post("/__sandbox/release"));
    const auto tokenReleased = tokenHeld.get();
    ASSERT_TRUE(tokenReleased);
    EXPECT_EQ(tokenReleased->status, 204);
}

} // namespace
