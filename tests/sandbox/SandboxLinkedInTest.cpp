/*
 * Exercises the simulated LinkedIn site that the sandbox serves: sign-in and its refusals, the
 * security check and its image, the settings pages and their saves, the sign-in prompt that takes
 * a page's place without its session, and the state store's checks on LinkedIn accounts. Each site
 * test seeds a sandbox with the Linda account, changed through fields such as faults, captcha or
 * language. It then drives the site through LinkedInClient as a browser, and reads or rewrites the
 * stored account through the admin endpoints under /__sandbox. The helpers below wrap those admin
 * reads and give an empty object or string when no answer or no 200 comes back.
 */
#include "SandboxLinkedInClient.h"

#include "sandbox/FacebookModel.h"
#include "sandbox/StateStore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <regex>
#include <vector>

using namespace SandboxTest;

namespace {

// True only when the request got an answer whose body holds the text; a request that got no answer
// counts as containing nothing.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Fetches the stored LinkedIn account by id through the token-bearing admin client; no answer, or
// any status other than 200, gives an empty object.
QJsonObject linkedInAccount(const SandboxProcess& sandbox, const QString& id)
{
    const auto result = sandbox.adminClient()->Get(("/__sandbox/linkedinAccounts/" + id).toStdString());
    return result && result->status == 200 ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                                           : QJsonObject();
}

// The settings object of account 40512, the account these tests sign in as (the profile link on
// the home page carries that id).
QJsonObject linkedInSettings(const SandboxProcess& sandbox)
{
    return linkedInAccount(sandbox, "40512").value("settings").toObject();
}

// The code of the pending security check, empty (and the status) when there is none.
std::string pendingCode(const SandboxProcess& sandbox, const std::string& id, int* status = nullptr)
{
    // When asked for, status receives the admin answer's status, or 0 when no answer came; the
    // tests read 404 as no check pending.
    const auto result = sandbox.adminClient()->Get("/__sandbox/captcha/linkedin/" + id);
    if (status)
        *status = result ? result->status : 0;
    if (!result || result->status != 200)
        return {};
    // Takes the body's "code" field as text; a missing field gives an empty string.
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
        .object()
        .value("code")
        .toString()
        .toStdString();
}

} // namespace

