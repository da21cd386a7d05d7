/*
 * Drives the sandbox's Google sites over HTTP through a GoogleClient that keeps cookies for each
 * host and reports where a sign-in lands as "host path". The first test seeds one account and
 * checks the addresses announced for the three Google sites. It signs in, confirms the SID cookie
 * reaches all three hosts, and then signs out and checks that every settings page redirects again
 * and that off-site logout targets are not followed. The second test seeds a two-page sign-in, a
 * chooser after logout, a one-time password refusal and a second account with a security check,
 * and walks each branch in turn. Each step depends on the session and fault state the steps before
 * it leave behind.
 */
#include "SandboxGoogleClient.h"

#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// A failed request has no response, so the check fails instead of reading a missing body.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// The markup of the sign-in form (id "gaia_loginform"), empty when the page has none.
std::string signInForm(const httplib::Result& result)
{
    // A failed request has no body to search, so the form is empty.
    if (!result)
        return {};
    const size_t id = result->body.find("id=\"gaia_loginform\"");
    // Steps back from the id to the nearest "<form" before it; a missing id leaves npos, and npos
    // is carried through each step so any missing piece gives an empty form.
    const size_t start = id == std::string::npos ? id : result->body.rfind("<form", id);
    const size_t end = start == std::string::npos ? start : result->body.find("</form>", start);
    // The substring stops before "</form>". For a body "<form id=\"gaia_loginform\">x</form>",
    // start is 0 and the result is "<form id=\"gaia_loginform\">x".
    return end == std::string::npos ? std::string() : result->body.substr(start, end - start);
}

std::string encoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// A redirect's address with its escapes undone (the HTTP client hands the Location header out
// decoded already, a browser does not).
std::string decodedLocation(const httplib::Result& result)
{
    // A failed request gives an empty address, which no expected Location matches.
    return result
        ? QUrl::fromPercentEncoding(QByteArray::fromStdString(result->get_header_value("Location"))).toStdString()
        : std::string();
}

} // namespace

TEST(SandboxGoogleSignIn, SessionReachesAllThreeSitesAndSignOutEndsItEverywhere)
{
    // One seeded Google account; the start-up lines are printed when the sandbox does not come up.
    SandboxProcess sandbox(googleSeed(ginaAccount()));
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    const std::string port = std::to_string(sandbox.port());
    EXPECT_EQ(sandbox.SiteUrl("Google Accounts").toStdString(), "http://accounts.google.localhost:" + port);
    EXPECT_EQ(sandbox.SiteUrl("Google Settings").toStdString(), "http://www.google.localhost:" + port);
    EXPECT_EQ(sandbox.SiteUrl("Google+").toStdString(), "http://plus.google.localhost:" + port);
    // The start-up lines must announce Google+ before Facebook.
    EXPECT_LT(sandbox.firstLines().indexOf("site Google+ "), sandbox.firstLines().indexOf("site Facebook "));
    // Seeding Google sites still leaves the Facebook site announced at its usual address.
    EXPECT_EQ(sandbox.facebookAddress(), sandbox.SiteUrl("Facebook"));

    GoogleClient browser(sandbox);
    // Signed out, a settings page sends the browser to the sign-in page and back afterwards.
    const auto before = browser.get("www", "/settings/plus");
    ASSERT_TRUE(before);
    EXPECT_EQ(before->status, 302);
    // Compared decoded, so the continue reads as the plain address of the page first asked for.
    EXPECT_EQ(decodedLocation(before),
        "http://accounts.google.localhost:" + port + "/ServiceLogin?continue=http://www.google.localhost:" + port
            + "/settings/plus");

    EXPECT_EQ(browser.signIn("gina@example.com", "gina-pw"), "www /settings/account");
    // One sign-in must leave the session cookie on every Google host, not just on accounts.
    for (const char* host : { "accounts", "www", "plus" })
        EXPECT_TRUE(browser.hasCookie(host, "SID")) << host;
    const auto endorsements = browser.get("plus", "/settings/endorsements");
    ASSERT_TRUE(endorsements);
    EXPECT_EQ(endorsements->status, 200);
    // The form's presence shows the page rendered signed in rather than redirecting to sign-in.
    EXPECT_TRUE(contains(endorsements, "id=\"sa-form\""));

    // The account settings page names the account by its profile link and its name.
    const auto general = browser.get("www", "/settings/general-light");
    ASSERT_TRUE(general);
    EXPECT_TRUE(contains(general,
        "<td class=\"Qb\"><span>Gina Example</span> <a class=\"Ic\" href=\"http://plus.google.localhost:" + port
            + "/112233445566778899/about\">"));
    // The profile link taken from the settings page leads to a page naming the account.
    const auto profile = browser.get("plus", "/112233445566778899/about");
    ASSERT_TRUE(profile);
    EXPECT_TRUE(contains(profile, "Gina Example"));

    // The login's first page: sign out, then the sign-in page that the continue names.
    const std::string signInPage = "http://accounts.google.localhost:" + port + "/ServiceLogin?sacu=1";
    // The continue is escaped so its own "?sacu=1" stays inside the continue value instead of
    // becoming a parameter of /Logout.
    const auto out = browser.get("accounts", "/Logout?continue=" + encoded(signInPage));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 302);
    // Compared raw: this address carries no escapes, so the raw and decoded forms agree.
    EXPECT_EQ(out->get_header_value("Location"), signInPage);
    // Both other sites redirect to sign-in again, so the logout ended the session on every host.
    for (const auto& [host, target] : { std::pair { "www", "/settings/plus" }, { "plus", "/settings/endorsements" } }) {
        const auto page = browser.get(host, target);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 302) << host << " still signed in";
    }
    // A continue off the sandbox's Google sites is not followed.
    for (const std::string& elsewhere : { std::string("http://example.com/"), "http://facebook.localhost:" + port + "/",
             std::string("javascript:alert(1)") }) {
        const auto refused = browser.get("accounts", "/Logout?continue=" + encoded(elsewhere));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->get_header_value("Location"), "/ServiceLogin") << elsewhere;
    }
}

