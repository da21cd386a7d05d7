// The profile's single entries on the simulated Facebook: the account's "profile" state, the
// about page's pagelets with each entry's edit link, the inline editors with their audience
// selectors and controls, and the saves with the session's form token (held back while the
// session must enter its password again).

#include "SandboxProcess.h"

#include "sandbox/FacebookModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// Builds an account with only an id, an email and a password, so every profile default below comes
// from normaliseAccount.
QJsonObject minimalAccount()
{
    return QJsonObject { { "id", "100001" }, { "email", "alice@example.com" }, { "password", "pw" } };
}

// Parses a response body as a JSON object; a failed request or a non-object body gives an empty
// object.
QJsonObject json(const httplib::Result& result)
{
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

// Counts occurrences of part in text, overlapping ones included: "aaa" holds "aa" twice.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// True when part occurs anywhere in text.
bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(SandboxProfileState, NormalisingFillsTheDefaultsAndExpandsTheShorthand)
{
    // Without the key: every entry, each at its defaults.
    QJsonObject account = minimalAccount();
    QString error;
    // With no "profile" key, normalising adds all 18 entries, each at its defaults.
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();
    const QJsonObject full = account.value("profile").toObject();
    EXPECT_EQ(full.size(), 18);
    // Defaults checked: the birthday's year is shown only to the owner, gender is shown, and email
    // holds one value.
    EXPECT_EQ(full.value("birthday").toObject().value("yearAudience").toString(), "only_me");
    EXPECT_EQ(full.value("gender").toObject().value("shown"), QJsonValue(true));
    EXPECT_EQ(full.value("email").toObject().value("values").toArray().size(), 1);

    // Given entries only; one value as {text, audience}.
    account = minimalAccount();
    // When "profile" is given, only its entries are kept (2 here); about_me's single text and
    // audience are expanded into a values array of one.
    account["profile"] = QJsonObject { { "about_me", QJsonObject { { "text", "Hi" }, { "audience", "public" } } },
        { "email",
            QJsonObject { { "values",
                QJsonArray { QJsonObject { { "text", "a@x" } },
                    QJsonObject { { "text", "b@x" }, { "audience", "only_me" } } } } } } };
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();
    const QJsonObject profile = account.value("profile").toObject();
    EXPECT_EQ(profile.size(), 2);
    EXPECT_EQ(profile.value("about_me").toObject(),
        (QJsonObject { { "values", QJsonArray { QJsonObject { { "text", "Hi" }, { "audience", "public" } } } } }));
    const QJsonArray emails = profile.value("email").toObject().value("values").toArray();
    // The first email value was given no audience and gets friends; the second keeps its own.
    EXPECT_EQ(emails.at(0).toObject().value("audience").toString(), "friends");
    EXPECT_EQ(emails.at(1).toObject().value("audience").toString(), "only_me");

    // Normalising an already normalised account must change nothing.
    QJsonObject again = account;
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(again, &error));
    EXPECT_EQ(again, account);
}

