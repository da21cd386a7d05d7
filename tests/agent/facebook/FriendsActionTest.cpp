// The friends actions in real headless Chromium against the sandbox: the friends list read
// from the Close Friends chooser (a list long enough to arrive in several pages), the marks an
// update changes, the friend list's privacy dialog with three selectors and with two, and the
// friends list as the Close Friends fall-back of an audience selector reads it.

#include "RunnerTest.h"

#include "agent/policy/FacebookSettings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <map>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using FacebookTest::AliceWith;
using FacebookTest::CFacebookRunner;

// The review that fills the friends list: the friends action runs inside every review's login.
const QStringList kFriendsOnly { QStringLiteral("Friends::CFriends") };

QString FriendId(int i)
{
    return QString::number(200000 + i);
}

// count friends, every third one a close friend, and (with extras) the two entries the site
// shows that a reader must pass over: one without an id, one without a name.
QJsonArray Friends(int count, bool extras, const std::function<bool(int)>& close)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        list.append(QJsonObject {
            { "id", FriendId(i) }, { "name", QStringLiteral("Friend %1").arg(i) }, { "close", close(i) } });
        if (extras && i == 4)
            list.append(QJsonObject { { "id", "" }, { "name", "Nobody Without Id" }, { "close", true } });
        if (extras && i == 14)
            list.append(QJsonObject { { "id", "300000" }, { "name", "" } });
    }
    return list;
}

QJsonObject AliceWithFriends(const QJsonObject& friends, const QJsonObject& settings = {})
{
    QJsonObject alice = AliceWith(settings);
    alice.insert(QStringLiteral("friends"), friends);
    return alice;
}

// The marks the server holds, by friend id.
std::map<QString, bool> ServerMarks(const CFacebookRunner& runner)
{
    std::map<QString, bool> marks;
    const QJsonObject alice = runner.Sandbox().account(QStringLiteral("100001"));
    for (const QJsonValue& entry : alice.value("friends").toObject().value("list").toArray())
        marks[entry.toObject().value("id").toString()] = entry.toObject().value("close").toBool();
    return marks;
}

QJsonObject ServerPrivacy(const CFacebookRunner& runner)
{
    return runner.Sandbox().account(QStringLiteral("100001")).value("friends").toObject().value("privacy").toObject();
}

Settings::CFriendEntry* Entry(Settings::CFacebookSettings& settings, const QString& id)
{
    for (Settings::CFriendEntry& entry : settings.m_friends) {
        if (entry.m_id == id)
            return &entry;
    }
    return nullptr;
}

class FriendsActions : public FacebookTest::CRunnerTest { };

