// The profile's lists (employers, colleges, schools, family members, places lived) in real
// headless Chromium against the sandbox: a review reads the widest audience of a list's
// entries, an update sets every entry and a review then reads the policy back; a list without
// entries is read as nothing but set through its one "add" link; a page whose shape leaves the
// list unclear (no or two fall-back links, other than two "add school" links, no profile
// address) fails the action; a save the site questions with a dialog is abandoned.
//
// Every run logs in, so each test works several lists in one run where it can.

#include "FacebookRunner.h"

#include "agent/policy/FacebookSettings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using FacebookTest::AliceWith;
using FacebookTest::CFacebookRunner;
using Settings::CFacebookSettings;
using Settings::CPermissionProp;

const QString kWork = QStringLiteral("Facebook::CFacebookWork");
const QString kCollege = QStringLiteral("Facebook::CFacebookCollege");
const QString kSchool = QStringLiteral("Facebook::CFacebookSchool");
const QString kFamily = QStringLiteral("Facebook::CFacebookFamily");
const QString kMoved = QStringLiteral("Facebook::CFacebookMoved");

// The permission values of the audiences.
constexpr int kPublic = 0;
constexpr int kFriendsOfFriends = 1;
constexpr int kFriends = 2;
constexpr int kOnlyMe = 6;
constexpr int kUndefined = 8;

QString Result(const QString& action, bool ok)
{
    return action.section(QStringLiteral("::"), -1) + (ok ? QStringLiteral(":1:") : QStringLiteral(":0:"));
}

QJsonObject Entry(const char* name, const char* audience, bool saveDialog = false)
{
    return QJsonObject { { "name", name }, { "audience", audience }, { "saveDialog", saveDialog } };
}

QJsonObject AliceWithLists(const QJsonObject& lists, const QJsonArray& faults = {})
{
    QJsonObject alice = AliceWith({}, faults);
    alice.insert(QStringLiteral("profileLists"), lists);
    return alice;
}

// One server list: its entries' audiences in order, and its add editor's audience.
struct ServerList {
    QStringList audiences;
    QString addAudience;
};

ServerList ServerListOf(const CFacebookRunner& runner, const char* key)
{
    const QJsonObject list
        = runner.Sandbox().account(QStringLiteral("100001")).value("profileLists").toObject().value(key).toObject();
    ServerList server;
    for (const QJsonValue& entry : list.value("entries").toArray())
        server.audiences << entry.toObject().value("audience").toString();
    server.addAudience = list.value("addAudience").toString();
    return server;
}

class ProfileLists : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Platform::RegistryResetForTesting();
        s_env = std::make_unique<LumiveilTest::TestEnvironment>();
        s_runner = std::make_unique<CFacebookRunner>();
        QString error;
        if (!s_runner->Open(&error)) {
            s_openError = error;
            s_runner.reset();
        }
    }
    static void TearDownTestSuite()
    {
        s_runner.reset();
        s_env.reset();
        Platform::RegistryResetForTesting();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_runner) << s_openError.toStdString();
        runner = s_runner.get();
        // A collect step that cannot tell its list waits for the step time-out; keep it short.
        runner->SetAutomaticTest(true, 20000, 4000);
        runner->unattended = false;
        runner->log.onFailure = nullptr;
    }

    // Reviews the actions as a review run does: from the stored policy, reading the site.
    QStringList RunReview(const QStringList& actions)
    {
        EXPECT_TRUE(runner->Run(actions, 1));
        return runner->log.results;
    }
    // Seeds the lists and reviews the actions.
    QStringList Review(const QJsonObject& lists, const QStringList& actions, const QJsonArray& faults = {})
    {
        EXPECT_TRUE(runner->PutAlice(AliceWithLists(lists, faults)));
        return RunReview(actions);
    }

    CFacebookSettings& settings() { return runner->settings; }

    CFacebookRunner* runner = nullptr;

    static std::unique_ptr<LumiveilTest::TestEnvironment> s_env;
    static std::unique_ptr<CFacebookRunner> s_runner;
    static QString s_openError;
};

std::unique_ptr<LumiveilTest::TestEnvironment> ProfileLists::s_env;
std::unique_ptr<CFacebookRunner> ProfileLists::s_runner;
QString ProfileLists::s_openError;

