// The applications actions in real headless Chromium against the sandbox: the app rows read
// into app entries in page order and updated row by row (revoking permissions, skipping rows
// that need nothing), the friends' applications boxes, and instant personalization in its
// dialog and page forms, with the unattended rule that only narrows.

#include "RunnerTest.h"

#include "agent/app/Agent.h"

#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using FacebookTest::AliceWith;
using FacebookTest::CFacebookRunner;
using Settings::CBoolProp;
using Settings::CFacebookSettings;

const QString kApplications = QStringLiteral("Apps::CApplications");
const QString kBringInfo = QStringLiteral("Apps::CBringInfo");
const QString kPersonalization = QStringLiteral("Apps::CInstantPersonalization");

// The friends' applications boxes and the properties they fill, in page order.
struct Box {
    const char* name;
    CBoolProp CFacebookSettings::*property;
};
const Box kBoxes[] = {
    { "fg_aboutme", &CFacebookSettings::m_FBio },
    { "fg_birthday", &CFacebookSettings::m_FBirthday },
    { "fg_family_relationship_status", &CFacebookSettings::m_FFamily },
    { "fg_relationship_details", &CFacebookSettings::m_FInterestedIn },
    { "fg_religion_politics", &CFacebookSettings::m_FReligious },
    { "website", &CFacebookSettings::m_FWebsite },
    { "online_presence", &CFacebookSettings::m_FOnline },
    { "fb_status", &CFacebookSettings::m_FStatus },
    { "photos", &CFacebookSettings::m_FPhotos },
    { "fg_videos", &CFacebookSettings::m_FVideos },
    { "fg_links", &CFacebookSettings::m_FLinks },
    { "notes", &CFacebookSettings::m_FNotes },
    { "fg_hometown", &CFacebookSettings::m_FHometown },
    { "location", &CFacebookSettings::m_FCity },
    { "fg_education_work", &CFacebookSettings::m_FWork },
    { "personal_info", &CFacebookSettings::m_FInterests },
    { "games_activity", &CFacebookSettings::m_FActivity },
};

QJsonObject Row(const char* name, const char* audience, bool nonRequired)
{
    return QJsonObject { { "name", name }, { "audience", audience }, { "nonRequired", nonRequired } };
}

// Every box on except the named ones.
QJsonObject BoxesOnExcept(const QStringList& off)
{
    QJsonObject boxes;
    for (const Box& box : kBoxes)
        boxes.insert(QLatin1String(box.name), !off.contains(QLatin1String(box.name)));
    return boxes;
}

QStringList Ok(const QStringList& actions)
{
    QStringList lines;
    for (const QString& action : actions)
        lines << action.section(QStringLiteral("::"), -1) + QStringLiteral(":1:");
    return lines;
}

class AppsActions : public FacebookTest::CRunnerTest {
protected:
    QJsonObject Alice(const QJsonObject& apps, const QJsonArray& faults = {})
    {
        QJsonObject alice = AliceWith({}, faults);
        alice.insert(QStringLiteral("apps"), apps);
        return alice;
    }
    // A review: the run controller resets the settings before it reads (the app entries of an
    // earlier run go).
    QStringList Review(const QStringList& actions)
    {
        EXPECT_TRUE(runner->Run(actions, 1));
        return runner->log.results;
    }
    // An update as after a person's login to a stored account: the policy is the account's own,
    // not one just chosen from a preset (which would make every action run in full).
    QStringList Update(const QStringList& actions, bool newPolicy = false)
    {
        App::CAgent::Instance().SettingsObject().m_newPolicy = newPolicy ? 1 : 0;
        EXPECT_TRUE(runner->Run(actions, 0));
        return runner->log.results;
    }
    QJsonObject ServerApps() const
    {
        return runner->Sandbox().account(QStringLiteral("100001")).value("apps").toObject();
    }
    QJsonObject ServerRow(int index) const { return ServerApps().value("rows").toArray().at(index).toObject(); }
    // Takes the account as the server holds it now, without its faults.
    bool DropFaults()
    {
        QJsonObject account = runner->Sandbox().account(QStringLiteral("100001"));
        account.insert(QStringLiteral("faults"), QJsonArray());
        return runner->PutAlice(account);
    }

    struct Entry {
        const char* name;
        int canSee;
        int nonRequired;
    };
    void ExpectEntries(const std::vector<Entry>& expected)
    {
        const auto& apps = runner->settings.m_apps;
        ASSERT_EQ(apps.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(apps[i].m_name, QLatin1String(expected[i].name));
            EXPECT_EQ(apps[i].m_ECanSee.GetValue(), expected[i].canSee);
            EXPECT_EQ(apps[i].m_FNonrequired.m_policy, expected[i].nonRequired);
            EXPECT_EQ(apps[i].m_FNonrequired.m_site, expected[i].nonRequired);
            EXPECT_FALSE(apps[i].m_ECanSee.DiffersFromSite());
        }
    }
};