// Linda is seeded with a refusePassword fault that fires once, so the third refusal below is the
// right password turned away. The test also checks the site's URL line. The LinkedIn line has to
// come before the Facebook line in the startup output, because SandboxProcess stops reading at the
// Facebook line.
TEST(SandboxLinkedIn, SignInItsRefusalsTheAccountMenuAndSignOut)
{
    QJsonObject linda = lindaAccount();
    // One fault, used up after a single refused sign-in ("times" 1).
    linda["faults"] = QJsonArray { QJsonObject { { "kind", "refusePassword" }, { "times", 1 } } };
    SandboxProcess sandbox(linkedInSeed(linda));
    ASSERT_TRUE(sandbox.started()) << sandbox.firstLines().toStdString();
    const std::string port = std::to_string(sandbox.port());
    EXPECT_EQ(sandbox.SiteUrl("LinkedIn").toStdString(), "http://linkedin.localhost:" + port);
    EXPECT_LT(sandbox.firstLines().indexOf("site LinkedIn "), sandbox.firstLines().indexOf("site Facebook "));
    LinkedInClient browser(sandbox);

    // Signed out, the home page has neither the account menu nor the sign-in form; the login
    // page has the form.
    const auto landing = browser.get("/");
    ASSERT_TRUE(landing);
    EXPECT_EQ(landing->status, 200);
    EXPECT_FALSE(contains(landing, "account-toggle"));
    EXPECT_FALSE(contains(landing, "id=\"login\""));
    // The home page only links to the login page; the form itself lives at /uas/login.
    EXPECT_TRUE(contains(landing, "href=\"/uas/login?"));
    const auto form = browser.get("/uas/login?&trk=hb_signin");
    EXPECT_TRUE(contains(form, "name=\"login\" id=\"login\""));
    EXPECT_TRUE(contains(form, "name=\"session_key\" value=\"\" id=\"session_key-login\""));
    EXPECT_TRUE(contains(form, "type=\"password\" id=\"session_password-login\""));
    EXPECT_FALSE(contains(form, "alert error"));

    // Refused: a wrong password, an unknown e-mail, and the right password once (the fault).
    const std::vector<std::pair<std::string, std::string>> refusals
        = { { "linda@example.com", "wrong" }, { "nobody@example.com", "linda-pw" }, { "linda@example.com", "linda-pw" } };
    // Each refusal answers 200 with the global error and the form again, and never sets the li_at
    // session cookie. After the fault's single refusal, the same credentials succeed below.
    for (const auto& [email, password] : refusals) {
        const auto refused = browser.post(
            "/uas/login-submit", { { "session_key", email }, { "session_password", password } });
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 200) << email << " " << password;
        EXPECT_TRUE(contains(refused, "<div id=\"global-error\" class=\"alert error\" role=\"alert\">")) << email;
        EXPECT_TRUE(contains(refused, "id=\"login\"")) << email;
        EXPECT_FALSE(browser.hasCookie("li_at"));
    }

    // The e-mail differs in case and carries a trailing space, yet it is accepted. signIn returns
    // "/", the default redirect.
    EXPECT_EQ(browser.signIn("LINDA@example.com ", "linda-pw"), "/");
    EXPECT_TRUE(browser.hasCookie("li_at"));
    const auto home = browser.get("/");
    // The account menu links to the profile by the absolute site URL with the port, with & written
    // as &amp; in the markup.
    EXPECT_TRUE(contains(home,
        "<a class=\"account-toggle nav-link\" href=\"http://linkedin.localhost:" + port
            + "/profile/view?id=40512&amp;trk=nav_responsive_tab_profile_pic\"><img class=\"img-defer\" "
              "src=\"/rsrc/linkedin-member.png\" width=\"24\" height=\"24\" alt=\"Linda Example\"></a>"));
    EXPECT_FALSE(contains(home, "id=\"login\""));
    EXPECT_FALSE(contains(home, "alert error"));
    const auto picture = browser.get("/rsrc/linkedin-member.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");

    // Signed in, the login page goes home; the sign-out link ends the session.
    const auto again = browser.get("/uas/login?&trk=hb_signin");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 302);
    std::smatch link;
    // The sign-out link is taken from the signed-in home page, and its &amp; is unescaped to &
    // before it is requested.
    ASSERT_TRUE(std::regex_search(home->body, link, std::regex("href=\"(/uas/logout\\?[^\"]*)\"")));
    const auto out = browser.get(std::regex_replace(std::string(link[1]), std::regex("&amp;"), "&"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 302);
    // Sign-out answers 302 to /?trk=logout and drops li_at, after which the home page has no
    // account menu.
    EXPECT_EQ(out->get_header_value("Location"), "/?trk=logout");
    EXPECT_FALSE(browser.hasCookie("li_at"));
    EXPECT_FALSE(contains(browser.get("/"), "account-toggle"));

    // A redirect off the site is not followed.
    for (const char* elsewhere : { "//example.com/", "http://example.com/", "/\\example.com" }) {
        LinkedInClient other(sandbox);
        EXPECT_EQ(other.signIn("linda@example.com", "linda-pw", elsewhere), "/") << elsewhere;
    }
}

