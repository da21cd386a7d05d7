/*
 * Tests the sandbox's Facebook site and its admin routes over HTTP. Each test starts its own
 * SandboxProcess from a seed. It then drives the site through a FacebookClient, which keeps
 * cookies and the form token, or through adminClient for the /__sandbox routes. The tests cover
 * the announced address, refused and accepted logins with their cookie attributes, token-guarded
 * logout, an account whose page script spaces its user key, the rules for reading and replacing
 * state, and clearing every session at once.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// A failed request counts as not containing the text.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

} // namespace

TEST(SandboxHttp, AnnouncesItsAddressAndItsSites)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    // The trailing newline pins the whole start-up line, so the address must end right after the
    // port.
    EXPECT_TRUE(sandbox.firstLines().contains(
        QStringLiteral("site Facebook http://facebook.localhost:%1\n").arg(sandbox.port())));
    // The health report names the same address for the site.
    const QJsonObject health = sandbox.health();
    EXPECT_EQ(health.value("sites").toObject().value("Facebook").toString(),
        QStringLiteral("http://facebook.localhost:%1").arg(sandbox.port()));

    // An unknown host is no site.
    httplib::Client client("127.0.0.1", sandbox.port());
    const auto unknown = client.Get("/", httplib::Headers { { "Host", "example.com" } });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST(SandboxHttp, RefusedPasswordComesBackOnTheLoginPage)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);

    const auto home = browser.get("/");
    ASSERT_TRUE(home);
    EXPECT_TRUE(contains(home, "id=\"facebook\""));
    EXPECT_TRUE(contains(home, "id=\"login_form\""));
    EXPECT_TRUE(contains(home, "name=\"email\""));
    EXPECT_TRUE(contains(home, "name=\"pass\""));
    EXPECT_TRUE(contains(home, "id=\"persist_box\""));
    // A user of "0" in the page script marks a signed-out visitor.
    EXPECT_TRUE(contains(home, "\"user\":\"0\""));

    // A wrong password and an unknown address must be answered alike: 200, the form refilled with
    // the e-mail, and no xs session cookie.
    for (const auto& [email, password] :
        { std::pair { "alice@example.com", "wrong" }, { "nobody@example.com", "x" } }) {
        const auto refused = browser.post("/login.php?login_attempt=1", { { "email", email }, { "pass", password } });
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 200) << email;
        EXPECT_TRUE(contains(refused, "id=\"login_form\"")) << email;
        EXPECT_TRUE(contains(refused, "value=\"" + std::string(email) + "\"")) << email;
        EXPECT_FALSE(browser.hasCookie("xs")) << email;
    }
    // After both refusals the home page is still the signed-out one.
    EXPECT_FALSE(contains(browser.get("/"), "id=\"pagehead\""));
}

TEST(SandboxHttp, LoginSetsTheSessionCookiesAndShowsTheAccount)
{
    QJsonObject alice = aliceAccount();
    alice["welcome"] = true;
    SandboxProcess sandbox(seedWith(alice));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);

    // persistent=1 is the keep-me-signed-in box, which gives the cookies a Max-Age.
    const auto result = browser.post("/login.php?login_attempt=1",
        { { "email", "alice@example.com" }, { "pass", "alice-pw" }, { "persistent", "1" } });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 302);
    // The first login of this account goes to the welcome page, once.
    EXPECT_EQ(result->get_header_value("Location"), "/?sk=welcome");
    ASSERT_TRUE(browser.hasCookie("c_user"));
    ASSERT_TRUE(browser.hasCookie("xs"));
    bool httpOnlySession = false;
    // Every cookie set by the login must carry Path=/ and Max-Age, and at least one xs cookie must
    // be HttpOnly; rfind with position 0 is a prefix test.
    for (const std::string& cookie : browser.lastSetCookies()) {
        EXPECT_NE(cookie.find("Path=/"), std::string::npos);
        EXPECT_NE(cookie.find("Max-Age="), std::string::npos) << "a kept login outlives the browser";
        httpOnlySession
            = httpOnlySession || (cookie.rfind("xs=", 0) == 0 && cookie.find("HttpOnly") != std::string::npos);
    }
    EXPECT_TRUE(httpOnlySession);

    const auto welcome = browser.get("/?sk=welcome");
    EXPECT_TRUE(contains(welcome, "Welcome to Facebook"));
    const auto home = browser.get("/");
    ASSERT_TRUE(home);
    EXPECT_TRUE(contains(home, "id=\"pagelet_bluebar\""));
    EXPECT_TRUE(contains(home, "id=\"pagehead\""));
    EXPECT_TRUE(contains(home, "<span class=\"headerTinymanName\">Alice Example</span>"));
    EXPECT_TRUE(contains(home, "class=\"fbxWelcomeBoxName\""));
    EXPECT_TRUE(contains(home, "/alice.example/about?ref=home_edit_profile"));
    EXPECT_TRUE(contains(home, "id=\"navTimeline\""));
    EXPECT_TRUE(contains(home, "window.Env = {\"user\":\"100001\""));
    EXPECT_TRUE(contains(home, "id=\"logout_form\""));
    EXPECT_FALSE(sandbox.account("100001").value("welcome").toBool());

    // A second login goes home directly; without the keep box the cookies end with the browser.
    FacebookClient second(sandbox);
    const auto again
        = second.post("/login.php?login_attempt=1", { { "email", "alice@example.com" }, { "pass", "alice-pw" } });
    ASSERT_TRUE(again);
    EXPECT_EQ(again->get_header_value("Location"), "/");
    for (const std::string& cookie : second.lastSetCookies())
        EXPECT_EQ(cookie.find("Max-Age="), std::string::npos);
}

TEST(SandboxHttp, LogoutNeedsTheFormTokenAndEndsTheSession)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    // login returns the status of the login post; 302 means it was accepted.
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);

    // A wrong fb_dtsg token is refused with 403, and the session stays up.
    const auto forged = browser.post("/logout.php", { { "fb_dtsg", "forged" } });
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    EXPECT_TRUE(contains(browser.get("/"), "id=\"logout_form\""));

    // postWithToken sends the real form token taken from the signed-in page.
    const auto logout = browser.postWithToken("/logout.php", {});
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 302);
    EXPECT_TRUE(contains(browser.get("/"), "id=\"login_form\""));
}

TEST(SandboxHttp, AnotherAccountsSessionShowsThatAccount)
{
    // idScriptSpaced makes this account's page script put a space and a tab around the colon of
    // the user key.
    QJsonObject bob { { "id", "100002" }, { "email", "bob@example.com" }, { "password", "bob-pw" },
        { "name", "Bob Other" }, { "idScriptSpaced", true } };
    SandboxProcess sandbox(seedWith(QJsonArray { aliceAccount(), bob }));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    ASSERT_EQ(browser.login("bob@example.com", "bob-pw"), 302);
    const auto home = browser.get("/");
    EXPECT_TRUE(contains(home, "Bob Other"));
    // This account's page script spaces its user key out.
    EXPECT_TRUE(contains(home, "{\"user\" :\t\"100002\""));
    // The compact form must not appear alongside the spaced one.
    EXPECT_FALSE(contains(home, "\"user\":\"100002\""));

    // Logging in as another account in the same client replaces the first session.
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);
    EXPECT_TRUE(contains(browser.get("/"), "\"user\":\"100001\""));
}

TEST(SandboxHttp, StateCanBeReadAndReplacedOnLoopbackOnly)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    auto admin = sandbox.adminClient();

    EXPECT_EQ(sandbox.state().value("accounts").toArray().size(), 1);
    // Settings read back as objects holding a value field; the seeded composer value is "friends".
    EXPECT_EQ(sandbox.settings("100001").value("composer").toObject().value("value").toString(), "friends");

    QJsonObject changed = aliceAccount();
    // A setting given as a plain string comes back wrapped as an object with a value field.
    changed["settings"] = QJsonObject { { "composer", "public" } };
    const std::string body = QJsonDocument(changed).toJson().toStdString();
    // A PUT of one account by id replaces that account's stored record.
    auto put = admin->Put("/__sandbox/accounts/100001", body, "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200);
    EXPECT_EQ(sandbox.settings("100001").value("composer").toObject().value("value").toString(), "public");

    // Refused: a bad state, a body that does not say it is JSON, and the site's host name.
    auto bad = admin->Put("/__sandbox/state", R"({"accounts":[{"id":"x"}]})", "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // Valid JSON sent as text/plain is refused with 415, before any state check.
    auto plain = admin->Put("/__sandbox/state", R"({"accounts":[]})", "text/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 415);
    // An admin route reached under the site's host name is refused with 403, even from the admin
    // client.
    auto viaSite = admin->Get("/__sandbox/state", httplib::Headers { { "Host", sandbox.facebookHost() } });
    ASSERT_TRUE(viaSite);
    EXPECT_EQ(viaSite->status, 403);
    // None of the three refused calls changed the stored state.
    EXPECT_EQ(sandbox.state().value("accounts").toArray().size(), 1);

    // A state with no accounts is valid and empties the sandbox.
    auto replaced = admin->Put("/__sandbox/state", R"({"accounts":[]})", "application/json");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->status, 200);
    EXPECT_TRUE(sandbox.state().value("accounts").toArray().isEmpty());
}

TEST(SandboxHttp, ClearingSessionsLogsEveryBrowserOut)
{
    SandboxProcess sandbox(seedWith(aliceAccount()));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);
    ASSERT_TRUE(contains(browser.get("/"), "id=\"pagehead\""));
    // Deleting the sessions ends every signed-in browser, not just this client.
    auto cleared = sandbox.adminClient()->Delete("/__sandbox/sessions");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_TRUE(contains(browser.get("/"), "id=\"login_form\""));
    // Settings pages send a logged-out browser to the login form.
    const auto settings = browser.get("/settings?tab=privacy");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->status, 302);
    // The redirect target only has to start with /login.php.
    EXPECT_EQ(settings->get_header_value("Location").rfind("/login.php", 0), 0u);
}
