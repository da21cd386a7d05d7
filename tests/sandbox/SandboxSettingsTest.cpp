/*
 * Checks the sandbox's settings pages through a logged-in browser client. Each test calls start
 * first, which launches a sandbox seeded with the given account and requires the login to answer
 * 302; until then sandbox and browser are null. Page tests fetch a target and look for marker
 * substrings in the HTML; save tests post, then read the stored settings back from the sandbox and
 * fetch the page again to see the new value. Every test gets its own fixture and sandbox, so saves
 * never carry over between tests.
 */
#include "SandboxProcess.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace SandboxTest;

namespace {

// False both when the text is absent and when the request got no response.
bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Counts overlapping occurrences, since each search resumes one past the last hit: count("aaa",
// "aa") is 2.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class SandboxSettings : public ::testing::Test {
protected:
    // Replaces any earlier sandbox and browser; email and password come from the same account
    // object that seeds the sandbox.
    void start(const QJsonObject& account)
    {
        sandbox = std::make_unique<SandboxProcess>(seedWith(account));
        ASSERT_TRUE(sandbox->started());
        browser = std::make_unique<FacebookClient>(*sandbox);
        ASSERT_EQ(browser->login(account.value("email").toString().toStdString(),
                      account.value("password").toString().toStdString()),
            302);
    }

    // Reads the stored settings afresh on each call, so a value checked after a save reflects that
    // save.
    QJsonObject settings() const { return sandbox->settings("100001"); }
    // The "value" of an audience section object; an empty string when the key is absent or does
    // not hold an object.
    QString audience(const char* key) const { return settings().value(key).toObject().value("value").toString(); }

    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<FacebookClient> browser;
};

// Left without its closing quote so it also matches a class list that goes on past
// audienceSelector.
const char* const kSelector = "class=\"uiSelector inlineBlock audienceSelector";

} // namespace

TEST_F(SandboxSettings, EverySectionPageHoldsWhatItsReaderLooksFor)
{
    start(aliceAccount());
    // Each target must answer 200 with the page root and every listed part; hrefs appear
    // HTML-escaped, hence "&amp;".
    struct Case {
        const char* target;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        { "/settings?tab=privacy&section=findemail",
            { "id=\"contentarea\"", "href=\"/settings?tab=privacy&amp;section=findemail\"", kSelector,
                "class=\"uiToggle wrap\"", "aria-label=\"Everyone\"", "class=\"_cuh\"" } },
        { "/settings?tab=privacy&section=findphone",
            { "href=\"/settings?tab=privacy&amp;section=findphone\"", kSelector, "class=\"_cuh\"" } },
        { "/settings?tab=privacy&section=composer",
            { "section=composer\"", kSelector, "aria-label=\"Friends\"", "privacy_source=privacy_settings_page" } },
        { "/settings?tab=privacy&section=canfriend", { "section=canfriend\"", kSelector } },
        { "/settings?tab=privacy&section=messagefilter",
            { "section=messagefilter\"", "type=\"radio\" name=\"message_filter\" value=\"basic\" checked" } },
        { "/settings?tab=privacy&section=search", { "name=\"search_filter_public\" value=\"1\" checked" } },
        { "/settings?tab=privacy&section=masher", { "href=\"/ajax/privacy/masher_confirm.php\"" } },
        { "/settings?tab=followers",
            { "action=\"/ajax/follow/enable_follow.php\"", "class=\"uiPopover _4jme\"", ">Friends</a>" } },
        { "/settings?tab=applications",
            { "ajaxify=\"/ajax/settings/applications/old_versions.php\"",
                "/settings/applications/edit_personalization/" } },
        { "/settings?tab=applications&section=old_versions", { "old_versions.php", kSelector, "class=\"_cuh\"" } },
        { "/settings?tab=videos",
            { "action=\"/ajax/settings/videos/autoplay.php\"", "name=\"autoplay_enabled\" value=\"1\"" } },
        { "/settings?tab=timeline&section=posting", { "ajaxify=\"/ajax/settings/timeline/posting.php\"", kSelector } },
        { "/settings?tab=timeline&section=others", { "ajaxify=\"/ajax/settings/timeline/others.php\"", kSelector } },
        { "/settings?tab=timeline&section=tagging", { "ajaxify=\"/ajax/settings/timeline/tagging.php\"", kSelector } },
        { "/settings?tab=timeline&section=expansion",
            { "ajaxify=\"/ajax/settings/timeline/expansion.php\"", kSelector } },
        { "/settings?tab=timeline&section=tagreview", { "name=\"tag_review_enabled\" value=\"0\"" } },
        { "/settings?tab=timeline&section=review", { "name=\"tag_approval_enabled\" value=\"0\"" } },
        { "/settings?tab=timeline&section=suggestions", { "name=\"tag_suggestion_enabled\" value=\"1\"" } },
        { "/settings?tab=ads&section=platform",
            { "action=\"/settings/ads/platform.php\"", "<select name=\"platform_ads_audience\">", "type=\"submit\"" } },
        { "/settings?tab=ads&section=social", { "action=\"/settings/ads/social.php\"", "type=\"submit\"" } },
        { "/alice.example/allactivity?privacy_source=privacy_settings_page&log_filter=search",
            { "href=\"/ajax/timeline/clear_search_story.php\"", "sandbox search" } },
    };
    // The ASSERT ends the whole test at the first target that gets no response; the EXPECTs keep
    // going and name the target that failed.
    for (const Case& c : cases) {
        const auto page = browser->get(c.target);
        ASSERT_TRUE(page) << c.target;
        EXPECT_EQ(page->status, 200) << c.target;
        EXPECT_TRUE(contains(page, "<html lang=\"en\" id=\"facebook\"")) << c.target;
        for (const std::string& part : c.parts)
            EXPECT_TRUE(contains(page, part)) << c.target << " lacks " << part;
    }
    // A closed section shows no editor; the menu is not in the page until it is opened.
    const auto closed = browser->get("/settings?tab=privacy");
    EXPECT_FALSE(contains(closed, kSelector));
    EXPECT_FALSE(contains(closed, "_cuh"));
    EXPECT_FALSE(contains(browser->get("/settings?tab=privacy&section=composer"), "uiMenuInner"));
    // Exactly two message filter radios.
    EXPECT_EQ(count(browser->get("/settings?tab=privacy&section=messagefilter")->body, "type=\"radio\""), 2u);
}