// Every list, several entries each: the review keeps the widest audience (three employers with
// Only Me, Friends and Public read as Public), the update sets every entry (the family
// pagelet, drawn anew after each save, is collected again before each entry), and a second
// review reads the policy back.
TEST_F(ProfileLists, ReviewReadsTheWidestEntryAndUpdateSetsEveryEntry)
{
    const QJsonObject lists {
        { "work", QJsonArray { Entry("Acme", "only_me"), Entry("Globex", "friends"), Entry("Initech", "public") } },
        { "college", QJsonArray { Entry("State College", "friends") } },
        { "school", QJsonArray { Entry("North High", "only_me"), Entry("South High", "friends_of_friends") } },
        { "family",
            QJsonArray { QJsonObject { { "name", "Bob" }, { "relation", "Brother" }, { "audience", "only_me" } },
                QJsonObject { { "name", "Carol" }, { "relation", "Sister" }, { "audience", "friends" } },
                QJsonObject { { "name", "Dan" }, { "relation", "Father" }, { "audience", "only_me" } } } },
        { "places", QJsonArray { Entry("Paris", "only_me"), Entry("Lyon", "only_me") } },
    };
    const QStringList all { kFamily, kWork, kCollege, kSchool, kMoved };
    const QStringList allDone { Result(kFamily, true), Result(kWork, true), Result(kCollege, true),
        Result(kSchool, true), Result(kMoved, true) };

    struct ListCase {
        const char* key;
        CPermissionProp CFacebookSettings::*property;
        int read; // the widest audience of the seeded entries
        int policy;
        const char* saved; // every entry on the server after the update
    };
    const ListCase cases[] = {
        { "work", &CFacebookSettings::m_EEmployer, kPublic, kFriends, "friends" },
        { "college", &CFacebookSettings::m_EUniversity, kFriends, kOnlyMe, "only_me" },
        { "school", &CFacebookSettings::m_ESchool, kFriendsOfFriends, kFriends, "friends" },
        { "family", &CFacebookSettings::m_EFamily, kFriends, kOnlyMe, "only_me" },
        { "places", &CFacebookSettings::m_EMoved, kOnlyMe, kPublic, "public" },
    };

    EXPECT_EQ(Review(lists, all), allDone);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ((settings().*c.property).GetValue(), c.read);
        (settings().*c.property).SetValue(c.policy);
    }

    ASSERT_TRUE(runner->Run(all, 0));
    EXPECT_EQ(runner->log.results, allDone);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.key);
        const ServerList server = ServerListOf(*runner, c.key);
        const int count = int(lists.value(c.key).toArray().size());
        EXPECT_EQ(server.audiences, QStringList(count, QString::fromLatin1(c.saved)))
            << "every entry saved once, none added";
    }

    EXPECT_EQ(RunReview(all), allDone);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ((settings().*c.property).GetValue(), c.policy) << "a review after the update reads the policy back";
    }

    // A review starts from the stored policy (Friends for the employers); what it reports is
    // what the site shows, here narrowed behind the agent's back, not the wider policy.
    QJsonObject narrowed = lists;
    narrowed.insert("work", QJsonArray { Entry("Acme", "only_me"), Entry("Globex", "only_me") });
    ASSERT_TRUE(runner->PutAlice(AliceWithLists(narrowed)));
    ASSERT_TRUE(runner->Run({ kWork }, 1));
    EXPECT_EQ(runner->log.results, QStringList { Result(kWork, true) });
    EXPECT_EQ(settings().m_EEmployer.m_site, kOnlyMe);
}