// The captcha flag makes the next sign-in pass through a security check instead of getting a
// session.
TEST(SandboxLinkedIn, TheSecurityCheckShowsItsImageToItsBrowserOnly)
{
    QJsonObject linda = lindaAccount();
    linda["captcha"] = true;
    SandboxProcess sandbox(linkedInSeed(linda));
    ASSERT_TRUE(sandbox.started());
    const std::string port = std::to_string(sandbox.port());
    int status = 0;
    // Before any sign-in there is no pending check: the admin answers 404 and the code is empty.
    EXPECT_EQ(pendingCode(sandbox, "40512", &status), "");
    EXPECT_EQ(status, 404);

    LinkedInClient browser(sandbox);
    // Right credentials lead to the check page. The browser holds li_chk, which ties the check to
    // it, but not yet li_at.
    EXPECT_EQ(browser.signIn("linda@example.com", "linda-pw"), "/uas/consumer-captcha-v2?trk=login_captcha");
    EXPECT_FALSE(browser.hasCookie("li_at"));
    EXPECT_TRUE(browser.hasCookie("li_chk"));
    const auto check = browser.get("/uas/consumer-captcha-v2?trk=login_captcha");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->status, 200);
    EXPECT_TRUE(contains(check, "name=\"captcha\""));
    // The check's image is linked by the absolute site URL with the port.
    EXPECT_TRUE(contains(check,
        "<div id=\"recaptcha_image\"><img src=\"http://linkedin.localhost:" + port + "/uas/captcha/image?c="));
    EXPECT_TRUE(contains(check, "id=\"recaptcha_response_field\""));
    EXPECT_TRUE(contains(check, "type=\"submit\""));
    for (const char* absent : { "alert error", "id=\"login\"", "account-toggle" })
        EXPECT_FALSE(contains(check, absent)) << absent;

    // The code is two groups of four digits with one space between, for example "1234 5678".
    const std::string code = pendingCode(sandbox, "40512");
    EXPECT_TRUE(std::regex_match(code, std::regex("[0-9]{4} [0-9]{4}"))) << code;
    const QJsonObject stored = linkedInAccount(sandbox, "40512");
    // The stored flag is cleared as the check is issued. The default of true makes a missing field
    // fail too.
    EXPECT_FALSE(stored.value("captcha").toBool(true)) << "the check is shown once";
    // The account stores the same code that the admin endpoint reports as pending.
    EXPECT_EQ(stored.value("captchaCode").toString().toStdString(), code);

    // The image: to the browser that was given the check, never to another.
    const auto image = browser.get("/uas/captcha/image?c=1");
    // The browser holding li_chk gets a PNG; the first eight bytes must be the PNG signature.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(image->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // A browser without li_chk gets 403 with no image, and the check page sends it away with 302.
    LinkedInClient stranger(sandbox);
    const auto refused = stranger.get("/uas/captcha/image?c=1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_NE(refused->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(stranger.get("/uas/consumer-captcha-v2")->status, 302);

    // A wrong answer brings a new check; the right one, typed loosely, signs in.
    const auto wrong = browser.post("/uas/captcha-submit", { { "recaptcha_response_field", "0000 000" } });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->get_header_value("Location"), "/uas/consumer-captcha-v2?wrong=1&trk=login_captcha");
    EXPECT_FALSE(browser.hasCookie("li_at"));
    const std::string second = pendingCode(sandbox, "40512");
    EXPECT_NE(second, code);
    // The check page shown with wrong=1 carries the captcha-error element.
    EXPECT_TRUE(contains(browser.get("/uas/consumer-captcha-v2?wrong=1"), "id=\"captcha-error\""));
    // The right code padded with spaces still passes. It sets li_at, removes li_chk, and clears
    // the pending code, so the admin answers 404 again.
    const auto passed = browser.post("/uas/captcha-submit", { { "recaptcha_response_field", "  " + second + " " } });
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->get_header_value("Location"), "/");
    EXPECT_TRUE(browser.hasCookie("li_at"));
    EXPECT_FALSE(browser.hasCookie("li_chk"));
    EXPECT_EQ(pendingCode(sandbox, "40512", &status), "");
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(contains(browser.get("/"), "alt=\"Linda Example\""));

    // Once: the next sign-in has no check, until the checkpoint fault asks for one again.
    LinkedInClient next(sandbox);
    EXPECT_EQ(next.signIn("linda@example.com", "linda-pw"), "/");
    // The stored account is re-put with a checkpoint fault used once, and the next fresh sign-in
    // gets a check with a new pending code.
    QJsonObject faulted = linkedInAccount(sandbox, "40512");
    faulted["faults"] = QJsonArray { QJsonObject { { "kind", "checkpoint" }, { "times", 1 } } };
    const auto put = sandbox.adminClient()->Put("/__sandbox/linkedinAccounts/40512",
        QJsonDocument(faulted).toJson().toStdString(), "application/json");
    ASSERT_TRUE(put);
    ASSERT_EQ(put->status, 200) << put->body;
    LinkedInClient third(sandbox);
    EXPECT_EQ(third.signIn("linda@example.com", "linda-pw"), "/uas/consumer-captcha-v2?trk=login_captcha");
    EXPECT_FALSE(pendingCode(sandbox, "40512").empty());
}

