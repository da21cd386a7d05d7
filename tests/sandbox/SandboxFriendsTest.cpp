// The friends pages of the simulated Facebook: the account's "friends" state, the lists page
// and the Close Friends chooser with its pages of friends and its save, and the friend list's
// privacy dialog with two or three selectors.

#include "SandboxProcess.h"

#include "sandbox/FacebookFriendsModel.h"
#include "sandbox/FacebookModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace SandboxTest;

namespace {

// The smallest account used here: id, email and password with no friends state, so normalising
// must supply every default.
QJsonObject minimalAccount()
{
    return QJsonObject { { "id", "100001" }, { "email", "alice@example.com" }, { "password", "pw" } };
}

// Friends get ids from 200000 upward and names Friend 0, Friend 1 and so on. Every third one, from
// index 0, is close: for 4 friends that is indices 0 and 3, and for 25 it is 0, 3, …, 24.
QJsonArray manyFriends(int count)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject { { "id", QString::number(200000 + i) }, { "name", QStringLiteral("Friend %1").arg(i) },
            { "close", i % 3 == 0 } });
    }
    return list;
}

// Alice with her friends state and language replaced; the language defaults to en.
QJsonObject aliceWithFriends(const QJsonObject& friends, const QString& language = QStringLiteral("en"))
{
    QJsonObject alice = aliceAccount();
    alice["friends"] = friends;
    alice["language"] = language;
    return alice;
}

QJsonObject json(const httplib::Result& result)
{
    // A failed request, or a body that is not a JSON object, gives an empty object.
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

bool contains(const httplib::Result& result, const std::string& text)
{
    return result && result->body.find(text) != std::string::npos;
}

// Overlapping matches are counted too, because each search resumes one character after the last
// match; count("aaa", "aa") is 2.
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(SandboxFriendsState, NormalisingFillsTheDefaultsAndKeepsATwoSelectorDialog)
{
    QJsonObject account = minimalAccount();
    QString error;
    // With no friends object, normalising adds a three-entry list whose first entry is not close,
    // plus three privacy selectors, the last of them set to friends.
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();
    const auto entries = Sandbox::Facebook::friendEntries(account);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_FALSE(entries.front().close);
    ASSERT_EQ(Sandbox::Facebook::friendsPrivacySettings(account).size(), 3);
    EXPECT_EQ(Sandbox::Facebook::friendsPrivacySettings(account).back().value, "friends");

    // A privacy object naming only friendList is completed with following but not followers.
    account["friends"] = QJsonObject { { "list", QJsonArray { QJsonObject { { "id", "" }, { "name", "No Id" } } } },
        { "privacy", QJsonObject { { "friendList", "only_me" } } } };
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(account, &error)) << error.toStdString();
    const auto shown = Sandbox::Facebook::friendsPrivacySettings(account);
    ASSERT_EQ(shown.size(), 2) << "a privacy object without followers keeps the dialog at two selectors";
    EXPECT_EQ(shown.at(0).value, "only_me");
    EXPECT_EQ(shown.at(1).key, "following");
    EXPECT_EQ(Sandbox::Facebook::friendEntries(account).front().id, "") << "an entry without an id is kept";

    // Normalising an account that is already normalised changes nothing.
    QJsonObject again = account;
    ASSERT_TRUE(Sandbox::Facebook::normaliseAccount(again, &error));
    EXPECT_EQ(again, account);
}