TEST_F(FriendsActions, AReviewReadsEveryFriendAndAnUpdateClicksOnlyTheMarksThatDiffer)
{
    // 25 friends and two unusable entries: three pages of the chooser, so the reader scrolls.
    constexpr int kCount = 25;
    const auto everyThird = [](int i) { return i % 3 == 0; };
    ASSERT_TRUE(runner->PutAlice(AliceWithFriends(QJsonObject { { "list", Friends(kCount, true, everyThird) } })));
    runner->settings.Reset();
    ASSERT_TRUE(runner->Run(kFriendsOnly, 1));
    EXPECT_EQ(runner->FailuresGivenUp(), 0);
    EXPECT_EQ(runner->LastJob().failed, 0);

    auto& friends = runner->settings.m_friends;
    ASSERT_EQ(int(friends.size()), kCount) << "every friend, without the entries lacking an id or a name";
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(friends[size_t(i)].m_id, FriendId(i)) << "in page order";
        EXPECT_EQ(friends[size_t(i)].m_name, QStringLiteral("Friend %1").arg(i));
        EXPECT_EQ(friends[size_t(i)].m_closeFriend.m_site, everyThird(i) ? 1 : 0);
        EXPECT_FALSE(friends[size_t(i)].m_closeFriend.DiffersFromSite());
    }

    // Unmark two close friends and mark two others, one of each on the last page.
    const std::map<QString, int> wanted { { FriendId(0), 0 }, { FriendId(1), 1 }, { FriendId(23), 1 },
        { FriendId(24), 0 } };
    for (const auto& [id, mark] : wanted)
        Entry(runner->settings, id)->m_closeFriend.m_policy = mark;
    ASSERT_TRUE(runner->Run(kFriendsOnly, 0));
    EXPECT_EQ(runner->FailuresGivenUp(), 0);
    std::map<QString, bool> expected;
    for (int i = 0; i < kCount; ++i)
        expected[FriendId(i)] = everyThird(i);
    for (const auto& [id, mark] : wanted)
        expected[id] = mark != 0;
    expected[QString()] = true;
    expected[QStringLiteral("300000")] = false;
    EXPECT_EQ(ServerMarks(*runner), expected);

    // Behind the agent's back the site unmarks friend 6, whom the agent saw marked and wants
    // marked. The second update runs (the four changed entries still differ from what the site
    // showed before) but clicks nothing: not the four, which the site now shows as wanted, and
    // not friend 6, whose entry does not differ from what the agent read.
    QJsonArray list = Friends(kCount, true, everyThird);
    for (qsizetype i = 0; i < list.size(); ++i) {
        QJsonObject entry = list.at(i).toObject();
        const QString id = entry.value("id").toString();
        if (wanted.count(id))
            entry["close"] = wanted.at(id) != 0;
        if (id == FriendId(6))
            entry["close"] = false;
        list[i] = entry;
    }
    ASSERT_TRUE(runner->PutAlice(AliceWithFriends(QJsonObject { { "list", list } })));
    expected[FriendId(6)] = false;
    ASSERT_TRUE(runner->Run(kFriendsOnly, 0));
    EXPECT_EQ(runner->FailuresGivenUp(), 0);
    EXPECT_EQ(ServerMarks(*runner), expected) << "the second update changed a mark";

    // A review reads the marks back as the update left them.
    ASSERT_TRUE(runner->Run(kFriendsOnly, 1));
    ASSERT_EQ(int(friends.size()), kCount);
    for (const auto& [id, mark] : wanted)
        EXPECT_EQ(Entry(runner->settings, id)->m_closeFriend.m_site, mark) << id.toStdString();
}

