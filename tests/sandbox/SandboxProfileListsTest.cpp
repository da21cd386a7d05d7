// The profile's lists on the simulated Facebook: the account's "profileLists" state, the
// blocks the about page draws (their "add" links, the fall-back links, the two "add school"
// links), the editors, and the saves with the session's form token, the dialog a save can
// raise and the family pagelet drawn anew.

#include "SandboxProcess.h"

#include "sandbox/FacebookModel.h"
#include "sandbox/FacebookProfileListsModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// Builds an account with only an id, an email and a password, so that every profileLists default
// the tests below see comes from normaliseAccount itself.
QJsonObject minimalAccount()
{
    return QJsonObject { { "id", "100001" }, { "email", "alice@example.com" }, { "password", "pw" } };
}

// Builds one entry in the seed's form; with saveDialog set, the sandbox questions a save of that
// entry and leaves it unchanged until the save is sent again with confirmed, as
// SavesKeepTheirRules shows with Globex.
QJsonObject entry(const char* name, const char* audience, bool saveDialog = false)
{
    return QJsonObject { { "name", name }, { "audience", audience }, { "saveDialog", saveDialog } };
}

// Parses a response body as a JSON object; a failed request, or a body that is not a JSON object,
// gives an empty object, so chained value() calls read as missing values.
QJsonObject json(const httplib::Result& result)
{
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// Counts occurrences of part in text, overlapping ones included, because each search restarts one
// character past the last hit: "aaa" holds "aa" twice.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// Work is given as a bare array of entries and family as an object with addLink off; both must
// come out as full list objects.
TEST(SandboxProfileListsState, NormalisingFillsTheDefaultsAndTakesAListOfEntriesAlone)
{
    QJsonObject account = minimalAccount();
    account["profileLists"] = QJsonObject { { "work", QJsonArray { QJsonObject { { "name", "Acme" } } } },
        { "family", QJsonObject { { "entries", QJsonArray { entry("Bob", "only_me") } }, { "addLink", false } } } };
    QString error;
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();

    // The work entry had only a name, so its audience, dialog switch, add link and fall-back link
    // count all come from the defaults: public, off, on and 0.
    const auto work = Sandbox::Facebook::profileList(account, "work");
    ASSERT_EQ(work.entries.size(), 1);
    EXPECT_EQ(work.entries.front().audience, "public");
    EXPECT_FALSE(work.entries.front().saveDialog);
    EXPECT_TRUE(work.addLink);
    EXPECT_EQ(work.extraFallbackLinks, 0);
    const auto family = Sandbox::Facebook::profileList(account, "family");
    // A family entry seeded without a relation gets "Relative".
    EXPECT_EQ(family.entries.front().relation, "Relative");
    EXPECT_FALSE(family.addLink);
    // Every known list key exists as an object after normalising, including the ones the seed left
    // out.
    for (const QString& key : Sandbox::Facebook::profileListKeys())
        EXPECT_TRUE(account.value("profileLists").toObject().value(key).isObject()) << key.toStdString();
    // With no addSchoolLinks in the seed, the about page draws two add-school links.
    EXPECT_EQ(Sandbox::Facebook::addSchoolLinks(account), 2);

    // A second pass over an already normalised account must change nothing.
    QJsonObject again = account;
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(again, &error));
    EXPECT_EQ(again, account);
}