TEST_F(SandboxSettings, VariantsFollowTheAccountState)
{
    QJsonObject alice = aliceAccount();
    // Each seeded section object carries a value plus a rendering option: a popover control, a
    // hidden decoy, an aria-label override and a dialog variant.
    alice["settings"] = QJsonObject {
        { "tagging", QJsonObject { { "value", "friends" }, { "control", "popover" } } },
        { "composer", QJsonObject { { "value", "custom" }, { "hiddenDecoy", true } } },
        { "others", QJsonObject { { "value", "friends" }, { "ariaLabel", "Edit privacy" } } },
        { "old_versions", QJsonObject { { "value", "only_me" }, { "variant", "dialog" } } },
    };
    start(alice);

    const auto popover = browser->get("/settings?tab=timeline&section=tagging");
    // With the popover control the section renders as a collapsed uiPopover div instead of the
    // audience selector.
    EXPECT_TRUE(contains(popover, "<div class=\"uiPopover _6a _6b\" data-section=\"tagging\">"));
    EXPECT_TRUE(contains(popover, "aria-expanded=\"false\""));
    EXPECT_FALSE(contains(popover, kSelector));

    // Custom carries no aria-label (the menu and the dialog tell it); a hidden selector comes first.
    const auto custom = browser->get("/settings?tab=privacy&section=composer");
    const std::string& body = custom->body;
    const size_t hidden = body.find("<div class=\"hidden_elem\">");
    const size_t real = body.find("data-section=\"composer\" data-value=\"custom\"");
    ASSERT_NE(hidden, std::string::npos);
    ASSERT_NE(real, std::string::npos);
    // The decoy must come earlier in the page than the real custom selector.
    EXPECT_LT(hidden, real);
    // Searching from the real selector onward, no aria-label may appear anywhere later in the
    // page.
    EXPECT_EQ(body.find("aria-label", real), std::string::npos);

    EXPECT_TRUE(contains(browser->get("/settings?tab=timeline&section=others"), "aria-label=\"Edit privacy\""));

    // Under the dialog variant of old_versions the applications tab drops the old_versions.php
    // link, keeps the personalization link, shows exactly two audienceSelector occurrences and an
    // Only Me label.
    const auto apps = browser->get("/settings?tab=applications");
    EXPECT_FALSE(contains(apps, "old_versions.php"));
    EXPECT_TRUE(contains(apps, "/settings/applications/edit_personalization/"));
    EXPECT_EQ(count(apps->body, "audienceSelector"), 2u);
    EXPECT_TRUE(contains(apps, "aria-label=\"Only Me\""));
}