// The list layout: three apps read in page order with their audiences and FNonrequired 1 exactly
// where the editor offers to revoke; an update changes one audience, revokes one app's extra
// permissions and leaves the row that needs nothing closed; the boxes and the dialog's switch
// go to the policy and a second review reads everything back.
TEST_F(AppsActions, ReviewReadsEveryRowAndUpdateWorksOnlyTheRowsThatNeedIt)
{
    const QJsonObject apps { { "rows",
                                 QJsonArray { Row("Farm Story", "friends", true), Row("Word Quest", "public", false),
                                     Row("Photo Book Deluxe", "only_me", true) } },
        { "friendsShare", BoxesOnExcept({ "fg_aboutme", "photos" }) }, { "instantPersonalization", true } };
    ASSERT_TRUE(runner->PutAlice(Alice(apps)));
    const QStringList all { kBringInfo, kPersonalization, kApplications };
    ASSERT_EQ(Review(all), Ok(all));
    ExpectEntries({ { "Farm Story", 2, 1 }, { "Word Quest", 0, 0 }, { "Photo Book Deluxe", 6, 1 } });
    CFacebookSettings& s = runner->settings;
    for (const Box& box : kBoxes) {
        const int on = QLatin1String(box.name) != QLatin1String("fg_aboutme")
            && QLatin1String(box.name) != QLatin1String("photos");
        EXPECT_EQ((s.*box.property).m_site, on) << box.name;
        EXPECT_EQ((s.*box.property).m_policy, on) << box.name;
    }
    EXPECT_EQ(s.m_FInstantPersonalization.GetValue(), 1);

    // Farm Story to Only Me; Photo Book loses its extra permissions; Word Quest needs nothing,
    // and an editor of its row would vanish at once, failing the attempt.
    s.m_apps[0].m_ECanSee.m_policy = Settings::FacebookOnlyMe;
    s.m_apps[2].m_FNonrequired.m_policy = 0;
    const QJsonObject untouchable { { "kind", "missing" }, { "selector", "li[data-app-id=\"2000002\"] .appEditor" },
        { "page", "tab=applications" } };
    ASSERT_TRUE(runner->PutAlice(Alice(apps, QJsonArray { untouchable })));
    runner->SetAutomaticTest(true, 20000, 8000);
    EXPECT_EQ(Update({ kApplications }), Ok({ kApplications }));
    EXPECT_EQ(ServerRow(0).value("audience"), QJsonValue("only_me"));
    EXPECT_EQ(ServerRow(0).value("nonRequired"), QJsonValue(true)) << "the policy keeps Farm Story's permissions";
    EXPECT_EQ(ServerRow(1).value("audience"), QJsonValue("public"));
    EXPECT_EQ(ServerRow(2).value("audience"), QJsonValue("only_me"));
    EXPECT_EQ(ServerRow(2).value("nonRequired"), QJsonValue(false));
    ASSERT_TRUE(DropFaults());

    s.m_FBio.SetValue(1);
    s.m_FBirthday.SetValue(0);
    s.m_FInstantPersonalization.SetValue(0);
    EXPECT_EQ(Update({ kBringInfo, kPersonalization }), Ok({ kBringInfo, kPersonalization }));
    const QJsonObject boxes = ServerApps().value("friendsShare").toObject();
    EXPECT_EQ(boxes, BoxesOnExcept({ "fg_birthday", "photos" }));
    EXPECT_EQ(ServerApps().value("instantPersonalization"), QJsonValue(false));

    ASSERT_EQ(Review(all), Ok(all));
    ExpectEntries({ { "Farm Story", 6, 1 }, { "Word Quest", 0, 0 }, { "Photo Book Deluxe", 6, 0 } });
    EXPECT_EQ(s.m_FBio.GetValue(), 1);
    EXPECT_EQ(s.m_FBirthday.GetValue(), 0);
    EXPECT_EQ(s.m_FPhotos.GetValue(), 0);
    EXPECT_EQ(s.m_FInstantPersonalization.GetValue(), 0);
}