// The account's language is set to it, so labels on the pages come in Italian ("Tutti", "Solo tu",
// "Salva modifiche").
TEST(SandboxLinkedIn, TheSettingsPagesShowTheirControlsAndSaveThem)
{
    QJsonObject linda = lindaAccount();
    linda["language"] = "it";
    SandboxProcess sandbox(linkedInSeed(linda));
    ASSERT_TRUE(sandbox.started());
    LinkedInClient browser(sandbox);
    ASSERT_EQ(browser.signIn("linda@example.com", "linda-pw"), "/");

    // Wide open by default.
    const QJsonObject defaults = linkedInSettings(sandbox);
    // A new account holds 19 settings, the same count the state store fills in below.
    EXPECT_EQ(defaults.size(), 19);
    for (const char* on : { "FActivityBroadcast", "FPartnerInMailMarketing", "FCareer", "FRequests" })
        EXPECT_TRUE(defaults.value(on).toBool()) << on;
    for (const char* off : { "FDisplayViewersBox", "FSecureBrowsing" })
        EXPECT_FALSE(defaults.value(off).toBool(true)) << off;
    EXPECT_EQ(defaults.value("EWhoCanSeePhoto").toString(), "everyone");
    EXPECT_EQ(defaults.value("EWhatOthersSee").toString(), "name_headline");
    EXPECT_EQ(defaults.value("EMessageTypes").toString(), "introductions_inmail");
    EXPECT_EQ(defaults.value("EWhoCanSendInvitations").toString(), "everyone");

    // A settings page and the markup it must hold when first shown, with the defaults above marked
    // checked or selected.
    struct Page {
        std::string path;
        std::vector<std::string> markup; // in the page as it is first shown
    };
    const std::vector<Page> pages = {
        { "/settings/activity-broadcasts",
            { "id=\"activity-activity-editActivityBroadcasts\" checked=\"checked\"", "id=\"activity-broadcasts-submit\"" } },
        { "/settings/activity-visibility",
            { "<select name=\"activityFeed\" id=\"activityFeed-editActivityFeed\"><option value=\"EVERYONE\" "
              "selected=\"selected\">Tutti</option><option value=\"NETWORK\">",
                "<option value=\"ME\">Solo tu</option>", "id=\"activity-visibility-submit\"" } },
        { "/settings/connection-visibility",
            { "id=\"browseConnections-editBrowseConnections\"", "<option value=\"HIDE\">",
                "id=\"connection-visibility-submit\"" } },
        { "/settings/wvmp-visibility",
            { "id=\"F-wvmpParam-editWVMP\" checked=\"checked\"", "id=\"A-wvmpParam-editWVMP\"",
                "id=\"H-wvmpParam-editWVMP\"", "id=\"wvmp-visibility-submit\"" } },
        { "/profile/edit-picture-info",
            { "<div class=\"dialog-content\">", "name=\"editPictureVisibilityForm\"",
                "id=\"EVERYONE-pictureVisibility-editPictureVisibilityForm-id\" checked=\"checked\"",
                "id=\"NETWORK-pictureVisibility-editPictureVisibilityForm-id\"",
                "id=\"CONNECTIONS-pictureVisibility-editPictureVisibilityForm-id\"",
                "<button type=\"submit\" class=\"save\" disabled=\"disabled\">Salva modifiche</button>" } },
        { "/settings/browse-map",
            { "id=\"browseMapParam-browseMapParam-browseMap\">", "id=\"research-invitations-submit\"" } },
        { "/settings/security-v2", { "id=\"fullSsl-fullSsl-editSecurity\">", "<button type=\"submit\" class=\"cta\">" } },
        { "/settings/partner-inmail",
            { "id=\"marketingPartnerParam-marketingPartnerParam-editPartnerInMail\" checked=\"checked\"",
                "id=\"hiringCampaignParam-hiringCampaignParam-editPartnerInMail\" checked=\"checked\"",
                "id=\"partner-inmail-submit\"" } },
        { "/settings/email-accept",
            { "id=\"im-receivingOpportunities-requestsSettings\" checked=\"checked\"",
                "id=\"in-receivingOpportunities-requestsSettings\"",
                "id=\"Career opportunities-proposalAccepts-requestsSettings\" checked=\"checked\"",
                "id=\"Requests to reconnect-proposalAccepts-requestsSettings\" checked=\"checked\"",
                "id=\"email-accept-submit\"" } },
        { "/settings/invite-receive",
            { "id=\"BLOCK_NO_INVITATIONS-inviteReceiveParam-editInviteReceive\" checked=\"checked\"",
                "id=\"BLOCK_RECONNECT_ACCEPT_STD-inviteReceiveParam-editInviteReceive\"",
                "id=\"BLOCK_ALL-inviteReceiveParam-editInviteReceive\"", "id=\"invite-receive-submit\"" } },
    };
    // Each page is requested with a trk query. Each must show its markup and the account menu, and
    // never the sign-in form.
    for (const Page& page : pages) {
        const auto shown = browser.get(page.path + "?trk=test");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->status, 200) << page.path;
        for (const std::string& markup : page.markup)
            EXPECT_TRUE(contains(shown, markup)) << page.path << ": " << markup;
        EXPECT_FALSE(contains(shown, "id=\"login\"")) << page.path;
        EXPECT_TRUE(contains(shown, "account-toggle")) << page.path;
    }

    // Saves: each form posts to its page and is answered by a page without the form.
    const std::string csrf = browser.csrf();
    ASSERT_FALSE(csrf.empty());
    // One save: the fields posted, the stored settings expected afterwards, the prefix its
    // redirect must start with, and the markup gone from the landing page.
    struct Save {
        std::string path;
        httplib::Params params;
        QJsonObject expected;
        std::string landing;
        std::string gone; // the save control (or form) the landing page no longer holds
    };
    // Form values map to stored values: activityFeed ME becomes only_you, wvmpParam H becomes
    // anonymous, and BLOCK_ALL becomes imported_only. Posting no fields turns FActivityBroadcast
    // off, as an unchecked box would. Posting two proposalAccepts values turns on FCareer and FJob
    // and turns off the ones not sent, such as FRequests, which was on by default.
    const std::vector<Save> saves = {
        { "/settings/activity-broadcasts", {}, { { "FActivityBroadcast", false } }, "/settings/?saved=activity-broadcasts",
            "activity-broadcasts-submit" },
        { "/settings/activity-visibility", { { "activityFeed", "ME" } }, { { "EWhoCanSeeActivityFeed", "only_you" } },
            "/settings/?saved=activity-visibility", "activity-visibility-submit" },
        { "/settings/connection-visibility", { { "browseConnections", "HIDE" } },
            { { "EWhoCanSeeConnections", "only_you" } }, "/settings/?saved=connection-visibility",
            "connection-visibility-submit" },
        { "/settings/wvmp-visibility", { { "wvmpParam", "H" } }, { { "EWhatOthersSee", "anonymous" } },
            "/settings/?saved=wvmp-visibility", "wvmp-visibility-submit" },
        { "/profile/edit-picture-info", { { "pictureVisibility", "CONNECTIONS" } },
            { { "EWhoCanSeePhoto", "connections" } }, "/profile/view?id=40512", "editPictureVisibilityForm" },
        { "/settings/browse-map", { { "browseMapParam", "browseMapParam" } }, { { "FDisplayViewersBox", true } },
            "/settings/?saved=browse-map", "research-invitations-submit" },
        { "/settings/security-v2", { { "fullSsl", "fullSsl" } }, { { "FSecureBrowsing", true } },
            "/settings/?saved=security-v2", "fullSsl-fullSsl-editSecurity" },
        { "/settings/partner-inmail", { { "marketingPartnerParam", "marketingPartnerParam" } },
            { { "FPartnerInMailMarketing", true }, { "FPartnerInMailHiring", false } }, "/settings/?saved=partner-inmail",
            "partner-inmail-submit" },
        { "/settings/email-accept",
            { { "receivingOpportunities", "in" }, { "proposalAccepts", "Career opportunities" },
                { "proposalAccepts", "Job inquiries" } },
            { { "EMessageTypes", "introductions_only" }, { "FCareer", true }, { "FJob", true }, { "FExpertise", false },
                { "FRequests", false } },
            "/settings/?saved=email-accept", "email-accept-submit" },
        { "/settings/invite-receive", { { "inviteReceiveParam", "BLOCK_ALL" } },
            { { "EWhoCanSendInvitations", "imported_only" } }, "/settings/?saved=invite-receive", "invite-receive-submit" },
    };
    for (const Save& save : saves) {
        // The fields are copied so the token can be added.
        httplib::Params params = save.params;
        params.emplace("csrfToken", csrf);
        // follow sets target to where its redirects ended; the value is not checked afterwards.
        std::string target = save.path;
        const auto answer = browser.post(save.path, params);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 302) << save.path << ": " << answer->body;
        // rfind(prefix, 0) == 0 checks that Location starts with the landing, so extra query text
        // after it is allowed.
        EXPECT_EQ(answer->get_header_value("Location").rfind(save.landing, 0), 0u) << save.path;
        // The landing page is fetched and any further redirects followed. It must answer 200 and
        // no longer hold the save's control.
        const auto landed = browser.follow(browser.get(answer->get_header_value("Location")), target);
        ASSERT_TRUE(landed);
        EXPECT_EQ(landed->status, 200) << save.path;
        EXPECT_FALSE(contains(landed, save.gone)) << save.path;
        // After each save, only the keys the save lists are compared with the stored settings.
        const QJsonObject settings = linkedInSettings(sandbox);
        for (auto it = save.expected.begin(); it != save.expected.end(); ++it)
            EXPECT_EQ(settings.value(it.key()), it.value()) << save.path << " " << it.key().toStdString();
    }
    // The saved page shows the Italian confirmation.
    EXPECT_TRUE(contains(browser.get("/settings/?saved=invite-receive"), "Le tue impostazioni sono state aggiornate."));
    // Saved values show up as checked or selected when the pages are shown again.
    EXPECT_TRUE(contains(browser.get("/settings/security-v2"), "id=\"fullSsl-fullSsl-editSecurity\" checked=\"checked\""));
    EXPECT_TRUE(contains(browser.get("/settings/activity-visibility"), "<option value=\"ME\" selected=\"selected\">"));

    // A form without the session's token, or with a value the page never offers, saves nothing.
    const QJsonObject before = linkedInSettings(sandbox);
    // Without csrfToken, the post is refused with 403.
    const auto forged = browser.post("/settings/invite-receive", { { "inviteReceiveParam", "BLOCK_NO_INVITATIONS" } });
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    // FRIENDS is not among the page's options, so the post is refused with 400 even with the
    // token.
    const auto unknown
        = browser.post("/settings/activity-visibility", { { "activityFeed", "FRIENDS" }, { "csrfToken", csrf } });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
    // Neither refused post changed any stored setting.
    EXPECT_EQ(linkedInSettings(sandbox), before);

    // Only You has no photo button: nothing on the page is checked then.
    QJsonObject hidden = linkedInAccount(sandbox, "40512");
    // only_you is written straight into the stored account through the admin PUT, because the page
    // has no button for it.
    QJsonObject settings = hidden.value("settings").toObject();
    settings["EWhoCanSeePhoto"] = "only_you";
    hidden["settings"] = settings;
    ASSERT_EQ(sandbox.adminClient()
                  ->Put("/__sandbox/linkedinAccounts/40512", QJsonDocument(hidden).toJson().toStdString(),
                      "application/json")
                  ->status,
        200);
    const auto photo = browser.get("/profile/edit-picture-info");
    EXPECT_TRUE(contains(photo, "pictureVisibility-editPictureVisibilityForm-id"));
    // With only_you stored, the picture page holds its buttons but marks none of them checked.
    EXPECT_FALSE(contains(photo, "checked=\"checked\""));
}