// A list without entries shows one fall-back link (its "add" link): a review succeeds without
// reading anything; an update opens it as the only entry and saves the audience new entries
// get. With no such link, or two, the collect step cannot tell the list and the attempt fails.
// College and school need exactly two "add school" links to tell their blocks apart.
TEST_F(ProfileLists, AnEmptyListOrAnUnclearPageIsToldApart)
{
    struct PageCase {
        const char* name;
        QJsonObject lists;
        QStringList results; // of a review of every list, in the queue's order
    };
    const QJsonObject emptyWork { { "entries", QJsonArray() }, { "addAudience", "public" } };
    const QJsonArray oneCollege { Entry("State College", "friends") };
    const QJsonArray oneSchool { Entry("North High", "friends") };
    const std::vector<PageCase> pages = {
        { "one fall-back link, or none and two (family, places); one add-school link",
            QJsonObject { { "work", emptyWork }, { "college", oneCollege }, { "school", oneSchool },
                { "family", QJsonObject { { "entries", QJsonArray() }, { "addLink", false } } },
                { "places", QJsonObject { { "entries", QJsonArray() }, { "extraFallbackLinks", 1 } } },
                { "addSchoolLinks", 1 } },
            { Result(kFamily, false), Result(kWork, true), Result(kCollege, false), Result(kSchool, false),
                Result(kMoved, false) } },
        { "two fall-back links (work); three add-school links; one fall-back link (family, places)",
            QJsonObject { { "work", QJsonObject { { "entries", QJsonArray() }, { "extraFallbackLinks", 1 } } },
                { "college", oneCollege }, { "school", oneSchool }, { "family", QJsonArray() },
                { "places", QJsonArray() }, { "addSchoolLinks", 3 } },
            { Result(kFamily, true), Result(kWork, false), Result(kCollege, false), Result(kSchool, false),
                Result(kMoved, true) } },
    };
    const QStringList all { kFamily, kWork, kCollege, kSchool, kMoved };
    for (const PageCase& page : pages) {
        SCOPED_TRACE(page.name);
        EXPECT_EQ(Review(page.lists, all), page.results);
        EXPECT_EQ(runner->LastJob().failed, 0) << "a list that cannot be told skips its action, not the run";
        // Nothing was read from a list without entries.
        for (CPermissionProp* property : { &settings().m_EEmployer, &settings().m_EFamily, &settings().m_EMoved })
            EXPECT_EQ(property->GetValue(), kUndefined);
    }

    // The update of the empty work list opens its add link and saves the policy's audience.
    ASSERT_TRUE(runner->PutAlice(AliceWithLists(QJsonObject { { "work", emptyWork } })));
    settings().m_EEmployer.SetValue(kOnlyMe);
    ASSERT_TRUE(runner->Run({ kWork }, 0));
    EXPECT_EQ(runner->log.results, QStringList { Result(kWork, true) });
    const ServerList work = ServerListOf(*runner, "work");
    EXPECT_EQ(work.audiences, QStringList()) << "no entry added";
    EXPECT_EQ(work.addAudience, QStringLiteral("only_me"));
}

// In an update, a save that the site questions with a dialog is abandoned: the dialog's cancel
// link, then the editor's cancel control; the entry is done once its editor is gone and the
// next entries are still set. The family pagelet is collected again after the cancelled entry.
TEST_F(ProfileLists, AnUpdateAbandonsASaveThatRaisesADialog)
{
    const QJsonObject lists {
        { "work", QJsonArray { Entry("Acme", "public"), Entry("Globex", "public", true), Entry("Initech", "public") } },
        { "family",
            QJsonArray { QJsonObject { { "name", "Bob" }, { "audience", "friends" }, { "saveDialog", true } },
                QJsonObject { { "name", "Carol" }, { "audience", "friends" } } } },
    };
    ASSERT_TRUE(runner->PutAlice(AliceWithLists(lists)));
    settings().Reset();
    settings().m_EEmployer.SetValue(kOnlyMe);
    settings().m_EFamily.SetValue(kOnlyMe);
    ASSERT_TRUE(runner->Run({ kFamily, kWork }, 0));
    EXPECT_EQ(runner->log.results, (QStringList { Result(kFamily, true), Result(kWork, true) }));
    EXPECT_EQ(ServerListOf(*runner, "work").audiences, (QStringList { "only_me", "public", "only_me" }));
    EXPECT_EQ(ServerListOf(*runner, "family").audiences, (QStringList { "friends", "only_me" }));
}

// Without a profile address from the login (the home page showed no link to the profile), the
// actions fail at once with the reason instead of loading a page made of the section alone.
TEST_F(ProfileLists, WithoutAProfileAddressTheActionFailsWithTheReason)
{
    const QJsonObject noProfileLink { { "kind", "missing" }, { "selector", "a.fbxWelcomeBoxName" } };
    const QStringList results = Review(QJsonObject { { "work", QJsonArray { Entry("Acme", "public") } } },
        { kWork, kMoved }, QJsonArray { noProfileLink });
    ASSERT_EQ(results.size(), 2) << results.join(QStringLiteral(" | ")).toStdString();
    for (const QString& result : results) {
        EXPECT_TRUE(result.contains(QStringLiteral(":0:"))) << result.toStdString();
        EXPECT_TRUE(result.contains(QStringLiteral("no profile address"))) << result.toStdString();
    }
    EXPECT_EQ(settings().m_EEmployer.GetValue(), kUndefined);
}

} // namespace