TEST(SandboxProfileListsState, InvalidListsAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        QJsonValue lists;
        const char* reason;
    };
    // Each reason is matched as a substring of the error, so only the key or path it names must
    // appear; 11 add-school links is already too many, while the page test seeds 3.
    const Case cases[] = {
        { "not an object", QJsonArray(), "\"profileLists\" must be an object" },
        { "unknown list", QJsonObject { { "pets", QJsonArray() } }, "unknown list \"pets\"" },
        { "entry without name", QJsonObject { { "work", QJsonArray { QJsonObject { { "audience", "public" } } } } },
            "profileLists.work[0]: \"name\"" },
        { "unknown audience", QJsonObject { { "places", QJsonArray { entry("Paris", "everybody") } } },
            "profileLists.places[0]: \"audience\"" },
        { "dialog switch not a flag",
            QJsonObject { { "school", QJsonArray { QJsonObject { { "name", "X" }, { "saveDialog", "yes" } } } } },
            "\"saveDialog\"" },
        { "negative link count", QJsonObject { { "work", QJsonObject { { "extraFallbackLinks", -1 } } } },
            "\"extraFallbackLinks\"" },
        { "too many add-school links", QJsonObject { { "addSchoolLinks", 11 } }, "\"addSchoolLinks\"" },
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.name);
        QJsonObject account = minimalAccount();
        account["profileLists"] = c.lists;
        QString error;
        EXPECT_FALSE(Sandbox::Facebook::normaliseAccount(account, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// Each test seeds alice with its own lists, starts a sandbox process and logs a browser in; both
// are created through start() because the lists differ per test.
class SandboxProfileLists : public ::testing::Test {
protected:
    // The login POST must answer 302; the client follows no redirects, so that status is what
    // login() returns.
    void start(const QJsonObject& lists)
    {
        QJsonObject alice = aliceAccount();
        alice["profileLists"] = lists;
        sandbox = std::make_unique<SandboxProcess>(seedWith(alice));
        ASSERT_TRUE(sandbox->started());
        browser = std::make_unique<FacebookClient>(*sandbox);
        ASSERT_EQ(browser->login("alice@example.com", "alice-pw"), 302);
    }
    // Reads a list's stored entries through the sandbox's admin view of account 100001, so checks
    // see the saved state rather than what a page drew.
    QJsonArray entries(const char* key) const
    {
        return sandbox->account("100001")
            .value("profileLists")
            .toObject()
            .value(key)
            .toObject()
            .value("entries")
            .toArray();
    }
    // Fetches one section of alice's about page as the logged-in browser; any failure or non-200
    // status gives an empty string, so the find and count checks fail.
    std::string page(const char* section)
    {
        const auto result = browser->get(std::string("/alice.example/about?ref=home_edit_profile&section=") + section);
        return result && result->status == 200 ? result->body : std::string();
    }

    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<FacebookClient> browser;
};

// Where the agent finds each list: the blocks, their "add" links and the entries' edit links.
TEST_F(SandboxProfileLists, TheAboutPageDrawsEachListWithItsLinks)
{
    // Work holds two entries, college one, school none but one fall-back link, and addSchoolLinks
    // asks for three add-school links.
    start(QJsonObject { { "work", QJsonArray { entry("Acme", "only_me"), entry("Globex", "public") } },
        { "college", QJsonArray { entry("State", "friends") } },
        { "school", QJsonObject { { "entries", QJsonArray() }, { "extraFallbackLinks", 1 } } },
        { "family", QJsonArray { entry("Bob", "friends") } }, { "places", QJsonArray { entry("Paris", "public") } },
        { "addSchoolLinks", 3 } });

    const std::string education = page("education");
    EXPECT_NE(education.find("id=\"pagelet_edit_eduwork\""), std::string::npos);
    // The education section draws the work, college and school blocks and one block more.
    EXPECT_EQ(count(education, "class=\"fbProfileEditExperiences profileListBlock\""), 4u) << "three lists, one more";
    EXPECT_EQ(count(education, "ajaxify=\"/profile/edit/add_work.php\""), 1u);
    // No closing quote in the match: the add-school links carry a query, and addSchoolLinks 3 asks
    // for three of them.
    EXPECT_EQ(count(education, "ajaxify=\"/profile/edit/add_school.php"), 3u);
    // Three entries in all: Acme and Globex in work and State in college; the school list is
    // empty.
    EXPECT_EQ(count(education, "class=\"uiPopover profileListMenu\""), 3u) << "one options menu per entry";
    EXPECT_EQ(count(education, "data-edit-ajaxify=\"/profile/edit/edit_work.php?id="), 2u);
    // The college entry is index 0 of its list; &amp; is the HTML-escaped ampersand.
    EXPECT_EQ(count(education, "data-edit-ajaxify=\"/profile/edit/edit_edu.php?id=0&amp;type=college\""), 1u);
    // Drawn because the school list was seeded with extraFallbackLinks 1.
    EXPECT_EQ(count(education, "ajaxify=\"/profile/edit/edu_visibility.php\""), 1u) << "the school's further link";

    const std::string living = page("living");
    // The places list's add link and its customize link sit on the living section.
    EXPECT_EQ(count(living, "ajaxify=\"/ajax/profile/mle_add.php\""), 1u);
    EXPECT_EQ(count(living, "customize_action=11&amp;infotab_living=1"), 1u);

    const std::string relationship = page("relationship");
    // The family list draws the family pagelet with an edit link for member 0 and its add link.
    EXPECT_EQ(count(relationship, "id=\"family-relationships-pagelet\""), 1u);
    EXPECT_EQ(count(relationship, "href=\"/profile/edit/family.php?member=0\""), 1u);
    EXPECT_EQ(count(relationship, "ajaxify=\"/ajax/profile/edit/family_add.php\""), 1u);

    // The editor for work index 1 (Globex) comes back as JSON with the form in "html".
    const QJsonObject editor = json(browser->get("/ajax/profile/lists/editor.php?list=work&index=1"));
    const std::string form = editor.value("html").toString().toStdString();
    EXPECT_NE(form.find("action=\"/ajax/profile/edit/work/save.php\""), std::string::npos);
    EXPECT_NE(form.find("class=\"editExperienceForm\""), std::string::npos);
    EXPECT_NE(form.find("name=\"__submit__\""), std::string::npos);
    EXPECT_NE(form.find("name=\"__cancel__\""), std::string::npos);
    EXPECT_EQ(count(form, "class=\"uiSelector inlineBlock audienceSelector"), 1u);
    // Globex was seeded public, so the selector shows the entry's own audience rather than a
    // default.
    EXPECT_NE(form.find("aria-label=\"Public\""), std::string::npos) << "the entry's own audience";
    // Index 2 is past the two work entries.
    const auto gone = browser->get("/ajax/profile/lists/editor.php?list=work&index=2");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
}

// Saves need the session's form token and the list's own save address; an entry whose save the
// site questions stays as it was until confirmed; the family save answers with the pagelet
// drawn anew; the add editor keeps the audience of new entries or adds one.
TEST_F(SandboxProfileLists, SavesKeepTheirRules)
{
    // Globex's saves are questioned before they take effect.
    start(QJsonObject { { "work", QJsonArray { entry("Acme", "public"), entry("Globex", "public", true) } },
        { "family", QJsonArray { entry("Bob", "friends") } } });
    // An empty name in a save of an existing entry changes only its audience.
    const httplib::Params first { { "list", "work" }, { "index", "0" }, { "audience", "only_me" }, { "name", "" } };

    // Without the form token the save is refused and nothing changes.
    const auto withoutToken = browser->post("/ajax/profile/edit/work/save.php", first);
    ASSERT_TRUE(withoutToken);
    EXPECT_EQ(withoutToken->status, 403);
    // The right token but the family list's save address for a work entry is refused with 400, and
    // the entry keeps its audience.
    const auto otherList = browser->postWithToken("/ajax/profile/save/family.php", first);
    ASSERT_TRUE(otherList);
    EXPECT_EQ(otherList->status, 400);
    EXPECT_EQ(entries("work").at(0).toObject().value("audience").toString(), "public");

    // A taken save answers saved with the display label of the new audience.
    const QJsonObject saved = json(browser->postWithToken("/ajax/profile/edit/work/save.php", first));
    EXPECT_TRUE(saved.value("saved").toBool());
    EXPECT_EQ(saved.value("label").toString(), "Only Me");
    EXPECT_EQ(entries("work").at(0).toObject().value("audience").toString(), "only_me");
    EXPECT_EQ(entries("work").at(0).toObject().value("name").toString(), "Acme") << "an empty name keeps the name";

    httplib::Params second { { "list", "work" }, { "index", "1" }, { "audience", "friends" }, { "name", "" } };
    // Globex's first save is questioned: saved is false, a dialog with a title comes back, and the
    // stored audience stays public.
    const QJsonObject questioned = json(browser->postWithToken("/ajax/profile/edit/work/save.php", second));
    EXPECT_FALSE(questioned.value("saved").toBool());
    EXPECT_FALSE(questioned.value("dialog").toObject().value("title").toString().isEmpty());
    EXPECT_EQ(entries("work").at(1).toObject().value("audience").toString(), "public");
    // Sending the same save with confirmed=1 lets it through.
    second.emplace("confirmed", "1");
    EXPECT_TRUE(json(browser->postWithToken("/ajax/profile/edit/work/save.php", second)).value("saved").toBool());
    EXPECT_EQ(entries("work").at(1).toObject().value("audience").toString(), "friends");

    // The family save answers with the whole pagelet drawn anew.
    const QJsonObject family = json(browser->postWithToken("/ajax/profile/save/family.php",
        { { "list", "family" }, { "index", "0" }, { "audience", "only_me" }, { "name", "" } }));
    const std::string pagelet = family.value("html").toString().toStdString();
    // rfind from position 0 tests that the html starts with the pagelet's opening div.
    EXPECT_EQ(pagelet.rfind("<div id=\"family-relationships-pagelet\"", 0), 0u) << pagelet;
    EXPECT_NE(pagelet.find("data-value=\"only_me\""), std::string::npos);

    // Index -1 is the add editor; a name of only a space adds no entry but stores the audience for
    // new entries as addAudience.
    const httplib::Params addAudience { { "list", "work" }, { "index", "-1" }, { "audience", "friends" },
        { "name", " " } };
    EXPECT_TRUE(json(browser->postWithToken("/ajax/profile/edit/work/save.php", addAudience)).value("saved").toBool());
    EXPECT_EQ(entries("work").size(), 2) << "an add editor without a name adds nothing";
    EXPECT_EQ(sandbox->account("100001").value("profileLists").toObject().value("work").toObject().value("addAudience"),
        QJsonValue("friends"));
    // With a name, the add editor appends the entry, here at index 2.
    const httplib::Params addEntry { { "list", "work" }, { "index", "-1" }, { "audience", "only_me" },
        { "name", "Hooli" } };
    EXPECT_TRUE(json(browser->postWithToken("/ajax/profile/edit/work/save.php", addEntry)).value("saved").toBool());
    ASSERT_EQ(entries("work").size(), 3);
    EXPECT_EQ(entries("work").at(2).toObject().value("name").toString(), "Hooli");

    // "custom" is not among the offered audiences, so the save is refused with 400.
    const auto badAudience = browser->postWithToken("/ajax/profile/edit/work/save.php",
        { { "list", "work" }, { "index", "0" }, { "audience", "custom" }, { "name", "" } });
    ASSERT_TRUE(badAudience);
    EXPECT_EQ(badAudience->status, 400);
}