// The reprompt fault applies once, to the invite-receive page only, and stands for the session
// timing out there.
TEST(SandboxLinkedIn, ASettingsPageWithoutItsSessionAsksToSignInAgain)
{
    QJsonObject linda = lindaAccount();
    linda["faults"] = QJsonArray { QJsonObject {
        { "kind", "reprompt" }, { "page", "/settings/invite-receive" }, { "times", 1 } } };
    SandboxProcess sandbox(linkedInSeed(linda));
    ASSERT_TRUE(sandbox.started());
    LinkedInClient browser(sandbox);

    // Signed out: the page's place holds the sign-in form, which comes back to the page.
    const auto interrupted = browser.get("/settings/wvmp-visibility");
    // A settings page asked for without a session answers 200 with the sign-in form in its place.
    // The hidden session_redirect field points back to that page.
    ASSERT_TRUE(interrupted);
    EXPECT_EQ(interrupted->status, 200);
    EXPECT_TRUE(contains(interrupted, "id=\"login\""));
    EXPECT_TRUE(contains(interrupted, "id=\"session_password-login\""));
    EXPECT_TRUE(contains(interrupted, "name=\"session_redirect\" value=\"/settings/wvmp-visibility\""));
    EXPECT_FALSE(contains(interrupted, "wvmp-visibility-submit"));
    // Signing in with that redirect returns to the settings page, which now shows its save
    // control.
    EXPECT_EQ(browser.signIn("linda@example.com", "linda-pw", "/settings/wvmp-visibility"), "/settings/wvmp-visibility");
    EXPECT_TRUE(contains(browser.get("/settings/wvmp-visibility"), "id=\"wvmp-visibility-submit\""));

    // The session's time-out (the reprompt fault): the page asks again, the e-mail filled in,
    // and the session is over for every page.
    const auto timedOut = browser.get("/settings/invite-receive");
    // The timed-out page asks again with the e-mail already filled in, and li_at is gone, so every
    // other page asks too.
    EXPECT_TRUE(contains(timedOut, "name=\"session_key\" value=\"linda@example.com\" id=\"session_key-login\""));
    EXPECT_FALSE(contains(timedOut, "invite-receive-submit"));
    EXPECT_FALSE(browser.hasCookie("li_at"));
    EXPECT_TRUE(contains(browser.get("/settings/wvmp-visibility"), "id=\"login\""));
    // A save posted without a session gets the sign-in form, and the setting keeps its default
    // name_headline.
    const auto save = browser.post("/settings/wvmp-visibility", { { "wvmpParam", "H" } });
    EXPECT_TRUE(contains(save, "id=\"login\""));
    EXPECT_EQ(linkedInSettings(sandbox).value("EWhatOthersSee").toString(), "name_headline");
    // Signing in again returns to invite-receive. The fault is used up, so the page shows its
    // form.
    EXPECT_EQ(browser.signIn("linda@example.com", "linda-pw", "/settings/invite-receive"), "/settings/invite-receive");
    EXPECT_TRUE(contains(browser.get("/settings/invite-receive"), "id=\"invite-receive-submit\""));
}