TEST_F(FriendsActions, FriendListPrivacyRoundTripsWithThreeSelectorsAndWithTwo)
{
    const char* action = "Friends::CFriendsPrivacy";
    const QStringList only { QString::fromLatin1(action) };
    const QStringList ok { QStringLiteral("CFriendsPrivacy:1:") };
    auto& s = runner->settings;

    ASSERT_TRUE(runner->PutAlice(AliceWithFriends(QJsonObject { { "privacy",
        QJsonObject {
            { "friendList", "public" }, { "following", "only_me" }, { "followers", "friends_of_friends" } } } })));
    s.Reset();
    ASSERT_TRUE(runner->Run(only, 1));
    EXPECT_EQ(runner->log.results, ok);
    EXPECT_EQ(int(s.m_EWhoCanSeeFriendList.m_site), Settings::FacebookPublic);
    EXPECT_EQ(int(s.m_EWhoCanSeeStuffYouFollow.m_site), Settings::FacebookOnlyMe);
    EXPECT_EQ(int(s.m_EWhoCanSeeYourFollowers.m_site), Settings::FacebookFriendsOfFriends);

    s.m_EWhoCanSeeFriendList.m_policy = Settings::FacebookFriends;
    s.m_EWhoCanSeeStuffYouFollow.m_policy = Settings::FacebookFriendsOfFriends;
    s.m_EWhoCanSeeYourFollowers.m_policy = Settings::FacebookOnlyMe;
    ASSERT_TRUE(runner->Run(only, 0));
    EXPECT_EQ(runner->log.results, ok);
    EXPECT_EQ(ServerPrivacy(*runner),
        (QJsonObject {
            { "friendList", "friends" }, { "following", "friends_of_friends" }, { "followers", "only_me" } }));

    // A dialog without the followers' selector: that setting is neither read (the review starts
    // from the reset settings, so its site value stays unknown and its policy the stored one)
    // nor written, and the other two go through as before.
    ASSERT_TRUE(runner->PutAlice(AliceWithFriends(
        QJsonObject { { "privacy", QJsonObject { { "friendList", "only_me" }, { "following", "public" } } } })));
    ASSERT_TRUE(runner->Run(only, 1));
    EXPECT_EQ(runner->log.results, ok);
    EXPECT_EQ(int(s.m_EWhoCanSeeFriendList.m_site), Settings::FacebookOnlyMe);
    EXPECT_EQ(int(s.m_EWhoCanSeeStuffYouFollow.m_site), Settings::FacebookPublic);
    EXPECT_EQ(int(s.m_EWhoCanSeeYourFollowers.m_site), Settings::FacebookUndefined) << "followers not read";
    EXPECT_EQ(int(s.m_EWhoCanSeeYourFollowers.m_policy), Settings::FacebookOnlyMe) << "the stored policy stays";

    s.m_EWhoCanSeeFriendList.m_policy = Settings::FacebookFriends;
    s.m_EWhoCanSeeStuffYouFollow.m_policy = Settings::FacebookFriends;
    s.m_EWhoCanSeeYourFollowers.m_policy = Settings::FacebookPublic;
    ASSERT_TRUE(runner->Run(only, 0));
    EXPECT_EQ(runner->log.results, ok);
    EXPECT_EQ(ServerPrivacy(*runner), (QJsonObject { { "friendList", "friends" }, { "following", "friends" } }))
        << "followers not written";
}

// A Close Friends policy on a selector that offers no Close Friends entry: with nobody marked
// in the friends list the review's friends action read, Friends is written; with somebody
// marked the writer goes through the Custom dialog, which cannot express it, so the action
// fails and the site keeps its audience.
TEST_F(FriendsActions, TheFriendsListReadByTheReviewDecidesTheCloseFriendsFallBack)
{
    const char* action = "Privacy::CWhoCanSeeYourFuturePosts";
    const QStringList only { QString::fromLatin1(action) };
    struct Case {
        const char* label;
        bool somebodyMarked;
        QString failedOrOk;
        QJsonValue composerAfter;
    };
    const Case cases[] = {
        { "nobody marked: Friends", false, QStringLiteral("CWhoCanSeeYourFuturePosts:1:"), "friends" },
        { "somebody marked: the Custom dialog", true, QStringLiteral("CWhoCanSeeYourFuturePosts:0:"), "only_me" },
    };
    runner->SetAutomaticTest(true, 0, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const bool marked = c.somebodyMarked;
        ASSERT_TRUE(runner->PutAlice(AliceWithFriends(
            QJsonObject { { "list", Friends(3, false, [marked](int i) { return marked && i == 1; }) } },
            QJsonObject { { "composer", "only_me" } })));
        runner->settings.Reset();
        ASSERT_TRUE(runner->Run(only, 1));
        ASSERT_EQ(runner->settings.m_friends.size(), 3u);
        EXPECT_EQ(runner->settings.m_friends[1].m_closeFriend.m_policy, marked ? 1 : 0);

        runner->settings.m_EWhoCanSeeYourFuturePosts.m_policy = Settings::FacebookCloseFriends;
        ASSERT_TRUE(runner->Run(only, 0));
        EXPECT_EQ(runner->log.results.size(), 1);
        EXPECT_TRUE(runner->log.results.value(0).startsWith(c.failedOrOk))
            << runner->log.results.value(0).toStdString();
        EXPECT_EQ(runner->ServerSettings().value("composer").toObject().value("value"), c.composerAfter);
    }
}

} // namespace