TEST_F(SandboxSettings, MenusAndLabelsSpeakTheAccountsLanguage)
{
    QJsonObject alice = aliceAccount();
    // Seeds findemail as a bare string rather than a section object, with the interface language
    // set to Italian.
    alice["language"] = "it";
    alice["settings"] = QJsonObject { { "findemail", "friends" } };
    start(alice);

    EXPECT_TRUE(contains(browser->get("/settings?tab=privacy&section=findemail"), "aria-label=\"Amici\""));
    const auto menu = browser->get("/ajax/settings/audience_menu.php?section=findemail");
    ASSERT_TRUE(menu);
    // The menu answer is JSON whose items list the section's three choices in order, with checked
    // set on Amici, the seeded value, and not on Tutti.
    const QJsonArray items
        = QJsonDocument::fromJson(QByteArray::fromStdString(menu->body)).object().value("items").toArray();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).toObject().value("label").toString(), "Tutti");
    EXPECT_EQ(items.at(1).toObject().value("label").toString(), "Amici di amici");
    EXPECT_EQ(items.at(2).toObject().value("label").toString(), "Amici");
    EXPECT_TRUE(items.at(2).toObject().value("checked").toBool());
    EXPECT_FALSE(items.at(0).toObject().value("checked").toBool());
}

TEST_F(SandboxSettings, SavingChangesTheAccountAndTheNextPageShowsIt)
{
    start(aliceAccount());
    // One row per save: the endpoint and fields, the expected status (200 for the ajax answers,
    // 302 for the redirecting forms), the stored setting key and value, and a page plus text that
    // must show the value afterwards.
    struct Case {
        const char* path;
        httplib::Params params;
        int status;
        const char* setting;
        QJsonValue expected;
        const char* page; // shows the new value
        std::string shown;
    };
    // Rows run in order against one account, so every save builds on the ones before it. Stored
    // values are not always the posted text: search "0" stores false, tag_suggestion_enabled "0"
    // stores "no_one", and clearing search history stores an empty array.
    const std::vector<Case> cases = {
        { "/ajax/settings/audience.php", { { "section", "findemail" }, { "value", "friends" } }, 200, "findemail",
            "friends", "/settings?tab=privacy&section=findemail", "aria-label=\"Friends\"" },
        { "/ajax/follow/enable_follow.php", { { "value", "public" } }, 200, "follow", "public",
            "/settings?tab=followers", ">Public</a>" },
        { "/ajax/settings/privacy/messagefilter.php", { { "value", "strict" } }, 200, "messagefilter", "strict",
            "/settings?tab=privacy&section=messagefilter", "value=\"strict\" checked" },
        { "/ajax/settings/privacy/search.php", { { "value", "0" } }, 200, "publicSearch", false,
            "/settings?tab=privacy&section=search", "name=\"search_filter_public\" value=\"1\">" },
        { "/ajax/privacy/masher.php", {}, 200, "pastPostsLimited", true, "/settings?tab=privacy", "Limited" },
        { "/ajax/settings/videos/autoplay.php", { { "autoplay_enabled", "0" } }, 302, "autoplay", false,
            "/settings?tab=videos", "name=\"autoplay_enabled\" value=\"0\"" },
        { "/ajax/settings/timeline/tagreview.php", { { "tag_review_enabled", "1" } }, 302, "tagReview", true,
            "/settings?tab=timeline&section=tagreview", "name=\"tag_review_enabled\" value=\"1\"" },
        { "/ajax/settings/timeline/review.php", { { "tag_approval_enabled", "1" } }, 302, "tagApproval", true,
            "/settings?tab=timeline&section=review", "name=\"tag_approval_enabled\" value=\"1\"" },
        { "/ajax/settings/timeline/suggestions.php", { { "tag_suggestion_enabled", "0" } }, 302, "tagSuggestions",
            "no_one", "/settings?tab=timeline&section=suggestions", "name=\"tag_suggestion_enabled\" value=\"0\"" },
        { "/settings/ads/platform.php", { { "platform_ads_audience", "no_one" } }, 302, "adsPlatform", "no_one",
            "/settings?tab=ads&section=platform", "<option value=\"no_one\" selected>" },
        { "/settings/ads/social.php", { { "social_ads_audience", "no_one" } }, 302, "adsSocial", "no_one",
            "/settings?tab=ads&section=social", "<option value=\"no_one\" selected>" },
        { "/ajax/timeline/clear_search_story.php", {}, 200, "searchHistory", QJsonArray(),
            "/alice.example/allactivity?privacy_source=activity_log&log_filter=search",
            "class=\"searchHistoryList\"></ul>" },
    };
    for (const Case& c : cases) {
        const auto result = browser->postWithToken(c.path, c.params);
        ASSERT_TRUE(result) << c.path;
        // The failure message carries the response body.
        EXPECT_EQ(result->status, c.status) << c.path << " " << result->body;
        QJsonValue stored = settings().value(c.setting);
        if (stored.isObject()) // an audience section: its value
            stored = stored.toObject().value("value");
        EXPECT_EQ(stored, c.expected) << c.path;
        // The page is fetched after the save, so it must render the new value.
        EXPECT_TRUE(contains(browser->get(c.page), c.shown)) << c.page << " lacks " << c.shown;
    }
    // The advertising forms leave the page once saved: the answer is the tab with its sections closed.
    const auto ads = browser->postWithToken("/settings/ads/platform.php", { { "platform_ads_audience", "friends" } });
    // This save sets friends after the table set no_one, and the Location header is compared
    // exactly.
    EXPECT_EQ(ads->get_header_value("Location"), "/settings?tab=ads");
    EXPECT_FALSE(contains(browser->get("/settings?tab=ads"), "action=\"/settings/ads/platform.php\""));
}