TEST(SandboxFriendsState, InvalidFriendsAreRefusedWithAReason)
{
    const QJsonObject friendA { { "id", "7" }, { "name", "A" } };
    struct Case {
        const char* name;
        QJsonValue friends;
        const char* reason;
    };
    // Each reason is matched as a substring of the error: the wrong type, the repeated id, the
    // non-boolean close flag and the unknown audience.
    const Case cases[] = {
        { "not an object", QJsonArray(), "\"friends\" must be an object" },
        { "duplicate id", QJsonObject { { "list", QJsonArray { friendA, friendA } } }, "given twice" },
        { "close not a flag",
            QJsonObject { { "list", QJsonArray { QJsonObject { { "id", "8" }, { "close", "yes" } } } } }, "\"close\"" },
        { "unknown audience", QJsonObject { { "privacy", QJsonObject { { "followers", "everybody" } } } },
            "privacy \"followers\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject account = minimalAccount();
        account["friends"] = c.friends;
        QString error;
        EXPECT_FALSE(Sandbox::Facebook::normaliseAccount(account, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

class SandboxFriends : public ::testing::Test {
protected:
    // Seeds and starts the sandbox, then signs in with the account's own email and password and
    // expects the 302 of a successful login. The tests then use browser as that signed-in session.
    void start(const QJsonObject& account)
    {
        sandbox = std::make_unique<SandboxProcess>(seedWith(account));
        ASSERT_TRUE(sandbox->started());
        browser = std::make_unique<FacebookClient>(*sandbox);
        ASSERT_EQ(browser->login(account.value("email").toString().toStdString(),
                      account.value("password").toString().toStdString()),
            302);
    }
    // The friends state is fetched from the sandbox on each call, so it reflects the latest save.
    QJsonObject friends() const { return sandbox->account("100001").value("friends").toObject(); }

    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<FacebookClient> browser;
};

TEST_F(SandboxFriends, TheListsPageNamesCloseFriendsInTheAccountsLanguage)
{
    // Four friends give two close ones, indices 0 and 3. The Close Friends link therefore shows
    // count 2 under its Italian name, and the chooser marks the same two as selected.
    start(aliceWithFriends(QJsonObject { { "list", manyFriends(4) } }, QStringLiteral("it")));
    const auto lists = browser->get("/bookmarks/lists");
    ASSERT_TRUE(lists);
    EXPECT_TRUE(contains(lists, "id=\"pagelet_seeall_filter\""));
    EXPECT_TRUE(contains(lists, "<span class=\"linkWrap\">Amici più stretti<span class=\"count\">2</span>"));
    EXPECT_EQ(count(lists->body, "<li class=\"seeAllItem"), 3u);
    EXPECT_TRUE(contains(lists, "id=\"pagelet_bookmark_seeall\""));
    EXPECT_TRUE(contains(lists, "href=\"/friends?"));

    const auto list = browser->get("/lists?id=close_friends");
    EXPECT_TRUE(contains(list, "id=\"pagelet_friendlist_sidecol\""));
    EXPECT_TRUE(contains(list, "type=friendlist"));
    const auto chooser = browser->get("/ajax/choose/?type=friendlist&flid=close_friends");
    EXPECT_TRUE(contains(chooser, "class=\"profileBrowserDialog\""));
    EXPECT_TRUE(contains(chooser, "class=\"editFriendsSelector\""));
    EXPECT_TRUE(contains(chooser, "data-listendpoint=\"/ajax/chooser/list/friends/all?flid=close_friends\""));
    EXPECT_EQ(count(chooser->body, "friendListItem selectedCheckable"), 2u) << "the members, marked";
    EXPECT_TRUE(contains(chooser, "uiButtonConfirm"));
}

TEST_F(SandboxFriends, TheChooserSendsFriendsAPageAtATimeAndSavesMarksWithTheFormToken)
{
    start(aliceWithFriends(QJsonObject { { "list", manyFriends(25) } }));
    const std::string all = "/ajax/chooser/list/friends/all?flid=close_friends&offset=";
    QStringList ids;
    QJsonValue next = 0;
    int pages = 0;
    // Pages are requested from offset 0, each next one at the offset the previous page returned,
    // until next is null. The ten-page cap ends the loop if next never becomes null.
    while (!next.isNull() && pages < 10) {
        const QJsonObject page = json(browser->get(all + std::to_string(next.toInt())));
        for (const QJsonValue& item : page.value("items").toArray())
            ids << item.toObject().value("id").toString();
        next = page.value("next");
        ++pages;
    }
    // 25 friends arrive in three pages, in id order from 200000 to 200024.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(ids.size(), 25);
    EXPECT_EQ(ids.front(), "200000");
    EXPECT_EQ(ids.back(), "200024");

    const std::string save = "/ajax/friends/lists/save.php";
    // One friend is marked and another unmarked. The save is refused with 403 without the form
    // token and accepted with it.
    const httplib::Params change { { "flid", "close_friends" }, { "marked", "200001" }, { "unmarked", "200000" } };
    const auto refused = browser->post(save, change);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403) << "no form token";
    ASSERT_EQ(browser->postWithToken(save, change)->status, 200);
    QJsonArray list = friends().value("list").toArray();
    // Index 1, id 200001, became close and index 0, id 200000, lost its mark. Index 3, id 200003,
    // was close from seeding and is untouched.
    EXPECT_TRUE(list.at(1).toObject().value("close").toBool());
    EXPECT_FALSE(list.at(0).toObject().value("close").toBool());
    EXPECT_TRUE(list.at(3).toObject().value("close").toBool()) << "friends not named keep their mark";

    // Marking a known friend together with the unknown id 999 is refused as a whole with 400, and
    // 200002 stays unmarked.
    const auto unknown
        = browser->postWithToken(save, { { "flid", "close_friends" }, { "marked", "200002" }, { "marked", "999" } });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 400);
    EXPECT_FALSE(friends().value("list").toArray().at(2).toObject().value("close").toBool()) << "nothing saved";
}

TEST_F(SandboxFriends, ThePrivacyDialogShowsTwoOrThreeSelectorsAndSavesThemTogether)
{
    // A privacy object with followers makes the dialog show three selectors. Following is only_me,
    // which appears as the aria-label Only Me.
    start(aliceWithFriends(QJsonObject { { "privacy",
        QJsonObject { { "friendList", "public" }, { "following", "only_me" }, { "followers", "friends" } } } }));
    const auto page = browser->get("/friends?source_ref=bookmarks");
    EXPECT_TRUE(contains(page, "id=\"medley_header_friends\""));
    EXPECT_TRUE(contains(page, "<button"));
    const auto dialog = browser->get("/ajax/friends/edit_dialog.php");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(contains(dialog, "<div class=\"_t\">"));
    EXPECT_EQ(count(dialog->body, "class=\"uiSelector inlineBlock audienceSelector"), 3u);
    EXPECT_TRUE(contains(dialog, "aria-label=\"Only Me\""));
    EXPECT_TRUE(contains(dialog, "uiOverlayButton"));
    const QJsonObject menu = json(browser->get("/ajax/friends/privacy_menu.php?section=following"));
    // The following section's menu lists four audiences.
    EXPECT_EQ(menu.value("items").toArray().size(), 4);

    const std::string save = "/ajax/friends/privacy.php";
    // All three selectors are saved in one post and then read back from the account state.
    ASSERT_EQ(
        browser
            ->postWithToken(save,
                { { "friendList", "friends" }, { "following", "friends_of_friends" }, { "followers", "only_me" } })
            ->status,
        200);
    QJsonObject privacy = friends().value("privacy").toObject();
    EXPECT_EQ(privacy.value("friendList").toString(), "friends");
    EXPECT_EQ(privacy.value("following").toString(), "friends_of_friends");
    EXPECT_EQ(privacy.value("followers").toString(), "only_me");
    // custom is not accepted as an audience here, so the post is refused with 400.
    EXPECT_EQ(browser
                  ->postWithToken(
                      save, { { "friendList", "custom" }, { "following", "friends" }, { "followers", "friends" } })
                  ->status,
        400);
    EXPECT_EQ(friends().value("privacy").toObject(), privacy) << "a refused audience saves nothing";

    // Replacing the account through the admin API with a privacy object that lacks followers
    // brings the dialog back to two selectors on the next request, without restarting the sandbox.
    QJsonObject twoSelectors = aliceWithFriends(
        QJsonObject { { "privacy", QJsonObject { { "friendList", "friends" }, { "following", "friends" } } } });
    ASSERT_EQ(
        sandbox->adminClient()
            ->Put("/__sandbox/accounts/100001", QJsonDocument(twoSelectors).toJson().toStdString(), "application/json")
            ->status,
        200);
    EXPECT_EQ(
        count(browser->get("/ajax/friends/edit_dialog.php")->body, "class=\"uiSelector inlineBlock audienceSelector"),
        2u);
}
