/*
 * Checks the simulated settings site over plain HTTP, with no browser. It covers the HTML the
 * settings page serves for a seeded account, the status each save endpoint answers with, and what
 * those saves change in the sandbox's state. It also covers how a seed is completed with defaults
 * or refused. Each test seeds its own sandbox with a variant of the gina account and signs in
 * through GoogleClient where pages are needed. State is read back through SandboxProcess::state.
 */
#include "SandboxGoogleClient.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace SandboxTest;

namespace {

// Also false when the request itself failed, so callers need no separate check of the result.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Counts non-overlapping matches from left to right; a class attribute found three times gives 3.
size_t count(const std::string& text, const std::regex& pattern)
{
    return size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

// For an index beyond the array, QJsonArray::at gives an undefined value and toObject an empty
// object, so comparisons fail instead of crashing.
QJsonObject googleAccount(const SandboxProcess& sandbox, int index = 0)
{
    return sandbox.state().value("googleAccounts").toArray().at(index).toObject();
}

// The (data-dest, data-bid) pairs the notification check list must offer.
const std::set<std::pair<std::string, std::string>>& checkListPairs()
{
    // Built once, on first use. Each of the 22 listed bids appears under dest 1 and dest 2, and
    // 1/37 is added only under dest 1, so the set holds 45 pairs.
    static const std::set<std::pair<std::string, std::string>> pairs = [] {
        std::set<std::pair<std::string, std::string>> all { { "1", "37" } };
        for (const char* bid : { "4", "21", "49", "6", "7", "69", "1", "67", "72", "10", "33", "60", "22", "38", "39",
                 "80", "42", "43", "44", "40", "62", "63" }) {
            all.insert({ "1", bid });
            all.insert({ "2", bid });
        }
        return all;
    }();
    return pairs;
}

} // namespace

TEST(SandboxGoogleSettings, ThePlusSettingsPageOffersEveryControlTheActionsUse)
{
    QJsonObject gina = ginaAccount();
    // Shows up on the page as the option labels checked below, which are expected in this
    // language.
    gina["language"] = "it";
    // With this false, the outside-circles box must lose its id and be found by class alone.
    gina["gicById"] = false;
    gina["disabled"] = QJsonArray { "FEmailMentionsYouInPost" };
    // Both values are non-defaults: the comments row must show "specific_people", and the dhc box
    // must read false.
    gina["settings"] = QJsonObject { { "EWhoCanCommentYourPosts", "specific_people" }, { "FLocationSharing", false } };
    SandboxProcess sandbox(googleSeed(gina));
    ASSERT_TRUE(sandbox.started());
    GoogleClient browser(sandbox);
    ASSERT_FALSE(browser.signIn("gina@example.com", "gina-pw").empty());
    const auto page = browser.get("www", "/settings/plus");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string& html = page->body;

    std::set<std::pair<std::string, std::string>> pairs;
    // Only counts checkboxes whose data-dest comes before data-bid, both made of digits.
    static const std::regex dataBox("<input type=\"checkbox\"[^>]* data-dest=\"(\\d+)\" data-bid=\"(\\d+)\"[^>]*>");
    // insert's second is false for a pair seen before, so each repeat is reported by name.
    for (auto it = std::sregex_iterator(html.begin(), html.end(), dataBox); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(pairs.insert({ (*it)[1], (*it)[2] }).second) << "twice: " << (*it)[1] << "/" << (*it)[2];
    // Together with the duplicate check, the page must offer exactly these 45 pairs, no more and
    // no fewer.
    EXPECT_EQ(pairs, checkListPairs());
    // The disabled attribute must come last in that box's tag.
    EXPECT_TRUE(std::regex_search(html, std::regex("data-dest=\"1\" data-bid=\"4\"[^>]* disabled>")));

    for (const char* id : { "accessibilityMode-optIn", "oz-settings-relateds-section",
             "profiles-profiles-settings-profilePostVisibility", "profiles-photos-settings-defaultGeoVisibility",
             "profiles-photos-settings-enableDownload", "profiles-photos-settings-enableNs",
             "profiles-photos-settings-enableGoogleDrive", "profiles-photos-settings-enableAutoComposite" })
        EXPECT_TRUE(std::regex_search(html, std::regex(std::string("<input type=\"checkbox\"[^>]* id=\"") + id + "\"")))
            << id;
    // Without "gicById" the outside-circles box is found by its class alone.
    EXPECT_FALSE(contains(page, "id=\"gic\""));
    // The class attribute may hold other names around gic.
    EXPECT_TRUE(std::regex_search(html, std::regex("<input type=\"checkbox\" class=\"[^\"]*gic[^\"]*\"")));
    EXPECT_TRUE(contains(page, "<div class=\"gd\" role=\"status\""));
    // The seed set FLocationSharing to false, and this is the box the browser test clicks to
    // change it.
    EXPECT_TRUE(std::regex_search(
        html, std::regex("<div class=\"dhc\"><div [^>]*role=\"checkbox\"[^>]* aria-checked=\"false\"")));

    // The rows of who may interact: each link's row holds its own privacy selector, showing
    // the value's option in the account's language.
    for (const auto& [topic, shown] :
        { std::pair { "who_can_notify_you", "Chiunque" }, { "who_can_comment", "Persone specifiche" } })
        EXPECT_TRUE(std::regex_search(html,
            std::regex(std::string("<tr class=\"pqb\"><td [^<]*<a [^>]*href=\"[^\"]*p=") + topic
                + "\"[^<]*</a></td><td [^>]*><div [^>]*class=\"d-k-l d-y-r-c g-h-f-ck b-qb\"[^>]*><span [^>]*>" + shown
                + "</span>")))
            << topic;
    // Three selectors share this class: the two rows above and the profile's selector checked
    // below.
    EXPECT_EQ(count(html, std::regex("class=\"d-k-l d-y-r-c g-h-f-ck b-qb\"")), 3u);
    EXPECT_EQ(count(html, std::regex("class=\"d-k-l b-c b-c-r qab\"")), 1u);

    // The profile's container: its selector, then the six ARIA boxes in the actions' order.
    const size_t iac = html.find("<div class=\"iac\">");
    // profile runs from the iac container to the next </section>. If there is none, find gives
    // npos and substr takes the rest of the page.
    ASSERT_NE(iac, std::string::npos);
    const std::string profile = html.substr(iac, html.find("</section>", iac) - iac);
    std::vector<std::string> boxes;
    // Collects each data-name that follows role="checkbox" in the same tag, in document order, so
    // the comparison below checks both membership and order.
    static const std::regex aria("role=\"checkbox\"[^>]* data-name=\"(\\w+)\"");
    for (auto it = std::sregex_iterator(profile.begin(), profile.end(), aria); it != std::sregex_iterator(); ++it)
        boxes.push_back((*it)[1]);
    EXPECT_EQ(boxes,
        (std::vector<std::string> { "FShowProfileTabsPhotos", "FShowProfileTabsVideos", "FShowProfileTabsPlusOne",
            "FShowProfileTabsReviews", "FAllowSendMessageFromProfile", "FShowInSearchResults" }));
    // The profile's own selector shares the row selectors' class and is told apart by its
    // data-name.
    EXPECT_NE(profile.find("class=\"d-k-l d-y-r-c g-h-f-ck b-qb\" data-name=\"EWhoCanSendMessageFromProfile\""),
        std::string::npos);
    // The confirmation dialog is in the page from the start, hidden until a change asks for it.
    EXPECT_TRUE(contains(page, "role=\"dialog\" aria-hidden=\"true\""));
    EXPECT_TRUE(contains(page, "<button type=\"button\" name=\"yes\""));

    // The approved taggers' list has entries and no white space of its own.
    EXPECT_TRUE(std::regex_search(html,
        std::regex("<div class=\"ikb\">.*<div class=\"Kkb\" role=\"list\"><div [^>]*role=\"listitem\"[^>]*>"
                   "<span [^>]*>Bob Other</span><div [^>]*role=\"button\"")));
}

// Each case goes through save, which adds a fresh token, and must get its status. The state
// afterwards shows which saves took effect and which left no trace.
TEST(SandboxGoogleSettings, SavesChangeTheStateAndRefuseWhatThePageWouldNot)
{
    QJsonObject gina = ginaAccount();
    // A disabled setting: its save below gets 409, and the value stays at its default true.
    gina["disabled"] = QJsonArray { "FAllowDownloadPhotos" };
    // Three named circles, so a hangout save must name circle0 to circle2; leaving any out gets
    // 400.
    gina["hangoutCircles"] = QJsonArray { "Friends", "Family", "Work" };
    // A one-time 500 on the save endpoint. The first save fails and changes nothing, and the end
    // of the test checks that the fault is used up.
    gina["faults"] = QJsonArray { QJsonObject {
        { "kind", "error" }, { "status", 500 }, { "page", "/_/settings/save" }, { "times", 1 } } };
    SandboxProcess sandbox(googleSeed(gina));
    ASSERT_TRUE(sandbox.started());
    GoogleClient browser(sandbox);
    ASSERT_FALSE(browser.signIn("gina@example.com", "gina-pw").empty());

    struct Case {
        const char* target;
        httplib::Params params;
        int status;
    };
    // FAutoApproveTags cannot be saved directly (400). It reads false at the end only after both
    // taggers are removed, and removing one twice gets 404.
    const Case cases[] = {
        // The error fault fails the first save, which changes nothing.
        { "/_/settings/save", { { "name", "FLocationSharing" }, { "value", "false" } }, 500 },
        { "/_/settings/save", { { "name", "FLocationSharing" }, { "value", "false" } }, 200 },
        { "/_/settings/save", { { "name", "FEmailSharesYourContent" }, { "value", "false" } }, 200 },
        { "/_/settings/save", { { "name", "EWhoCanCommentYourPosts" }, { "value", "only_you" } }, 200 },
        { "/_/settings/save", { { "name", "FAllowDownloadPhotos" }, { "value", "false" } }, 409 },
        { "/_/settings/save", { { "name", "EWhoCanCommentYourPosts" }, { "value", "nobody" } }, 400 },
        { "/_/settings/save", { { "name", "FNoSuchSetting" }, { "value", "false" } }, 400 },
        { "/_/settings/save", { { "name", "FAutoApproveTags" }, { "value", "false" } }, 400 },
        { "/_/settings/hangout",
            { { "circle0", "ignore" }, { "circle1", "request" }, { "circle2", "request" }, { "everyoneElse", "ignore" },
                { "notify", "false" } },
            200 },
        { "/_/settings/hangout", { { "circle0", "ignore" }, { "everyoneElse", "ignore" }, { "notify", "false" } },
            400 },
        { "/_/settings/taggers/remove", { { "name", "Bob Other" } }, 200 },
        { "/_/settings/taggers/remove", { { "name", "Carol Sample" } }, 200 },
        { "/_/settings/taggers/remove", { { "name", "Carol Sample" } }, 404 },
    };
    for (const Case& c : cases) {
        const auto result = browser.save(c.target, c.params);
        ASSERT_TRUE(result);
        // httplib::Params is a multimap sorted by key, so begin() is "name" for setting saves and
        // "circle0" for hangout saves, and the message prints its value.
        EXPECT_EQ(result->status, c.status) << c.target << " " << c.params.begin()->second << " " << result->body;
    }
    // Without the session's token nothing is saved.
    const auto forged = browser.post("www", "/_/settings/save", { { "name", "FAddHashtags" }, { "value", "false" } });
    ASSERT_TRUE(forged);
    // post sends no "at" parameter, unlike save, so the server refuses with 403 and FAddHashtags
    // stays true below.
    EXPECT_EQ(forged->status, 403);
    // Shared endorsements, on Google+, as the form posts them (an unchecked box sends nothing).
    const auto endorsements = browser.post("plus", "/settings/endorsements", { { "at", browser.at() } });
    ASSERT_TRUE(endorsements);
    // The endorsements form answers with a redirect. Because the box's field is absent from the
    // post, FShareEndorsements becomes false.
    EXPECT_EQ(endorsements->status, 302);

    const QJsonObject account = googleAccount(sandbox);
    const QJsonObject settings = account.value("settings").toObject();
    // toBool(true) makes a missing key read as true, so EXPECT_FALSE needs the key present and
    // false.
    EXPECT_FALSE(settings.value("FLocationSharing").toBool(true));
    EXPECT_FALSE(settings.value("FEmailSharesYourContent").toBool(true));
    // Never saved, so it keeps the default true; this shows that saves touch only the named
    // setting.
    EXPECT_TRUE(settings.value("FPhoneSharesYourContent").toBool());
    EXPECT_EQ(settings.value("EWhoCanCommentYourPosts").toString(), "only_you");
    EXPECT_TRUE(settings.value("FAllowDownloadPhotos").toBool());
    EXPECT_TRUE(settings.value("FAddHashtags").toBool());
    // Set by circle2 "request", not by circle0 "ignore".
    EXPECT_EQ(settings.value("EHangoutCircles").toString(), "request") << "the last circle's row";
    EXPECT_EQ(settings.value("EHangoutEveryoneElse").toString(), "ignore");
    EXPECT_FALSE(settings.value("FGetNotifiedHangoutRequest").toBool(true));
    EXPECT_EQ(account.value("hangoutCircles").toArray().at(0).toObject().value("value").toString(), "ignore");
    EXPECT_FALSE(settings.value("FAutoApproveTags").toBool(true));
    // Both taggers were removed, so the list is empty; this is what lets FAutoApproveTags read
    // false above.
    EXPECT_TRUE(account.value("approvedTaggers").toArray().isEmpty());
    EXPECT_FALSE(settings.value("FShareEndorsements").toBool(true));
    EXPECT_TRUE(account.value("faults").toArray().isEmpty()) << "the error fault was used up";

    // The page draws what was saved: no entries left, so the list has no child nodes.
    const auto page = browser.get("www", "/settings/plus");
    // The list is written with no white space, so an empty list is exactly its open and close
    // tags.
    EXPECT_TRUE(contains(page, "<div class=\"Kkb\" role=\"list\"></div>"));
    // The page's embedded data starts with Friends, the seed's first circle, now at ignore.
    EXPECT_TRUE(contains(page, "\"hangoutRows\":[{\"circle\":\"Friends\",\"value\":\"ignore\"}"));
}

TEST(SandboxGoogleSettings, StateIsCompletedWithWideOpenDefaultsAndBadSeedsAreRefused)
{
    SandboxProcess sandbox(googleSeed(ginaAccount()));
    ASSERT_TRUE(sandbox.started());
    const QJsonObject state = sandbox.state();
    // A seed without googleSignIn gets the onePage flow and "continue" after logout.
    EXPECT_EQ(
        state.value("googleSignIn").toObject(), (QJsonObject { { "flow", "onePage" }, { "afterLogout", "continue" } }));
    const QJsonObject account = googleAccount(sandbox);
    const QJsonObject settings = account.value("settings").toObject();
    // The seed gave no settings, yet completion fills in 69 of them.
    EXPECT_EQ(settings.size(), 69);
    // Every key starting with F defaults to true; E keys are checked one at a time below.
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (it.key().startsWith('F')) {
            EXPECT_TRUE(it.value().toBool()) << it.key().toStdString();
        }
    }
    EXPECT_EQ(settings.value("EWhoCanSendYouNotifications").toString(), "anyone");
    EXPECT_EQ(settings.value("EHangoutEveryoneElse").toString(), "hangout");
    EXPECT_TRUE(account.value("hasProfile").toBool());
    EXPECT_FALSE(account.value("securityCheck").toBool(true));
    // Two circles are filled in when the seed names none.
    EXPECT_EQ(account.value("hangoutCircles").toArray().size(), 2);

    struct Case {
        const char* name;
        QJsonObject change;
        const char* reason;
    };
    // Each case changes one or two fields of a valid account. The sandbox must answer 400 and name
    // the offending field or value in its body.
    const Case cases[] = {
        { "id not digits", { { "id", "g-1" } }, "id" },
        { "unknown setting", { { "settings", QJsonObject { { "FNoSuch", true } } } }, "FNoSuch" },
        { "flag not a bool", { { "settings", QJsonObject { { "FAddHashtags", "yes" } } } }, "FAddHashtags" },
        { "unknown choice", { { "settings", QJsonObject { { "EHangoutCircles", "maybe" } } } }, "EHangoutCircles" },
        { "circles disagree",
            { { "settings", QJsonObject { { "EHangoutCircles", "ignore" } } },
                { "hangoutCircles", QJsonArray { QJsonObject { { "name", "A" }, { "value", "hangout" } } } } },
            "EHangoutCircles" },
        { "taggers disagree",
            { { "settings", QJsonObject { { "FAutoApproveTags", false } } },
                { "approvedTaggers", QJsonArray { "Bob" } } },
            "FAutoApproveTags" },
        { "disabled ARIA box", { { "disabled", QJsonArray { "FLocationSharing" } } }, "FLocationSharing" },
        { "unknown language", { { "language", "xx" } }, "language" },
    };
    for (const Case& c : cases) {
        QJsonObject bad = ginaAccount();
        // Each key replaces the whole field, so a settings object here holds only its single entry
        // before completion.
        for (auto it = c.change.begin(); it != c.change.end(); ++it)
            bad[it.key()] = it.value();
        const auto result = sandbox.adminClient()->Put(
            "/__sandbox/state", QJsonDocument(googleSeed(bad)).toJson().toStdString(), "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << c.name;
        EXPECT_NE(result->body.find(c.reason), std::string::npos) << c.name << ": " << result->body;
    }
    // An unknown sign-in flow is refused too, on an otherwise valid seed.
    const auto badFlow = sandbox.adminClient()->Put("/__sandbox/state",
        QJsonDocument(googleSeed(ginaAccount(), QJsonObject { { "flow", "threePage" } })).toJson().toStdString(),
        "application/json");
    ASSERT_TRUE(badFlow);
    EXPECT_EQ(badFlow->status, 400);
    // account was read before any refused PUT, so equality shows that none of the nine refusals
    // replaced it.
    EXPECT_EQ(googleAccount(sandbox), account) << "a refused state leaves the old one";

    // One Google account replaced through its own endpoint, completed as the seed was.
    QJsonObject changed = ginaAccount();
    // Only FAddHashtags is given; the stored account must be completed back to 69 settings.
    changed["settings"] = QJsonObject { { "FAddHashtags", false } };
    auto admin = sandbox.adminClient();
    const auto put = admin->Put("/__sandbox/googleAccounts/112233445566778899",
        QJsonDocument(changed).toJson().toStdString(), "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 200) << put->body;
    const auto got = admin->Get("/__sandbox/googleAccounts/112233445566778899");
    ASSERT_TRUE(got);
    const QJsonObject stored = QJsonDocument::fromJson(QByteArray::fromStdString(got->body)).object();
    EXPECT_FALSE(stored.value("settings").toObject().value("FAddHashtags").toBool(true));
    EXPECT_EQ(stored.value("settings").toObject().size(), 69);
    // The body's id is 112233445566778899 but the path names 1, and the mismatch is refused.
    const auto wrongId
        = admin->Put("/__sandbox/googleAccounts/1", QJsonDocument(changed).toJson().toStdString(), "application/json");
    ASSERT_TRUE(wrongId);
    EXPECT_EQ(wrongId->status, 400);
    // This id exists only in the Google account list, so the other account list's endpoint must
    // not find it.
    EXPECT_EQ(admin->Get("/__sandbox/accounts/112233445566778899")->status, 404) << "Facebook's list is another";
}
