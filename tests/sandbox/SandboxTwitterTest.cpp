/*
 * Exercises the simulated Twitter site over plain HTTP. It covers the front page and script, the
 * sign-in branches and a one-time fault, protected sign-out, the security check with its
 * per-browser picture, the settings pages, the save endpoint, and the checks applied to seeded and
 * admin-put accounts. TwitterClient plays one browser: it carries cookies from reply to request
 * and sends the site's host alias on every request. Free helpers read bodies, Location headers and
 * admin endpoints. Each test, and each case of SignInBranches, starts its own SandboxProcess from
 * a seed, and steps within a test run in order because later requests rely on cookies and codes
 * set by earlier ones.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <regex>

using namespace SandboxTest;

namespace {

// A browser's view of the simulated Twitter over plain HTTP: one cookie jar, the site's host
// alias on every request, no redirects followed (the tests look at them).
class TwitterClient {
public:
    // Connects to the loopback port but sends twitter.localhost:<port> as the Host header, the
    // same base SiteUrl reports.
    explicit TwitterClient(const SandboxProcess& sandbox)
        : m_client("127.0.0.1", sandbox.port())
        , m_host("twitter.localhost:" + std::to_string(sandbox.port()))
    {
        // A 30-second read timeout stops a stalled reply from hanging the test indefinitely.
        m_client.set_read_timeout(30, 0);
    }

    // Every request passes through takeCookies, so the jar is updated before the caller sees the
    // result.
    httplib::Result get(const std::string& target)
    {
        auto result = m_client.Get(target, headers());
        takeCookies(result);
        return result;
    }

    httplib::Result post(const std::string& target, const httplib::Params& params)
    {
        auto result = m_client.Post(target, headers(), params);
        takeCookies(result);
        return result;
    }

    // Sends the sign-in form of the front page, as a person would after loading it.
    httplib::Result signIn(const std::string& login, const std::string& password, const std::string& answer = {})
    {
        get("/");
        // Field names match the front page's form. The earlier GET of / lets cookies the front
        // page sets reach this post.
        httplib::Params params { { "session[username_or_email]", login }, { "session[password]", password },
            { "remember_me", "1" } };
        // The check's field is added only for a non-empty answer, so a plain sign-in leaves it out
        // entirely.
        if (!answer.empty())
            params.emplace("recaptcha_response_field", answer);
        // Redirects are not followed, so the 302 and its Location come back to the test.
        return post("/sessions", params);
    }

    // The session's authenticity token, from the security settings page.
    std::string authenticityToken()
    {
        const auto page = get("/settings/security");
        // Takes the first hidden authenticity_token value on the page. A failed request or a
        // missing field yields an empty string.
        static const std::regex token("name=\"authenticity_token\" value=\"([^\"]*)\"");
        std::smatch match;
        return page && std::regex_search(page->body, match, token) ? std::string(match[1]) : std::string();
    }

    bool hasCookie(const std::string& name) const { return m_cookies.count(name) != 0; }

private:
    httplib::Headers headers() const
    {
        // Host is always sent. Cookie is added only when the jar holds something, as name=value
        // pairs joined with "; ".
        httplib::Headers headers { { "Host", m_host } };
        std::string cookie;
        for (const auto& [name, value] : m_cookies)
            cookie += (cookie.empty() ? "" : "; ") + name + "=" + value;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        return headers;
    }

    void takeCookies(const httplib::Result& result)
    {
        // A failed request has no headers to read.
        if (!result)
            return;
        // Captures the name and the value up to the first ';', ignoring attributes such as Path.
        static const std::regex cookie("^\\s*([^=;\\s]+)=([^;]*)");
        for (const auto& [name, value] : result->headers) {
            std::smatch match;
            // The header name is compared exactly, so only a header spelled Set-Cookie is read.
            if (name != "Set-Cookie" || !std::regex_search(value, match, cookie))
                continue;
            // Max-Age=0 deletes the cookie. The sign-out test relies on this to see auth_token go.
            if (value.find("Max-Age=0") != std::string::npos)
                m_cookies.erase(match[1]);
            else
                m_cookies[match[1]] = match[2];
        }
    }

    httplib::Client m_client;
    std::string m_host;
    // An ordered map, so the Cookie header lists names alphabetically and a repeated name keeps
    // its latest value.
    std::map<std::string, std::string> m_cookies;
};

// Valid account with id, screen name, e-mail, password and name. captcha and settings are left for
// the sandbox to complete.
QJsonObject tessAccount()
{
    return QJsonObject { { "id", "7012345" }, { "screenName", "tess_example" }, { "email", "tess@example.com" },
        { "password", "tess-pw" }, { "name", "Tess Example" } };
}

QJsonObject twitterSeed(const QJsonObject& account)
{
    return QJsonObject { { "twitterAccounts", QJsonArray { account } } };
}

// A failed request counts as not containing the text.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Empty when the request failed or no Location header came back.
std::string location(const httplib::Result& result)
{
    return result ? result->get_header_value("Location") : std::string();
}

// An empty object unless the admin endpoint answers 200, so values read from it fall back to their
// defaults.
QJsonObject twitterAccount(const SandboxProcess& sandbox, const std::string& id)
{
    const auto result = sandbox.adminClient()->Get("/__sandbox/twitterAccounts/" + id);
    return result && result->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                                           : QJsonObject();
}

// The code the pending check shows, or empty when the admin endpoint says none is pending.
std::string pendingCode(const SandboxProcess& sandbox, const std::string& id)
{
    // Any non-200 reply, or a failed request, is read as no pending check.
    const auto result = sandbox.adminClient()->Get("/__sandbox/captcha/twitter/" + id);
    if (!result || result->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
        .object()
        .value("code")
        .toString()
        .toStdString();
}

} // namespace

TEST(SandboxTwitter, FrontPageCarriesTheSignInFormAndAHiddenMessageDrawer)
{
    SandboxProcess sandbox(twitterSeed(tessAccount()));
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    // SiteUrl must report the same host alias and port the client sends.
    EXPECT_EQ(sandbox.SiteUrl("Twitter").toStdString(), "http://twitter.localhost:" + std::to_string(sandbox.port()));
    // The startup output must list Twitter before Facebook.
    EXPECT_LT(sandbox.firstLines().indexOf("site Twitter "), sandbox.firstLines().indexOf("site Facebook "));

    TwitterClient browser(sandbox);
    // / and /login serve the same signed-out page: the form, its fields and button, and a hidden
    // drawer, with no user block and no check picture.
    for (const char* page : { "/", "/login" }) {
        const auto result = browser.get(page);
        ASSERT_TRUE(result) << page;
        EXPECT_EQ(result->status, 200) << page;
        EXPECT_TRUE(contains(result, "<form action=\"/sessions\" class=\"t1-form clearfix signin js-signin\"")) << page;
        EXPECT_TRUE(contains(result, "name=\"session[username_or_email]\"")) << page;
        EXPECT_TRUE(contains(result, "name=\"session[password]\"")) << page;
        EXPECT_TRUE(contains(result, "<button type=\"submit\"")) << page;
        EXPECT_TRUE(contains(result, "<div id=\"message-drawer\" class=\"message-drawer hidden\">")) << page;
        EXPECT_FALSE(contains(result, "current-user")) << page;
        EXPECT_FALSE(contains(result, "recaptcha_image")) << page;
    }
    // The site's script must refer to the save button's id, settings_save.
    const auto script = browser.get("/i/rsrc/twitter.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_TRUE(contains(script, "settings_save"));
}

TEST(SandboxTwitter, SignInBranches)
{
    // refuseFault seeds a refusePassword fault for one sign-in. signedIn says whether an
    // auth_token cookie must result.
    struct Case {
        const char* name;
        const char* login;
        const char* password;
        bool refuseFault;
        bool signedIn;
    };
    // E-mail in any letter case and the screen name all sign in. The password is compared with its
    // case, and a fault refuses even correct credentials.
    const Case cases[] = {
        { "e-mail", "tess@example.com", "tess-pw", false, true },
        { "e-mail in capitals", "TESS@example.com", "tess-pw", false, true },
        { "screen name", "tess_example", "tess-pw", false, true },
        { "wrong password", "tess@example.com", "tess-PW", false, false },
        { "unknown account", "nobody@example.com", "tess-pw", false, false },
        { "refusePassword fault", "tess@example.com", "tess-pw", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject tess = tessAccount();
        if (c.refuseFault)
            tess["faults"] = QJsonArray { QJsonObject { { "kind", "refusePassword" }, { "times", 1 } } };
        // A fresh sandbox per case, so a fault or session from one case cannot reach the next.
        SandboxProcess sandbox(twitterSeed(tess));
        ASSERT_TRUE(sandbox.started());
        TwitterClient browser(sandbox);
        const auto sent = browser.signIn(c.login, c.password);
        ASSERT_TRUE(sent);
        // Every branch answers the form with a redirect, whether or not it signs in.
        EXPECT_EQ(sent->status, 302);
        EXPECT_EQ(browser.hasCookie("auth_token"), c.signedIn);
        if (c.signedIn) {
            EXPECT_EQ(location(sent), "/");
            const auto home = browser.get("/");
            EXPECT_TRUE(contains(home,
                "<li class=\"current-user\"><a class=\"account-group js-mini-current-user\" href=\"/tess_example\" "
                "data-user-id=\"7012345\" data-screen-name=\"tess_example\"><b class=\"fullname\">Tess Example</b>"));
            EXPECT_TRUE(contains(home, "id=\"signout-button\""));
            EXPECT_TRUE(contains(home, "class=\"message-drawer hidden\""));
            EXPECT_FALSE(contains(home, "clearfix signin js-signin"));
            continue;
        }
        // The HTTP client hands the Location header out decoded; a browser sends it as it came.
        EXPECT_EQ(location(sent), std::string("/login/error?username_or_email=") + c.login);
        // Percent-encodes the login as a browser would send it, e.g. @ becomes %40.
        const auto error = browser.get(
            "/login/error?username_or_email=" + QUrl::toPercentEncoding(QString::fromUtf8(c.login)).toStdString());
        EXPECT_TRUE(contains(error, "<div id=\"message-drawer\" class=\"message-drawer alert\">"));
        EXPECT_TRUE(contains(error, "did not match our records"));
        EXPECT_TRUE(contains(error, "clearfix signin js-signin"));
        if (c.refuseFault) {
            // The fault was for one sign-in: the next one goes through.
            browser.signIn(c.login, c.password);
            EXPECT_TRUE(browser.hasCookie("auth_token"));
        }
    }
}

TEST(SandboxTwitter, SignOutAndTheNameFallBack)
{
    QJsonObject nameless = tessAccount();
    // An empty name must render an empty fullname element rather than any substitute text.
    nameless["name"] = "";
    SandboxProcess sandbox(twitterSeed(nameless));
    ASSERT_TRUE(sandbox.started());
    TwitterClient browser(sandbox);
    browser.signIn("tess@example.com", "tess-pw");
    const auto home = browser.get("/");
    EXPECT_TRUE(contains(home, "data-screen-name=\"tess_example\"><b class=\"fullname\"></b>"));

    // Signing out needs the session's token, as the button's form sends it.
    const auto forged = browser.post("/logout", {});
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    // authenticityToken first loads the security page. With its token the logout redirects and
    // deletes auth_token.
    const auto out = browser.post("/logout", { { "authenticity_token", browser.authenticityToken() } });
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 302);
    EXPECT_FALSE(browser.hasCookie("auth_token"));
    EXPECT_TRUE(contains(browser.get("/"), "clearfix signin js-signin"));
}

TEST(SandboxTwitter, SecurityCheckShowsItsPictureToItsBrowserAndAsksOnce)
{
    QJsonObject tess = tessAccount();
    tess["captcha"] = true;
    SandboxProcess sandbox(twitterSeed(tess));
    ASSERT_TRUE(sandbox.started());
    const std::string base = "http://twitter.localhost:" + std::to_string(sandbox.port());
    // No check is pending before any sign-in attempt.
    EXPECT_EQ(pendingCode(sandbox, "7012345"), "");

    TwitterClient browser(sandbox);
    const auto sent = browser.signIn("tess@example.com", "tess-pw");
    ASSERT_TRUE(sent);
    // With captcha set, correct credentials lead to /login/check instead of a session cookie.
    EXPECT_EQ(location(sent), "/login/check");
    EXPECT_FALSE(browser.hasCookie("auth_token"));
    const std::string code = pendingCode(sandbox, "7012345");
    // The pending code must be exactly six digits.
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{6}"))) << code;

    const auto check = browser.get("/login/check");
    ASSERT_TRUE(check);
    // The picture and the answer's field sit inside the sign-in form the answer goes back with.
    const std::string& body = check->body;
    // The later searches start at the form, so a picture or field placed before it, or after its
    // closing tag, fails the checks below.
    const size_t form = body.find("<form action=\"/sessions\" class=\"t1-form clearfix signin js-signin\"");
    const size_t formEnd = body.find("</form>", form);
    const size_t picture = body.find("<div id=\"recaptcha_image\"", form);
    const size_t field = body.find("id=\"recaptcha_response_field\"", form);
    ASSERT_NE(formEnd, std::string::npos) << body;
    ASSERT_LT(picture, formEnd) << body;
    ASSERT_LT(field, formEnd) << body;
    // The img must be the div's first child. Its src is captured.
    static const std::regex image("^<div id=\"recaptcha_image\"[^>]*><img src=\"([^\"]+)\"");
    std::smatch match;
    // Searches a 300-character window starting at the div, so the anchored regex starts at the
    // div's tag.
    const std::string imageDiv = body.substr(picture, 300);
    ASSERT_TRUE(std::regex_search(imageDiv, match, image)) << imageDiv;
    const std::string src = match[1];
    // rfind at position 0 is a prefix test: src must begin with the absolute base followed by
    // /i/captcha?k=.
    ASSERT_EQ(src.rfind(base + "/i/captcha?k=", 0), 0u) << src;
    EXPECT_TRUE(contains(check, "class=\"message-drawer hidden\""));

    // The picture is a PNG for the browser that signed in, and nothing for anyone else.
    const std::string imagePath = src.substr(base.size());
    const auto png = browser.get(imagePath);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(png->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A second client has none of the first one's cookies, so the same path gives 404.
    TwitterClient stranger(sandbox);
    const auto none = stranger.get(imagePath);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
    EXPECT_NE(none->get_header_value("Content-Type"), "image/png");

    // A wrong answer asks again with a new code; the right one signs in, and only once asks.
    const auto wrong = browser.post("/sessions",
        { { "session[username_or_email]", "tess@example.com" }, { "session[password]", "tess-pw" },
            { "recaptcha_response_field", code == "000000" ? "111111" : "000000" } });
    EXPECT_EQ(location(wrong), "/login/check?wrong=1");
    EXPECT_TRUE(contains(browser.get("/login/check?wrong=1"), "captcha-error"));
    // A wrong answer leaves a new code pending, which the right attempt must use.
    const std::string second = pendingCode(sandbox, "7012345");
    EXPECT_FALSE(second.empty());
    const auto right = browser.post("/sessions",
        { { "session[username_or_email]", "tess@example.com" }, { "session[password]", "tess-pw" },
            { "recaptcha_response_field", second } });
    EXPECT_EQ(location(right), "/");
    EXPECT_TRUE(browser.hasCookie("auth_token"));
    // Passing the check clears the pending code, the account's captcha flag and the picture.
    EXPECT_EQ(pendingCode(sandbox, "7012345"), "");
    EXPECT_FALSE(twitterAccount(sandbox, "7012345").value("captcha").toBool(true));
    const auto gone = browser.get(imagePath);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);

    // A new browser signs straight in, so the check is asked only once per account.
    TwitterClient again(sandbox);
    EXPECT_EQ(location(again.signIn("tess@example.com", "tess-pw")), "/");
}

TEST(SandboxTwitter, SettingsPagesShowTheStoredBoxes)
{
    QJsonObject tess = tessAccount();
    // Seeds two stored boxes. The others take their defaults.
    tess["settings"] = QJsonObject { { "FProtectTweets", true }, { "FLetOthersFindMe", false } };
    QJsonObject other = tessAccount();
    other["id"] = "7099999";
    other["email"] = "other@example.com";
    other["screenName"] = "other";
    // cookiePersonalizationBox false must remove that box from the second account's page.
    other["cookiePersonalizationBox"] = false;
    SandboxProcess sandbox(QJsonObject { { "twitterAccounts", QJsonArray { tess, other } } });
    ASSERT_TRUE(sandbox.started());

    TwitterClient browser(sandbox);
    const auto signedOut = browser.get("/settings");
    // Signed-out access to /settings redirects to login, keeping the target in
    // redirect_after_login.
    EXPECT_EQ(location(signedOut), "/login?redirect_after_login=/settings");
    EXPECT_TRUE(contains(
        browser.get("/login?redirect_after_login=%2Fsettings"), "name=\"redirect_after_login\" value=\"/settings\""));
    // Posting redirect_after_login sends the newly signed-in browser back to that target.
    const auto sent = browser.post("/sessions",
        { { "session[username_or_email]", "tess@example.com" }, { "session[password]", "tess-pw" },
            { "redirect_after_login", "/settings" } });
    EXPECT_EQ(location(sent), "/settings");

    const auto settings = browser.get("/settings");
    EXPECT_TRUE(contains(settings, "href=\"/settings/security\""));
    const auto security = browser.get("/settings/security");
    ASSERT_TRUE(security);
    struct Box {
        const char* id;
        bool checked;
    };
    // user_protected is checked from the seeded FProtectTweets, and user_discoverable_by_email is
    // unchecked from FLetOthersFindMe false. The rest are expected checked.
    for (const Box& box :
        { Box { "user_protected", true }, Box { "user_geo_enabled", true }, Box { "user_discoverable_by_email", false },
            Box { "use_cookie_personalization", true }, Box { "allow_ads_personalization", true } }) {
        // Matches one whole input tag for the id, so " checked" is looked for only within that
        // tag.
        const std::regex input(std::string("<input type=\"checkbox\" id=\"") + box.id + "\"[^>]*>");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(security->body, match, input)) << box.id;
        EXPECT_EQ(match.str().find(" checked") != std::string::npos, box.checked) << box.id;
    }
    // Save starts disabled, and the password confirmation's field and button are already on the
    // page.
    EXPECT_TRUE(contains(security,
        "<button id=\"settings_save\" class=\"btn primary-btn\" type=\"button\" "
        "disabled=\"disabled\">"));
    EXPECT_TRUE(contains(security, "<input type=\"password\" id=\"auth_password\""));
    EXPECT_TRUE(contains(security, "id=\"save_password\""));

    TwitterClient second(sandbox);
    // The second account has the same password and signs in by screen name.
    second.signIn("other", "tess-pw");
    const auto without = second.get("/settings/security");
    // Without the box, its id is absent from the page, while the ads box stays.
    EXPECT_FALSE(contains(without, "use_cookie_personalization"));
    EXPECT_TRUE(contains(without, "id=\"allow_ads_personalization\""));
}

TEST(SandboxTwitter, SaveNeedsTheTokenAndTheRightPassword)
{
    SandboxProcess sandbox(twitterSeed(tessAccount()));
    ASSERT_TRUE(sandbox.started());
    TwitterClient browser(sandbox);
    browser.signIn("tess@example.com", "tess-pw");
    const std::string token = browser.authenticityToken();
    ASSERT_FALSE(token.empty());
    // Sets user_protected and user_discoverable_by_email and clears user_geo_enabled and
    // allow_ads_personalization. use_cookie_personalization is not sent at all.
    const httplib::Params change { { "user_protected", "1" }, { "user_geo_enabled", "0" },
        { "user_discoverable_by_email", "1" }, { "allow_ads_personalization", "0" } };

    struct Case {
        const char* name;
        const char* token; // "" none, "session" the session's
        const char* password;
        int status;
        bool stored;
    };
    // The cases share one session and run in order. Each refused save must leave the defaults;
    // only the last case stores the change.
    const Case cases[] = {
        { "no token", "", "tess-pw", 403, false },
        { "another token", "forged", "tess-pw", 403, false },
        { "no password", "session", "", 403, false },
        { "wrong password", "session", "tess-PW", 403, false },
        { "right password", "session", "tess-pw", 200, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Params params = change;
        // An empty token or password leaves that field out altogether rather than sending it
        // empty.
        if (*c.token)
            params.emplace("authenticity_token", std::string(c.token) == "session" ? token : c.token);
        if (*c.password)
            params.emplace("auth_password", c.password);
        const auto saved = browser.post("/settings/security/update", params);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->status, c.status);
        // Every reply is JSON, refused or not.
        EXPECT_EQ(saved->get_header_value("Content-Type"), "application/json");
        const QJsonObject settings = twitterAccount(sandbox, "7012345").value("settings").toObject();
        // FProtectTweets starts false and FAddLocation and FTailorAdds start true, so each flips
        // only when a save is stored.
        EXPECT_EQ(settings.value("FProtectTweets").toBool(), c.stored);
        EXPECT_EQ(settings.value("FAddLocation").toBool(), !c.stored);
        EXPECT_EQ(settings.value("FTailorAdds").toBool(), !c.stored);
        // A box the page did not send keeps its value.
        EXPECT_TRUE(settings.value("FTailorTwitter").toBool());
    }
    const auto page = browser.get("/settings/security");
    // The page reflects the stored save: user_protected is now checked.
    EXPECT_TRUE(std::regex_search(page->body, std::regex("id=\"user_protected\"[^>]* checked>")));

    // A client with no session gets 401 rather than the 403 a missing token gives, so the missing
    // session is what is reported.
    const auto signedOut = TwitterClient(sandbox).post("/settings/security/update", change);
    ASSERT_TRUE(signedOut);
    EXPECT_EQ(signedOut->status, 401);
}

TEST(SandboxTwitter, SeedIsCheckedAndCompleted)
{
    // A seed with only an id and a password must be accepted and completed.
    SandboxProcess sandbox(twitterSeed(QJsonObject { { "id", "55" }, { "password", "pw" } }));
    ASSERT_TRUE(sandbox.started());
    const QJsonObject account = twitterAccount(sandbox, "55");
    // screenName is derived as user<id>, so 55 gives user55.
    EXPECT_EQ(account.value("screenName").toString(), "user55");
    EXPECT_FALSE(account.value("captcha").toBool(true));
    EXPECT_TRUE(account.value("cookiePersonalizationBox").toBool(false));
    // Object equality requires exactly these five settings with their defaults, and no others.
    EXPECT_EQ(account.value("settings").toObject(),
        (QJsonObject { { "FProtectTweets", false }, { "FAddLocation", true }, { "FLetOthersFindMe", true },
            { "FTailorTwitter", true }, { "FTailorAdds", true } }));

    struct Case {
        const char* name;
        QJsonObject account;
        const char* reason;
    };
    // Each invalid account sent through the admin PUT must get 400 with a message naming the
    // reason, e.g. FNope for an unknown setting.
    const Case cases[] = {
        { "id not digits", QJsonObject { { "id", "x1" }, { "password", "pw" } }, "digits" },
        { "no password", QJsonObject { { "id", "56" } }, "password" },
        { "unknown setting",
            QJsonObject { { "id", "57" }, { "password", "pw" }, { "settings", QJsonObject { { "FNope", true } } } },
            "FNope" },
        { "setting not a flag",
            QJsonObject {
                { "id", "58" }, { "password", "pw" }, { "settings", QJsonObject { { "FAddLocation", "yes" } } } },
            "FAddLocation" },
        { "captcha not a flag", QJsonObject { { "id", "59" }, { "password", "pw" }, { "captcha", 1 } }, "captcha" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own id, which also forms the PUT's path.
        const std::string id = c.account.value("id").toString().toStdString();
        const auto put = sandbox.adminClient()->Put(
            "/__sandbox/twitterAccounts/" + id, QJsonDocument(c.account).toJson().toStdString(), "application/json");
        ASSERT_TRUE(put);
        EXPECT_EQ(put->status, 400);
        EXPECT_NE(put->body.find(c.reason), std::string::npos) << put->body;
    }
}