TEST(SandboxGoogleSignIn, TheBranchesAPersonMeets)
{
    QJsonObject gina = ginaAccount();
    // A refusePassword fault with times 1 makes the next password post fail once, even with the
    // right password.
    gina["faults"] = QJsonArray { QJsonObject { { "kind", "refusePassword" }, { "times", 1 } } };
    // This second account has a security check with code 424242 and no Google+ profile; the last
    // two sections use it.
    QJsonObject other { { "id", "998877" }, { "email", "vera@example.com" }, { "password", "vera-pw" },
        { "securityCheck", true }, { "securityCode", "424242" }, { "hasProfile", false } };
    // twoPage splits the e-mail and password into separate pages, and chooser sends a logout to
    // the account chooser.
    QJsonObject seed = googleSeed(gina, QJsonObject { { "flow", "twoPage" }, { "afterLogout", "chooser" } });
    // Sets the seed's googleAccounts to both accounts, so both can sign in.
    seed["googleAccounts"] = QJsonArray { gina, other };
    SandboxProcess sandbox(seed);
    ASSERT_TRUE(sandbox.started());
    GoogleClient browser(sandbox);

    // Two pages: the e-mail page's form already holds both inputs the login fills.
    const auto emailPage = browser.get("accounts", "/ServiceLogin?sacu=1");
    std::string form = signInForm(emailPage);
    // The first page's form posts to the lookup step yet already carries the password input.
    EXPECT_NE(form.find("action=\"/signin/v1/lookup\""), std::string::npos) << form;
    EXPECT_NE(form.find("id=\"email\""), std::string::npos);
    EXPECT_NE(form.find("id=\"passwd\""), std::string::npos);
    const auto unknown = browser.post("accounts", "/signin/v1/lookup", { { "Email", "nobody@example.com" } });
    // An unknown address stays on the e-mail page with the error shown inside the form.
    EXPECT_NE(signInForm(unknown).find("class=\"error-msg\""), std::string::npos);
    const auto lookup = browser.post("accounts", "/signin/v1/lookup", { { "Email", "gina@example.com" } });
    ASSERT_TRUE(lookup);
    ASSERT_EQ(lookup->status, 302);
    // The lookup answers with a redirect, followed here by hand to reach the password page.
    const auto passwordPage = browser.get("accounts", lookup->get_header_value("Location"));
    form = signInForm(passwordPage);
    EXPECT_NE(form.find("id=\"email\""), std::string::npos);
    EXPECT_NE(form.find("id=\"passwd\""), std::string::npos);
    // A freshly reached password page shows no error.
    EXPECT_EQ(form.find("error-msg"), std::string::npos);
    EXPECT_TRUE(contains(passwordPage, "href=\"/signin/v1/identifier\">Not you?"));

    // The refused-password fault refuses the right password once; the message is in the form.
    const httplib::Params right { { "Email", "gina@example.com" }, { "Passwd", "gina-pw" }, { "flow", "password" } };
    const httplib::Params wrong { { "Email", "gina@example.com" }, { "Passwd", "nope" }, { "flow", "password" } };
    // The right password goes first so that it meets the single refusal; the wrong one then fails
    // on its own. Both come back as the form with the alert and the account's e-mail.
    for (const httplib::Params* params : { &right, &wrong }) {
        const auto refused = browser.post("accounts", "/ServiceLoginAuth", *params);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 200);
        EXPECT_NE(signInForm(refused).find("<span role=\"alert\" class=\"error-msg\">"), std::string::npos);
        EXPECT_TRUE(contains(refused, "class=\"profile-email\">gina@example.com<"));
    }
    std::string host = "accounts";
    std::string target;
    // The third post succeeds because the fault's one refusal is used up; follow walks the
    // redirects and leaves the final host and path in host and target.
    auto landed = browser.follow(browser.post("accounts", "/ServiceLoginAuth", right), host, target);
    ASSERT_TRUE(landed);
    EXPECT_EQ(host + " " + target, "www /settings/account");

    // Signed out with the chooser: it lists the remembered account and leads to the form.
    const auto out = browser.get("accounts", "/Logout?continue=%2FServiceLogin%3Fsacu%3D1");
    ASSERT_TRUE(out);
    // In chooser mode the logout goes to /AccountChooser rather than to the continue it was given.
    EXPECT_EQ(out->get_header_value("Location"), "/AccountChooser");
    for (const char* page : { "/AccountChooser", "/ServiceLogin" }) {
        // host and target are reset each round because follow overwrote them.
        host = "accounts";
        target = page;
        const auto chooser = browser.follow(browser.get(host, target), host, target);
        // Following from /ServiceLogin also ends on the chooser, so while an account is remembered
        // the sign-in page redirects there.
        EXPECT_EQ(target, "/AccountChooser") << page;
        EXPECT_TRUE(signInForm(chooser).empty()) << page;
        EXPECT_TRUE(contains(chooser, "gina@example.com")) << page;
        EXPECT_TRUE(contains(chooser, "href=\"/ServiceLogin?sacu=1\"")) << page;
    }

    // The security check: the right password leads to a page only a person can pass.
    const auto verify = browser.post("accounts", "/ServiceLoginAuth",
        { { "Email", "vera@example.com" }, { "Passwd", "vera-pw" }, { "PersistentCookie", "yes" } });
    ASSERT_TRUE(verify);
    // The right password for the checked account does not sign in; it redirects to the challenge.
    ASSERT_EQ(verify->status, 302);
    EXPECT_EQ(verify->get_header_value("Location"), "/signin/challenge");
    const auto challenge = browser.get("accounts", "/signin/challenge");
    EXPECT_TRUE(contains(challenge, "Verify it's you"));
    EXPECT_TRUE(signInForm(challenge).empty());
    // The challenge page carries no sign-in form and no password field.
    EXPECT_FALSE(contains(challenge, "id=\"passwd\""));
    const auto wrongCode = browser.post("accounts", "/signin/challenge", { { "code", "111111" } });
    ASSERT_TRUE(wrongCode);
    // A wrong code sends the browser back to the challenge marked wrong.
    EXPECT_EQ(wrongCode->get_header_value("Location"), "/signin/challenge?wrong=1");
    // The settings page still redirects, so no session exists until the code passes.
    EXPECT_EQ(browser.get("www", "/settings/general-light")->status, 302) << "signed in before the check";
    // follow set host to www earlier, so it is put back to accounts for this post.
    host = "accounts";
    landed = browser.follow(browser.post(host, "/signin/challenge", { { "code", "424242" } }), host, target);
    EXPECT_EQ(host + " " + target, "www /settings/account");

    // An account without a Google+ profile has no profile link on the account settings page.
    const auto general = browser.get("www", "/settings/general-light");
    ASSERT_TRUE(general);
    EXPECT_EQ(general->status, 200);
    EXPECT_TRUE(contains(general, "You don't have a Google+ profile."));
    // No "/about" anywhere on the page rules out any profile link.
    EXPECT_FALSE(contains(general, "/about"));
}