// The newer layout (rows are the "Edit Settings" links, the editor a box inside them, the name
// in its "lfloat" div): with FRemoveAllNonrequired every revoke link is clicked, also of an app
// whose entry wants to keep them, and the audiences still reach the policy.
TEST_F(AppsActions, RemovingAllNonrequiredRevokesEveryAppsExtraPermissions)
{
    const QJsonObject apps { { "layout", "settingsPage" },
        { "rows",
            QJsonArray { Row("Trivia Night", "friends", true), Row("Run Tracker", "public", true),
                Row("City Guide", "friends_of_friends", false) } } };
    ASSERT_TRUE(runner->PutAlice(Alice(apps)));
    ASSERT_EQ(Review({ kApplications }), Ok({ kApplications }));
    ExpectEntries({ { "Trivia Night", 2, 1 }, { "Run Tracker", 0, 1 }, { "City Guide", 1, 0 } });

    CFacebookSettings& s = runner->settings;
    s.m_FRemoveAllNonrequired.m_policy = 1;
    s.m_apps[0].m_ECanSee.m_policy = Settings::FacebookOnlyMe;
    EXPECT_EQ(Update({ kApplications }), Ok({ kApplications }));
    const QJsonArray rows = ServerApps().value("rows").toArray();
    const char* audiences[] = { "only_me", "public", "friends_of_friends" };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.at(i).toObject().value("nonRequired"), QJsonValue(false));
        EXPECT_EQ(rows.at(i).toObject().value("audience"), QJsonValue(audiences[i]));
    }

    // A policy just chosen from a preset: every row takes the default audience for apps, and
    // the entries are made anew from the page, in page order.
    s.m_FRemoveAllNonrequired.m_policy = 0;
    s.m_EDefWhoCanSeeApps.m_policy = Settings::FacebookFriends;
    s.m_apps.clear();
    EXPECT_EQ(Update({ kApplications }, true), Ok({ kApplications }));
    for (const QJsonValue& row : ServerApps().value("rows").toArray())
        EXPECT_EQ(row.toObject().value("audience"), QJsonValue("friends"))
            << row.toObject().value("name").toString().toStdString();
    ASSERT_EQ(s.m_apps.size(), 3u);
    const char* names[] = { "Trivia Night", "Run Tracker", "City Guide" };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(s.m_apps[i].m_name, QLatin1String(names[i]));
        EXPECT_EQ(s.m_apps[i].m_ECanSee.m_policy, Settings::FacebookFriends);
        EXPECT_EQ(s.m_apps[i].m_FNonrequired.m_policy, 0);
        EXPECT_EQ(s.m_apps[i].m_FNonrequired.m_site, 0);
    }
}

// An unattended job (automatic-test mode off) only narrows: it unchecks what the policy wants
// off, checks no box whatever the policy says, and never turns instant personalization on.
TEST_F(AppsActions, AnUnattendedJobChecksNothing)
{
    const QJsonObject apps { { "friendsShare", BoxesOnExcept({ "fg_aboutme", "photos", "notes" }) },
        { "instantPersonalization", false } };
    ASSERT_TRUE(runner->PutAlice(Alice(apps)));
    CFacebookSettings& s = runner->settings;
    for (const Box& box : kBoxes)
        (s.*box.property).SetValue(1);
    s.m_FBirthday.SetValue(0);
    s.m_FInstantPersonalization.SetValue(1);
    runner->SetAutomaticTest(false);
    runner->unattended = true;
    EXPECT_EQ(Update({ kBringInfo, kPersonalization }), Ok({ kBringInfo, kPersonalization }));
    EXPECT_EQ(ServerApps().value("friendsShare").toObject(),
        BoxesOnExcept({ "fg_aboutme", "photos", "notes", "fg_birthday" }));
    EXPECT_EQ(ServerApps().value("instantPersonalization"), QJsonValue(false));
}

// The older forms: the friends' applications page reached by its address ("friends_share.php"),
// instant personalization as a check box whose change is confirmed in a dialog; then a dialog
// whose form address lacks "opt_out=", which the dialog step cannot read: the attempt fails.
TEST_F(AppsActions, OlderPagesRoundTripAndADialogWithoutOptOutFails)
{
    const QJsonObject apps { { "friendsShareLink", "php" }, { "personalization", "page" },
        { "instantPersonalization", true }, { "friendsShare", BoxesOnExcept({ "location" }) } };
    ASSERT_TRUE(runner->PutAlice(Alice(apps)));
    const QStringList both { kBringInfo, kPersonalization };
    ASSERT_EQ(Review(both), Ok(both));
    CFacebookSettings& s = runner->settings;
    EXPECT_EQ(s.m_FInstantPersonalization.GetValue(), 1);
    EXPECT_EQ(s.m_FCity.GetValue(), 0);
    EXPECT_EQ(s.m_FWork.GetValue(), 1);

    s.m_FInstantPersonalization.SetValue(0);
    s.m_FCity.SetValue(1);
    EXPECT_EQ(Update(both), Ok(both));
    EXPECT_EQ(ServerApps().value("instantPersonalization"), QJsonValue(false));
    EXPECT_EQ(ServerApps().value("friendsShare").toObject(), BoxesOnExcept({}));

    ASSERT_TRUE(runner->PutAlice(Alice(QJsonObject { { "optOutParam", false } })));
    runner->SetAutomaticTest(true, 10000, 3000);
    const QStringList results = Review({ kPersonalization });
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.front().startsWith(QStringLiteral("CInstantPersonalization:0:")))
        << results.front().toStdString();
    EXPECT_EQ(runner->LastJob().failed, 0);
}

} // namespace
