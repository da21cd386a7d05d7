/*
 * Tests the sandbox's fault injection. Each test seeds the alice account with faults, starts a
 * sandbox process, drives it through a FacebookClient and checks both the pages returned and the
 * account state read through the admin API. The faults shown with times 1 act once and then stop.
 * Checkpoint faults redirect every page to /checkpoint/?next until the variant's form is passed
 * with the form token. Hang holds a request open until /__sandbox/release is posted, and
 * waitUntilHeld watches for the hold through the health endpoint's held count.
 */
#include "SandboxProcess.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace SandboxTest;

namespace {

// A failed request counts as not containing the text, so callers can pass a result without testing
// it first.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Returns a copy of the seeded alice account whose faults are replaced by the given array.
QJsonObject aliceWith(const QJsonArray& faults)
{
    QJsonObject alice = aliceAccount();
    alice["faults"] = faults;
    return alice;
}

// Waits until the sandbox holds n requests (a held request has no other outward sign).
bool waitUntilHeld(const SandboxProcess& sandbox, int n)
{
    // Polls up to 500 times, 10 ms apart, so about five seconds. The >= lets a count above n also
    // end the wait.
    for (int i = 0; i < 500; ++i) {
        if (sandbox.health().value("held").toInt() >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(SandboxFaults, RefusedPasswordFaultRefusesTheRightPasswordItsNumberOfTimes)
{
    SandboxProcess sandbox(seedWith(aliceWith({ QJsonObject { { "kind", "refusePassword" }, { "times", 1 } } })));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    // With times 1 the first sign-in with the correct password is refused with 200 and no xs
    // cookie. The second sign-in gets the 302 and the cookie, so the fault is spent.
    EXPECT_EQ(browser.login("alice@example.com", "alice-pw"), 200);
    EXPECT_FALSE(browser.hasCookie("xs"));
    EXPECT_EQ(browser.login("alice@example.com", "alice-pw"), 302);
    EXPECT_TRUE(browser.hasCookie("xs"));
}

TEST(SandboxFaults, CheckpointWithContinueHoldsEveryPageUntilPassed)
{
    SandboxProcess sandbox(seedWith(aliceWith({ QJsonObject { { "kind", "checkpoint" }, { "times", 1 } } })));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    const auto login
        = browser.post("/login.php?login_attempt=1", { { "email", "alice@example.com" }, { "pass", "alice-pw" } });
    ASSERT_TRUE(login);
    // The login is posted by hand so that its Location can be read. Afterwards even an unrelated
    // settings page redirects to the checkpoint, because the session is held there until the form
    // is passed.
    EXPECT_EQ(login->get_header_value("Location"), "/checkpoint/?next");
    const auto held = browser.get("/settings?tab=privacy");
    EXPECT_EQ(held->status, 302);
    EXPECT_EQ(held->get_header_value("Location"), "/checkpoint/?next");

    const auto page = browser.get("/checkpoint/?next");
    EXPECT_TRUE(contains(page, "id=\"checkpointBottomBar\""));
    EXPECT_TRUE(contains(page, "<input type=\"submit\" value=\"Continue\""));
    // The checkpoint page has the bottom bar and a Continue button but none of the usual page
    // chrome marked by pagehead.
    EXPECT_FALSE(contains(page, "id=\"pagehead\""));

    // The Continue post needs the form token. Once it is accepted it redirects to /, and the
    // settings page renders its contentarea.
    const auto passed = browser.postWithToken("/checkpoint/?next", { { "submit[Continue]", "Continue" } });
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->get_header_value("Location"), "/");
    EXPECT_TRUE(contains(browser.get("/settings?tab=privacy"), "id=\"contentarea\""));
}

TEST(SandboxFaults, CheckpointVariantsNeedAPerson)
{
    // Two checkpoint faults are listed. The test expects them to be used in order: the manual
    // variant on the first client's sign-in, newPassword on the second's.
    SandboxProcess sandbox(
        seedWith(aliceWith({ QJsonObject { { "kind", "checkpoint" }, { "variant", "manual" }, { "times", 1 } },
            QJsonObject { { "kind", "checkpoint" }, { "variant", "newPassword" }, { "times", 1 } } })));
    ASSERT_TRUE(sandbox.started());

    FacebookClient first(sandbox);
    first.login("alice@example.com", "alice-pw");
    const auto manual = first.get("/checkpoint/?next");
    EXPECT_TRUE(contains(manual, "id=\"checkpointBottomBar\""));
    // The manual variant offers no submit button at all.
    EXPECT_FALSE(contains(manual, "type=\"submit\" value="));

    FacebookClient second(sandbox);
    second.login("alice@example.com", "alice-pw");
    const auto newPassword = second.get("/checkpoint/?next");
    EXPECT_TRUE(contains(newPassword, "id=\"new_pass\""));
    EXPECT_TRUE(contains(newPassword, "id=\"confirm_pass\""));
    EXPECT_TRUE(contains(newPassword, "id=\"checkpointSubmitButton\""));
    EXPECT_TRUE(contains(newPassword, "<form class=\"checkpoint\""));
    // The newPassword form submits through checkpointSubmitButton rather than a plain submit
    // input.
    EXPECT_FALSE(contains(newPassword, "<input type=\"submit\""));

    const auto mismatch
        = second.postWithToken("/checkpoint/?next", { { "password_new", "a" }, { "password_confirm", "b" } });
    // Mismatched entries redirect with mismatch in the Location and leave the stored password
    // alone. Matching entries replace it, and the home page then renders normally.
    EXPECT_NE(mismatch->get_header_value("Location").find("mismatch"), std::string::npos);
    EXPECT_EQ(sandbox.account("100001").value("password").toString(), "alice-pw");
    second.postWithToken("/checkpoint/?next", { { "password_new", "fresh-pw" }, { "password_confirm", "fresh-pw" } });
    EXPECT_EQ(sandbox.account("100001").value("password").toString(), "fresh-pw");
    EXPECT_TRUE(contains(second.get("/"), "id=\"pagehead\""));
}

// The check only a person passes by typing what the page shows: the code is the fault's, or one
// made at the sign-in that the account's state tells; a wrong code brings the page back with an
// error, the right one lets the session through.
TEST(SandboxFaults, CheckpointWithACodePassesOnlyWithTheCodeThePageShows)
{
    struct Case {
        const char* label;
        QJsonObject fault;
        std::string expected; // empty: made up by the sandbox
    };
    const Case cases[] = {
        { "code given by the fault",
            QJsonObject { { "kind", "checkpoint" }, { "variant", "code" }, { "code", "482913" }, { "times", 1 } },
            "482913" },
        { "code made at the sign-in", QJsonObject { { "kind", "checkpoint" }, { "variant", "code" }, { "times", 1 } },
            "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own sandbox, so a code made at one sign-in cannot carry into the
        // other case.
        SandboxProcess sandbox(seedWith(aliceWith({ c.fault })));
        ASSERT_TRUE(sandbox.started());
        FacebookClient browser(sandbox);
        browser.login("alice@example.com", "alice-pw");
        const auto page = browser.get("/checkpoint/?next");
        ASSERT_TRUE(page);
        const std::string marker = "id=\"checkpointCodeText\">";
        const size_t at = page->body.find(marker);
        ASSERT_NE(at, std::string::npos) << page->body;
        // The shown code is the text between the marker's closing > and the next <; for example
        // id="checkpointCodeText">482913</ yields 482913. The marker holds no <, so find('<', at)
        // lands after the code.
        const std::string shown = page->body.substr(at + marker.size(), page->body.find('<', at) - at - marker.size());
        if (!c.expected.empty()) {
            EXPECT_EQ(shown, c.expected);
        } else {
            // A code made by the sandbox is checked only for its form: exactly six decimal digits.
            EXPECT_EQ(shown.size(), 6u);
            EXPECT_EQ(shown.find_first_not_of("0123456789"), std::string::npos) << shown;
        }
        // The account state holds the same code, which ties the shown value to the one the sandbox
        // will accept.
        EXPECT_EQ(sandbox.account("100001").value("checkpointCode").toString().toStdString(), shown);
        EXPECT_TRUE(contains(page, "id=\"checkpointBottomBar\""));
        EXPECT_TRUE(contains(page, "id=\"approvals_code\""));
        EXPECT_TRUE(contains(page, "autofocus"));
        EXPECT_FALSE(contains(page, "<input type=\"submit\"")) << "the login would click it by itself";

        // 000000x has seven characters and a letter, so it can match neither the given code nor a
        // generated six-digit one. The page returns with wrong=1 and an error box, and other pages
        // still redirect to the checkpoint.
        const auto wrong = browser.postWithToken("/checkpoint/?next", { { "approvals_code", "000000x" } });
        ASSERT_TRUE(wrong);
        EXPECT_EQ(wrong->get_header_value("Location"), "/checkpoint/?next&wrong=1");
        EXPECT_TRUE(contains(browser.get("/checkpoint/?next&wrong=1"), "login_error_box"));
        EXPECT_EQ(browser.get("/settings?tab=privacy")->get_header_value("Location"), "/checkpoint/?next");

        // Posting the shown code ends the hold: the post redirects to / and the settings content
        // renders.
        const auto passed = browser.postWithToken("/checkpoint/?next", { { "approvals_code", shown } });
        ASSERT_TRUE(passed);
        EXPECT_EQ(passed->get_header_value("Location"), "/");
        EXPECT_TRUE(contains(browser.get("/settings?tab=privacy"), "id=\"contentarea\""));
    }
}

TEST(SandboxFaults, PasswordRepromptStaysUntilThePasswordIsGiven)
{
    SandboxProcess sandbox(seedWith(aliceWith({ QJsonObject { { "kind", "reprompt" }, { "times", 1 } } })));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    // The reprompt appears only on settings pages and stays after a wrong password, which gets
    // 400. The right password gets 200 and removes the prompt from later settings pages.
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);
    const auto page = browser.get("/settings?tab=privacy&section=composer");
    EXPECT_TRUE(contains(page, "<input type=\"password\" id=\"ajax_password\""));
    EXPECT_TRUE(contains(page, "<label class=\"uiButton uiButtonLarge uiButtonConfirm\"><input type=\"submit\""));
    EXPECT_FALSE(contains(browser.get("/"), "ajax_password")) << "only the settings pages ask";

    const auto wrong = browser.postWithToken("/ajax/security/reauth.php", { { "ajax_password", "nope" } });
    EXPECT_EQ(wrong->status, 400);
    EXPECT_TRUE(contains(browser.get("/settings?tab=privacy"), "ajax_password"));
    const auto right = browser.postWithToken("/ajax/security/reauth.php", { { "ajax_password", "alice-pw" } });
    EXPECT_EQ(right->status, 200);
    EXPECT_FALSE(contains(browser.get("/settings?tab=privacy"), "ajax_password"));
}

TEST(SandboxFaults, MissingAndStallFaultsMarkTheirPagesOnly)
{
    SandboxProcess sandbox(seedWith(aliceWith({
        QJsonObject {
            { "kind", "missing" }, { "selector", "[name=search_filter_public]" }, { "page", "section=search" } },
        QJsonObject { { "kind", "stall" }, { "page", "tab=videos" }, { "times", 1 } },
    })));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);

    // The missing fault adds a script to the search section, called with the selector, and the
    // check matches the text of that call. The composer section has no such script, which the test
    // detects as the absence of MutationObserver.
    EXPECT_TRUE(contains(browser.get("/settings?tab=privacy&section=search"), "}(\"[name=search_filter_public]\"));"));
    EXPECT_FALSE(contains(browser.get("/settings?tab=privacy&section=composer"), "MutationObserver"));
    // The stall fault adds an image pointing at the stall endpoint with a ticket on the first load
    // of the videos tab only; the second load has none.
    EXPECT_TRUE(contains(browser.get("/settings?tab=videos"), "<img src=\"/__sandbox/stall?ticket="));
    EXPECT_FALSE(contains(browser.get("/settings?tab=videos"), "/__sandbox/stall")) << "used up";
}

TEST(SandboxFaults, HangingPageAnswersOnlyWhenReleased)
{
    SandboxProcess sandbox(
        seedWith(aliceWith({ QJsonObject { { "kind", "hang" }, { "page", "tab=ads" }, { "times", 1 } } })));
    ASSERT_TRUE(sandbox.started());
    FacebookClient browser(sandbox);
    ASSERT_EQ(browser.login("alice@example.com", "alice-pw"), 302);

    // The fault belongs to alice; another browser (no session) is not held...
    FacebookClient other(sandbox);
    // This client has no session, so it is redirected with 302 instead of held; the hang acts only
    // on the account that carries the fault.
    const auto anonymous = other.get("/settings?tab=ads");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 302);

    // ...but alice's own request is, until the test lets it go.
    auto held = std::async(std::launch::async, [&browser] { return browser.get("/settings?tab=ads"); });
    // The request runs on another thread because it blocks. The health count is the only sign that
    // the sandbox holds it, and a zero wait on the future confirms no answer has come yet.
    ASSERT_TRUE(waitUntilHeld(sandbox, 1));
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    // Posting release with the admin client lets the held request finish, and it is answered with
    // 503.
    auto released = sandbox.adminClient()->Post("/__sandbox/release");
    ASSERT_TRUE(released);
    const auto answer = held.get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    // Used up: the next load works.
    EXPECT_TRUE(contains(browser.get("/settings?tab=ads"), "id=\"contentarea\""));
}