TEST(SandboxProfileState, InvalidEntriesAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        QJsonValue profile;
        const char* reason;
    };
    // Each reason is matched as a substring of the error, so only the entry or key it names must
    // appear; an empty values array is refused, as are audiences and a gender value outside the
    // accepted ones.
    const Case cases[] = {
        { "not an object", QJsonArray(), "\"profile\" must be an object" },
        { "unknown entry", QJsonObject { { "pets", QJsonObject() } }, "unknown entry \"pets\"" },
        { "unknown audience", QJsonObject { { "quotes", QJsonObject { { "audience", "everybody" } } } },
            "profile.quotes: \"audience\"" },
        { "no values", QJsonObject { { "website", QJsonObject { { "values", QJsonArray() } } } },
            "profile.website: \"values\"" },
        { "birthday audience", QJsonObject { { "birthday", QJsonObject { { "yearAudience", "custom" } } } },
            "profile.birthday: \"yearAudience\"" },
        { "gender value", QJsonObject { { "gender", QJsonObject { { "value", "other" } } } }, "profile.gender" },
        { "gender shown", QJsonObject { { "gender", QJsonObject { { "shown", "yes" } } } }, "\"shown\"" },
    };
    for (const Case& c : cases) {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.name);
        QJsonObject account = minimalAccount();
        account["profile"] = c.profile;
        QString error;
        EXPECT_FALSE(Sandbox::Facebook::normaliseAccount(account, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

// Each test seeds alice with its own profile and faults, starts a sandbox process and logs a
// browser in through start().
class SandboxProfile : public ::testing::Test {
protected:
    // faults goes onto alice's account as given; the default empty array means a test runs without
    // faults.
    void start(const QJsonObject& profile, const QJsonArray& faults = {})
    {
        QJsonObject alice = aliceAccount();
        alice["profile"] = profile;
        alice["faults"] = faults;
        sandbox = std::make_unique<SandboxProcess>(seedWith(alice));
        ASSERT_TRUE(sandbox->started());
        browser = std::make_unique<FacebookClient>(*sandbox);
        // The login POST must answer 302, the status login() returns since redirects are not
        // followed.
        ASSERT_EQ(browser->login("alice@example.com", "alice-pw"), 302);
    }
    // Reads one stored profile entry of account 100001 through the admin view, so checks see saved
    // state.
    QJsonObject entry(const char* key) const
    {
        return sandbox->account("100001").value("profile").toObject().value(key).toObject();
    }
    // Fetches an about-page section; any failure or non-200 status gives an empty string.
    std::string page(const std::string& section)
    {
        const auto result = browser->get("/alice.example/about?ref=home_edit_profile&section=" + section);
        return result && result->status == 200 ? result->body : std::string();
    }
    // Fetches the inline editor of one entry as JSON; the form is in its "html".
    QJsonObject editor(const std::string& field)
    {
        return json(browser->get("/ajax/profile/edit/infotab/forms/?field_type=" + field));
    }

    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<FacebookClient> browser;
};

// Each section shows its pagelets, and each entry the profile holds its edit link.
TEST_F(SandboxProfile, EachSectionShowsItsPageletsAndTheEntriesEditLinks)
{
    // Nine entries at their defaults; entries left out, such as email, languages and current_city,
    // are not in the profile and must draw no edit link.
    start(QJsonObject { { "about_me", QJsonObject() }, { "quotes", QJsonObject() }, { "birthday", QJsonObject() },
        { "gender", QJsonObject() }, { "cell_phone", QJsonObject() }, { "other_phone", QJsonObject() },
        { "hometown", QJsonObject() }, { "relationship", QJsonObject() }, { "skills", QJsonObject() } });
    struct Case {
        const char* section;
        std::vector<const char*> pagelets;
        std::vector<const char*> links;
        std::vector<const char*> absent;
    };
    // Per section: pagelet ids that must appear, edit links that must appear, and text that must
    // not; the phone entries' links are full hrefs rather than ajaxify targets.
    const std::vector<Case> cases = {
        { "bio", { "pagelet_bio", "pagelet_quotes" }, { "field_type=about_me", "field_type=quotes" },
            { "pagelet_basic" } },
        { "contact-info", { "pagelet_basic", "pagelet_contact" },
            { "field_type=birthday", "field_type=gender", "href=\"/profile/edit/infotab/forms/?field_type=cell_phone\"",
                "href=\"/profile/edit/infotab/forms/?field_type=other_phone\"" },
            { "field_type=email", "field_type=languages", "pagelet_bio" } },
        { "living", { "pagelet_hometown" }, { "field_type=hometown" }, { "field_type=current_city" } },
        { "relationship", { "pagelet_relationships" }, { "field_type=relationship" }, {} },
        { "education", { "pagelet_edit_eduwork" }, { "href=\"/profile/edit/edit_skills.php" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string html = page(c.section);
        for (const char* id : c.pagelets)
            EXPECT_TRUE(has(html, std::string("id=\"") + id + "\"")) << id;
        for (const char* link : c.links)
            EXPECT_TRUE(has(html, link)) << link;
        for (const char* text : c.absent)
            EXPECT_FALSE(has(html, text)) << text;
    }
    // The skills sit in a block of their own within the work and education pagelet.
    const std::string education = page("education");
    // The skills edit link must come after the start of the skills block, not merely anywhere on
    // the page.
    const size_t block = education.find("class=\"fbProfileEditExperiences profileSkills\"");
    ASSERT_NE(block, std::string::npos);
    EXPECT_GT(education.find("edit_skills.php"), block);
    // Another person's about page is not this session's to edit.
    const auto other = browser->get("/bob.other/about?section=bio");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
}

// The editors: the save address, the named controls, one selector per value, the birthday's
// two, the gender's check box, and the skills editor's own form.
TEST_F(SandboxProfile, EditorsHoldTheirControls)
{
    // Email has two values, only_me then public; the birthday's date is public and its year
    // only_me; gender is hidden.
    start(QJsonObject { { "email",
                            QJsonObject { { "values",
                                QJsonArray { QJsonObject { { "audience", "only_me" } },
                                    QJsonObject { { "audience", "public" } } } } } },
        { "birthday", QJsonObject { { "dateAudience", "public" }, { "yearAudience", "only_me" } } },
        { "gender", QJsonObject { { "shown", false } } }, { "skills", QJsonObject() } });
    const std::string email = editor("email").value("html").toString().toStdString();
    EXPECT_TRUE(has(email, "ajaxify=\"/ajax/profile/edit/infotab/save/?field_type=email\""));
    EXPECT_TRUE(has(email, "name=\"__submit__\""));
    EXPECT_TRUE(has(email, "name=\"__cancel__\""));
    // One audience selector per email value, in value order, so Only Me comes before Public.
    EXPECT_EQ(count(email, "class=\"uiSelector inlineBlock audienceSelector"), 2u);
    EXPECT_LT(email.find("aria-label=\"Only Me\""), email.find("aria-label=\"Public\""));

    const std::string birthday = editor("birthday").value("html").toString().toStdString();
    EXPECT_EQ(count(birthday, "class=\"uiSelector inlineBlock audienceSelector"), 2u);
    // The birthday draws two selectors, the date's first and the year's second, matching its seed.
    EXPECT_LT(birthday.find("aria-label=\"Public\""), birthday.find("aria-label=\"Only Me\""));

    const std::string gender = editor("gender").value("html").toString().toStdString();
    EXPECT_TRUE(has(gender, "id=\"sex_visibility\""));
    // Gender was seeded hidden, so its check box is drawn unchecked, and it has no audience
    // selector.
    EXPECT_FALSE(has(gender, "id=\"sex_visibility\" name=\"sex_visibility\" value=\"1\" checked"));
    EXPECT_EQ(count(gender, "audienceSelector"), 0u);

    const std::string skills = editor("skills").value("html").toString().toStdString();
    // The skills editor posts through a form action to its own save address and uses no ajaxify.
    EXPECT_TRUE(has(skills, "action=\"/ajax/profile/edit/save_skills.php\""));
    EXPECT_FALSE(has(skills, "ajaxify="));

    // The audience menu opened on friends lists five choices, friends third and checked.
    const QJsonObject menu = json(browser->get("/ajax/profile/audience_menu.php?value=friends"));
    const QJsonArray items = menu.value("items").toArray();
    ASSERT_EQ(items.size(), 5); // close friends offered too
    EXPECT_EQ(items.at(2).toObject().value("key").toString(), "friends");
    EXPECT_TRUE(items.at(2).toObject().value("checked").toBool());

    // Website is not in this profile, so it has no editor.
    const auto missing = browser->get("/ajax/profile/edit/infotab/forms/?field_type=website");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404) << "an entry the profile does not show has no editor";
}

TEST_F(SandboxProfile, SavesChangeTheEntryOnlyWithTheTokenAndOfferedAudiences)
{
    // The reprompt fault, once: the first save asks for the password, later ones do not.
    const QJsonObject reprompt { { "kind", "reprompt" }, { "times", 1 } };
    start(QJsonObject { { "email",
                            QJsonObject { { "values",
                                QJsonArray { QJsonObject { { "text", "a@x" }, { "audience", "only_me" } },
                                    QJsonObject { { "text", "b@x" }, { "audience", "public" } } } } } },
              { "birthday", QJsonObject() }, { "gender", QJsonObject() }, { "skills", QJsonObject() } },
        QJsonArray { reprompt });
    // The save address of the email entry.
    const std::string save = "/ajax/profile/edit/infotab/save/?field_type=email";
    // Two controls of the same audience: each has a name of its own.
    const httplib::Params emails { { "value[0]", "a@x" }, { "value[1]", "b@x" }, { "audience[0]", "friends" },
        { "audience[1]", "friends" } };

    // The session must enter its password first: nothing is saved until it has.
    const auto held = browser->postWithToken(save, emails);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->status, 403);
    // A held save answers 403 with the error "reauth".
    EXPECT_EQ(json(held).value("error").toString(), "reauth");
    // Entering the account's password with the form token ends the reprompt; its single time is
    // then used up.
    EXPECT_EQ(browser->postWithToken("/ajax/security/reauth.php", { { "ajax_password", "alice-pw" } })->status, 200);

    // One refused save: its path, its fields, whether the form token is sent, and the status it
    // must get.
    struct Refused {
        const char* label;
        std::string path;
        httplib::Params params;
        bool token;
        int status;
    };
    // Refused: no token, an audience not offered, a missing audience for the second value, and
    // skills saved through the info tab instead of their own address.
    const std::vector<Refused> refused = {
        { "no token", save, emails, false, 403 },
        { "audience not offered", save,
            { { "value[0]", "a@x" }, { "value[1]", "b@x" }, { "audience[0]", "custom" }, { "audience[1]", "friends" } },
            true, 400 },
        { "one audience short", save, { { "value[0]", "a@x" }, { "value[1]", "b@x" }, { "audience[0]", "friends" } },
            true, 400 },
        { "skills through the info tab", "/ajax/profile/edit/infotab/save/?field_type=skills",
            { { "value[0]", "x" }, { "audience[0]", "friends" } }, true, 400 },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.label);
        // Requests without the token go through plain post(), which adds no form token.
        const auto result = r.token ? browser->postWithToken(r.path, r.params) : browser->post(r.path, r.params);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, r.status) << result->body;
    }
    // None of the refused saves changed the first email's audience.
    EXPECT_EQ(entry("email").value("values").toArray().at(0).toObject().value("audience").toString(), "only_me");

    // The same fields that were held before now save, and the response redraws the email entry.
    const auto saved = browser->postWithToken(save, emails);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    EXPECT_TRUE(has(json(saved).value("html").toString().toStdString(), "data-profile-edit=\"email\""));
    for (const QJsonValue& value : entry("email").value("values").toArray())
        EXPECT_EQ(value.toObject().value("audience").toString(), "friends");

    // The birthday's first audience sets the date's and the second the year's.
    ASSERT_EQ(browser
                  ->postWithToken("/ajax/profile/edit/infotab/save/?field_type=birthday",
                      { { "audience[0]", "public" }, { "audience[1]", "friends_of_friends" } })
                  ->status,
        200);
    EXPECT_EQ(entry("birthday").value("dateAudience").toString(), "public");
    EXPECT_EQ(entry("birthday").value("yearAudience").toString(), "friends_of_friends");

    // A sex_visibility of 0 stores the gender as not shown.
    ASSERT_EQ(browser
                  ->postWithToken("/ajax/profile/edit/infotab/save/?field_type=gender",
                      { { "sex", "female" }, { "sex_visibility", "0" } })
                  ->status,
        200);
    EXPECT_EQ(entry("gender").value("shown"), QJsonValue(false));

    // Skills save through their own address; the info-tab save of skills was refused above.
    ASSERT_EQ(browser
                  ->postWithToken("/ajax/profile/edit/save_skills.php?field_type=skills",
                      { { "value[0]", "C++" }, { "audience[0]", "only_me" } })
                  ->status,
        200);
    EXPECT_EQ(entry("skills").value("values").toArray().at(0).toObject().value("audience").toString(), "only_me");
}