TEST_F(SandboxSettings, CustomAudienceIsStoredAndOpensTheDialogOnIt)
{
    start(aliceAccount());
    // A custom audience carries its own fields: visibleTo and hiddenFrom are each stored as
    // one-element arrays, and tagExpansion is posted but not checked.
    const auto saved = browser->postWithToken("/ajax/settings/audience.php",
        { { "section", "composer" }, { "value", "custom" }, { "visibleTo", "friends_of_friends" },
            { "hiddenFrom", "Bob Other" }, { "tagExpansion", "0" } });
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    // A reply that does not parse gives an empty object, so every field check below fails rather
    // than crashes.
    const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(saved->body)).object();
    EXPECT_EQ(reply.value("label").toString(), "Custom");
    // ariaLabel must be an explicit null, since a missing key yields an undefined QJsonValue for
    // which isNull is false.
    EXPECT_TRUE(reply.value("ariaLabel").isNull());

    const QJsonObject composer = settings().value("composer").toObject();
    EXPECT_EQ(composer.value("value").toString(), "custom");
    EXPECT_EQ(composer.value("custom").toObject().value("visibleTo").toArray(), QJsonArray { "friends_of_friends" });
    EXPECT_EQ(composer.value("custom").toObject().value("hiddenFrom").toArray(), QJsonArray { "Bob Other" });

    // The dialog endpoint reopens the stored audience as "tokens": the value friends_of_friends
    // comes back labelled Friends of Friends, and the hidden-from name keeps its text.
    const auto dialog = browser->get("/ajax/settings/custom_dialog.php?section=composer");
    const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(dialog->body)).object();
    EXPECT_EQ(data.value("dialog").toString(), "tokens");
    EXPECT_EQ(data.value("visibleTo").toArray().at(0).toObject().value("label").toString(), "Friends of Friends");
    EXPECT_EQ(data.value("hiddenFrom").toArray().at(0).toObject().value("label").toString(), "Bob Other");
}

TEST_F(SandboxSettings, SavesWithoutTokenOrWithUnofferedValuesChangeNothing)
{
    start(aliceAccount());
    // A plain post with a made-up fb_dtsg value must be refused with 403.
    const auto forged = browser->post(
        "/ajax/settings/audience.php", { { "section", "findemail" }, { "value", "friends" }, { "fb_dtsg", "x" } });
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 403);
    // "only_me" is not one of the look-up section's entries.
    const auto unoffered
        = browser->postWithToken("/ajax/settings/audience.php", { { "section", "findemail" }, { "value", "only_me" } });
    ASSERT_TRUE(unoffered);
    EXPECT_EQ(unoffered->status, 400);
    // An unknown section answers 404, distinct from the 400 for an unoffered value.
    const auto unknown
        = browser->postWithToken("/ajax/settings/audience.php", { { "section", "nosuch" }, { "value", "friends" } });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    // None of the three refused saves may have moved findemail off everyone.
    EXPECT_EQ(audience("findemail"), "everyone");

    // A second client on the same sandbox that never logged in; its save is refused and follow
    // stays "friends".
    FacebookClient stranger(*sandbox);
    const auto anonymous = stranger.post("/ajax/follow/enable_follow.php", { { "value", "public" } });
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 403);
    EXPECT_EQ(settings().value("follow").toString(), "friends");
}