// Builds a StateStore with the Facebook normaliser and replaces its whole state with seeds that
// carry one LinkedIn account each. Each bad case changes one field of Linda, and its refusal must
// contain the expected text.
TEST(SandboxLinkedInState, AccountsAreCheckedAndCompleted)
{
    Sandbox::StateStore store(Sandbox::Facebook::normaliseAccount);
    struct Case {
        QJsonObject account;
        const char* error; // part of the refusal; empty: accepted
    };
    const QJsonObject linda = lindaAccount();
    // Copies linda and overrides one key, so each case differs from the accepted account in
    // exactly that key.
    const auto with = [&linda](const char* key, const QJsonValue& value) {
        QJsonObject account = linda;
        account[key] = value;
        return account;
    };
    const std::vector<Case> cases = {
        { linda, "" },
        { with("id", "4x"), "\"id\" must be a text of digits" },
        { with("password", ""), "\"password\" is missing" },
        { with("email", ""), "\"email\" is missing" },
        { with("language", "xx"), "unknown \"language\" xx" },
        { with("captcha", "yes"), "\"captcha\" must be true or false" },
        { with("settings", QJsonObject { { "FNoSuch", true } }), "unknown setting \"FNoSuch\"" },
        { with("settings", QJsonObject { { "FCareer", "yes" } }), "\"FCareer\" must be true or false" },
        { with("settings", QJsonObject { { "EWhoCanSeePhoto", "friends" } }), "\"EWhoCanSeePhoto\" must be one of" },
    };
    for (const Case& test : cases) {
        QString error;
        const bool stored = store.replace(QJsonObject { { "linkedinAccounts", QJsonArray { test.account } } }, &error);
        // A seed is stored exactly when the case expects no error. For the accepted case, the
        // empty fragment is contained in any error text.
        EXPECT_EQ(stored, QString::fromLatin1(test.error).isEmpty()) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(test.error))) << error.toStdString() << " / " << test.error;
    }
    ASSERT_TRUE(store.replace(QJsonObject { { "linkedinAccounts", QJsonArray { linda } } }));
    // The stored account is completed: language en, captcha false, and all 19 settings present.
    const auto account = store.account("40512", Sandbox::StateStore::AccountList::LinkedIn);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->value("language").toString(), "en");
    EXPECT_FALSE(account->value("captcha").toBool(true));
    EXPECT_EQ(account->value("settings").toObject().size(), 19);
    // The snapshot holds the LinkedIn accounts under linkedinAccounts as an array.
    EXPECT_TRUE(store.snapshot().value("linkedinAccounts").isArray());
}
