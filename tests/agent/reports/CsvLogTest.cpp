/*
 * Checks the CSV action log together with ReportFixture's settings, report and clock value m_now.
 * A registry DWORD named DebugMode under the product key gates all writing. Attempt lines go both
 * to Global.csv and to the current session file, and a successful attempt adds one line per
 * property after its own in the session file. A session file starts with a header and a separator,
 * is named by the time of its first line, and is closed by EndLogSession with another separator.
 * The log's clock is replaced by m_now, so time stamps are fixed and only move when a test
 * advances them.
 */
#include "ReportFixture.h"

#include "agent/reports/CsvLog.h"
#include "common/ProfileKeys.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"

#include <QFile>

namespace ReportTest {

namespace {

class CsvLogTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Every time stamp and session file name comes from m_now, which the tests move forward
        // with addSecs.
        m_log.SetClock([this] { return m_now; });
    }

    static void setDebugMode(Platform::DWORD value)
    {
        Platform::CRegKey key;
        // Writes DebugMode under the current user's product key. An ASSERT inside this helper ends
        // only the helper, so a failed registry write is reported but the calling test continues.
        ASSERT_EQ(key.Create(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetDWORDValue(QStringLiteral("DebugMode"), value), Platform::ERROR_SUCCESS);
    }

    static QStringList lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Files end each line with CRLF, so the split leaves one empty element after the last
        // line, which is removed below. An unopenable path, such as an empty SessionFile(), gives
        // an empty list.
        QStringList result = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        if (!result.isEmpty() && result.back().isEmpty())
            result.removeLast();
        return result;
    }

    // Builds a required review attempt of CWhoCanFollowMe carrying one property whose policy side
    // is Friends and site side Public, which the property line shows as "Friends,Public".
    Reports::ActionLogRecord followRecord()
    {
        Reports::ActionLogRecord record;
        record.className = QStringLiteral("CWhoCanFollowMe");
        record.optional = 0;
        record.review = 1;
        record.account = QStringLiteral("bob@example.com");
        auto& property = m_settings.m_facebook.m_EWhoCanFollowMe;
        property.m_policy = Settings::FacebookFriends;
        property.m_site = Settings::FacebookPublic;
        record.properties.push_back(&property);
        return record;
    }

    Reports::CCsvLog m_log;
};

TEST_F(CsvLogTest, NothingIsWrittenOutsideDebugMode)
{
    // The first attempt runs before this test writes DebugMode and the second with it set to 0;
    // neither creates a session file or any file in the log folder.
    m_log.ResetLogSession();
    m_log.LogActionResult(followRecord(), true, QString());
    setDebugMode(0);
    m_log.LogActionResult(followRecord(), true, QString());
    EXPECT_TRUE(m_log.SessionFile().isEmpty());
    EXPECT_TRUE(QDir(Platform::CsvLogFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(CsvLogTest, DebugModeWritesGlobalAndSessionLines)
{
    setDebugMode(1);
    m_log.ResetLogSession();
    // The policy file name set here fills the last column of every attempt line.
    m_log.SetLogPolicyFile(QStringLiteral("case1.fbpolicy"));
    m_log.LogActionResult(followRecord(), true, QString());

    Reports::ActionLogRecord failed = followRecord();
    // This is the same attempt as a required update (review 0 gives "apply"), and it fails five
    // seconds later, so its reason shows as failed(loading).
    failed.review = 0;
    m_now = m_now.addSecs(5);
    m_log.LogActionResult(failed, false, QStringLiteral("loading"));
    EXPECT_FALSE(m_log.SessionSucceeded());

    // A CLoginEnd record with no account or properties; neither expected file below holds a line
    // for it.
    Reports::ActionLogRecord loginEnd;
    loginEnd.className = QStringLiteral("CLoginEnd");
    m_log.LogActionResult(loginEnd, true, QString());
    m_log.EndLogSession();

    const QString folder = Platform::CsvLogFolder();
    const QString first
        = QStringLiteral("12-Jun-2024 14:03:09,bob@example.com,read,succeeded,WhoCanFollowMe,case1.fbpolicy");
    const QString second
        = QStringLiteral("12-Jun-2024 14:03:14,bob@example.com,apply,failed(loading),WhoCanFollowMe,case1.fbpolicy");
    // Global.csv holds the two attempt lines only, with no header and no property lines. The class
    // name loses its leading C, and review 1 reads as "read".
    EXPECT_EQ(lines(QDir(folder).filePath(QStringLiteral("Global.csv"))), (QStringList { first, second }));

    // The session is named by the time of its first line.
    EXPECT_EQ(m_log.SessionFile(), QDir(folder).filePath(QStringLiteral("2024-06-12-14-03-09.csv")));
    const QString separator(Reports::CCsvLog::kSeparatorLength, u'=');
    // The property line follows only the successful attempt: six empty columns, then the
    // property's name, then its policy and site labels. The failed attempt gets no property line,
    // and EndLogSession adds the closing separator.
    EXPECT_EQ(lines(m_log.SessionFile()),
        (QStringList { Reports::CCsvLog::HeaderLine(), separator, first,
            QStringLiteral(",,,,,,EWhoCanFollowMe,Friends,Public"), second, separator }));
}

TEST_F(CsvLogTest, OptionalFailuresKeepTheSessionSuccessfulUntilReset)
{
    setDebugMode(1);
    m_log.ResetLogSession();
    Reports::ActionLogRecord optional = followRecord();
    optional.optional = 1;
    // An optional attempt's failure, even with a reason, leaves SessionSucceeded true.
    m_log.LogActionResult(optional, false, QStringLiteral("navigation"));
    EXPECT_TRUE(m_log.SessionSucceeded());
    // A required failure with an empty reason still marks the session failed.
    m_log.LogActionResult(followRecord(), false, QString());
    EXPECT_FALSE(m_log.SessionSucceeded());
    const QString firstSession = m_log.SessionFile();

    // ResetLogSession restores success and clears the file name until the next line is written.
    // The new first line comes a minute later, so its file name differs.
    m_log.ResetLogSession();
    EXPECT_TRUE(m_log.SessionSucceeded());
    EXPECT_TRUE(m_log.SessionFile().isEmpty());
    m_now = m_now.addSecs(60);
    m_log.LogActionResult(followRecord(), true, QString());
    EXPECT_NE(m_log.SessionFile(), firstSession);
}

TEST_F(CsvLogTest, AppNamesFromTheSiteCannotShiftColumns)
{
    setDebugMode(1);
    m_log.ResetLogSession();
    Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
    // The name holds a comma and double quotes, both of which must be escaped to keep the columns
    // in place.
    app.m_name = QStringLiteral("Games, \"Fun\" & More");
    app.m_ECanSee.m_policy = Settings::FacebookOnlyMe;
    app.m_ECanSee.m_site = Settings::FacebookPublic;
    app.m_FNonrequired.m_policy = 0;
    app.m_FNonrequired.m_site = 1;
    Reports::ActionLogRecord record;
    record.className = QStringLiteral("CAppsList");
    record.account = QStringLiteral("bob@example.com");
    record.apps.push_back(&app);
    m_log.LogActionResult(record, true, QString());
    const QStringList session = lines(m_log.SessionFile());
    ASSERT_EQ(session.size(), 5);
    // A field with a comma or quote is wrapped in quotes with each inner quote doubled. The
    // property name and the app name in parentheses form one field, and index 3 skips the header,
    // the separator and the attempt line.
    EXPECT_EQ(session[3], QStringLiteral(",,,,,,\"ECanSee (Games, \"\"Fun\"\" & More)\",Only Me,Public"));
    EXPECT_EQ(session[4], QStringLiteral(",,,,,,\"FNonrequired (Games, \"\"Fun\"\" & More)\",No,Yes"));
}

// The applications action's attempts: its own switch by name, then every app entry's two
// properties named after the app, in the entries' order.
class CsvAppColumnsTest : public CsvLogTest {
protected:
    void SetUp() override
    {
        CsvLogTest::SetUp();
        // Every test of this fixture runs in debug mode in a fresh session, with the applications
        // switch at policy Yes and site No.
        setDebugMode(1);
        m_log.ResetLogSession();
        auto& facebook = m_settings.m_facebook;
        facebook.m_FRemoveAllNonrequired.m_policy = 1;
        facebook.m_FRemoveAllNonrequired.m_site = 0;
    }

    // Appends an entry whose FNonrequired policy is always 0, so its property line reads No on the
    // policy side and Yes or No from nonRequired on the site side.
    Settings::CAppEntry& addApp(
        const QString& name, Settings::EFacebookPermission policy, Settings::EFacebookPermission site, int nonRequired)
    {
        Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
        app.m_name = name;
        app.m_ECanSee.m_policy = policy;
        app.m_ECanSee.m_site = site;
        app.m_FNonrequired.m_policy = 0;
        app.m_FNonrequired.m_site = nonRequired;
        return app;
    }

    // The lines after the session's header, separator and the attempt's own line.
    QStringList propertyLines(const std::vector<Settings::IProperty*>& actionProperties, bool applicationsAction)
    {
        Reports::ActionLogRecord record;
        record.className = QStringLiteral("CApplications");
        record.account = QStringLiteral("bob@example.com");
        // With applicationsAction true, AddActionProperties appends every app entry's two
        // properties after the listed ones. With false, listed app properties are resolved to
        // their entries.
        Reports::AddActionProperties(&record, actionProperties, m_settings.m_facebook.m_apps, applicationsAction);
        m_log.LogActionResult(record, true, QString());
        return lines(m_log.SessionFile()).mid(3);
    }
};

TEST_F(CsvAppColumnsTest, AReviewLogsTheEntriesItCreatedByAppName)
{
    // A review's action listed only its switch: the entries did not exist yet.
    std::vector<Settings::IProperty*> listed { &m_settings.m_facebook.m_FRemoveAllNonrequired };
    addApp(QStringLiteral("Farm Game"), Settings::FacebookPublic, Settings::FacebookPublic, 1);
    addApp(QStringLiteral("Quiz, \"Daily\""), Settings::FacebookFriends, Settings::FacebookFriends, 0);
    // Both entries follow the switch in m_apps order, each as ECanSee then FNonrequired, and the
    // quoted second name is escaped as in the test above.
    EXPECT_EQ(propertyLines(listed, true),
        (QStringList { QStringLiteral(",,,,,,FRemoveAllNonrequired,Yes,No"),
            QStringLiteral(",,,,,,ECanSee (Farm Game),Public,Public"),
            QStringLiteral(",,,,,,FNonrequired (Farm Game),No,Yes"),
            QStringLiteral(",,,,,,\"ECanSee (Quiz, \"\"Daily\"\")\",Friends,Friends"),
            QStringLiteral(",,,,,,\"FNonrequired (Quiz, \"\"Daily\"\")\",No,No") }));
}

TEST_F(CsvAppColumnsTest, AnUpdateNamesTheListedEntriesOnceEachInsteadOfBareProperties)
{
    Settings::CAppEntry& farm
        = addApp(QStringLiteral("Farm Game"), Settings::FacebookOnlyMe, Settings::FacebookPublic, 1);
    Settings::CAppEntry& quiz = addApp(QStringLiteral("Quiz"), Settings::FacebookFriends, Settings::FacebookFriends, 0);
    // Listed out of the entries' order and with a property twice.
    std::vector<Settings::IProperty*> listed { &m_settings.m_facebook.m_FRemoveAllNonrequired, &quiz.m_FNonrequired,
        &farm.m_ECanSee, &farm.m_FNonrequired, &quiz.m_ECanSee, &farm.m_ECanSee };
    // Listed app properties are grouped by entry: each entry appears once, in m_apps order, with
    // both its properties, whatever order or repeats the list had.
    EXPECT_EQ(propertyLines(listed, false),
        (QStringList { QStringLiteral(",,,,,,FRemoveAllNonrequired,Yes,No"),
            QStringLiteral(",,,,,,ECanSee (Farm Game),Only Me,Public"),
            QStringLiteral(",,,,,,FNonrequired (Farm Game),No,Yes"),
            QStringLiteral(",,,,,,ECanSee (Quiz),Friends,Friends"),
            QStringLiteral(",,,,,,FNonrequired (Quiz),No,No") }));
}

TEST_F(CsvAppColumnsTest, OtherActionsLogNoApps)
{
    addApp(QStringLiteral("Farm Game"), Settings::FacebookOnlyMe, Settings::FacebookPublic, 1);
    auto& follow = m_settings.m_facebook.m_EWhoCanFollowMe;
    follow.m_policy = Settings::FacebookFriends;
    follow.m_site = Settings::FacebookPublic;
    // The Farm Game entry exists, but nothing listed belongs to it, so no app line is written.
    EXPECT_EQ(
        propertyLines({ &follow }, false), QStringList { QStringLiteral(",,,,,,EWhoCanFollowMe,Friends,Public") });
}

// The LinkedIn and Twitter actions as the log writes them: the attempt's line with the action's
// name without "C", then every property the action lists, by its policy element name, with its
// policy and site values in the texts of its kind.
TEST_F(CsvLogTest, LinkedInAndTwitterActionsLogEveryListedPropertyWithBothValues)
{
    setDebugMode(1);
    auto& linkedIn = m_settings.m_linkedIn;
    // Only these values are changed; every other listed switch keeps 0 on both sides and is logged
    // as No,No.
    linkedIn.m_EMessageTypes.m_policy = Settings::MessageTypesIntroductionsOnly;
    linkedIn.m_EMessageTypes.m_site = Settings::MessageTypesIntroductionsInMail;
    linkedIn.m_FCareer.m_site = 1;
    linkedIn.m_EWhoCanSendInvitations.m_policy = Settings::InvitationsKnowEmailOrImported;
    linkedIn.m_EWhoCanSendInvitations.m_site = Settings::InvitationsEveryone;
    auto& twitter = m_settings.m_twitter;
    twitter.m_FProtectTweets.m_policy = 1;
    twitter.m_FTailorAdds.m_site = 1;

    const struct {
        const char* className;
        const char* account;
        int review;
        std::vector<Settings::IProperty*> properties;
        QStringList expected;
    } cases[] = {
        { "CLinkedInMessages", "dana@example.com", 0,
            { &linkedIn.m_EMessageTypes, &linkedIn.m_FCareer, &linkedIn.m_FExpertise, &linkedIn.m_FConsulting,
                &linkedIn.m_FBusiness, &linkedIn.m_FVentures, &linkedIn.m_FPersonal, &linkedIn.m_FJob,
                &linkedIn.m_FRequests },
            { QStringLiteral("12-Jun-2024 14:03:09,dana@example.com,apply,succeeded,LinkedInMessages,"),
                QStringLiteral(",,,,,,EMessageTypes,Introductions Only,Introductions and InMail"),
                QStringLiteral(",,,,,,FCareer,No,Yes"), QStringLiteral(",,,,,,FExpertise,No,No"),
                QStringLiteral(",,,,,,FConsulting,No,No"), QStringLiteral(",,,,,,FBusiness,No,No"),
                QStringLiteral(",,,,,,FVentures,No,No"), QStringLiteral(",,,,,,FPersonal,No,No"),
                QStringLiteral(",,,,,,FJob,No,No"), QStringLiteral(",,,,,,FRequests,No,No") } },
        { "CLinkedInWhoCanSendInvitations", "dana@example.com", 1, { &linkedIn.m_EWhoCanSendInvitations },
            { QStringLiteral("12-Jun-2024 14:04:09,dana@example.com,read,succeeded,LinkedInWhoCanSendInvitations,"),
                QStringLiteral(",,,,,,EWhoCanSendInvitations,Know Email or Imported,Everyone") } },
        { "CTwitterPrivacy", "erin@example.com", 1,
            { &twitter.m_FProtectTweets, &twitter.m_FAddLocation, &twitter.m_FLetOthersFindMe,
                &twitter.m_FTailorTwitter, &twitter.m_FTailorAdds },
            { QStringLiteral("12-Jun-2024 14:05:09,erin@example.com,read,succeeded,TwitterPrivacy,"),
                QStringLiteral(",,,,,,FProtectTweets,Yes,No"), QStringLiteral(",,,,,,FAddLocation,No,No"),
                QStringLiteral(",,,,,,FLetOthersFindMe,No,No"), QStringLiteral(",,,,,,FTailorTwitter,No,No"),
                QStringLiteral(",,,,,,FTailorAdds,No,Yes") } },
    };
    // Each case is logged in its own session, so the expected session file holds exactly that
    // case's attempt and property lines between the header and the separators.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        m_log.ResetLogSession();
        Reports::ActionLogRecord record;
        record.className = QLatin1String(c.className);
        record.account = QLatin1String(c.account);
        record.review = c.review;
        record.optional = 0;
        // applicationsAction is false and no listed property belongs to an app entry, so only the
        // listed properties are logged.
        Reports::AddActionProperties(&record, c.properties, m_settings.m_facebook.m_apps, false);
        m_log.LogActionResult(record, true, QString());
        m_log.EndLogSession();
        const QString separator(Reports::CCsvLog::kSeparatorLength, u'=');
        QStringList expected { Reports::CCsvLog::HeaderLine(), separator };
        expected << c.expected << separator;
        EXPECT_EQ(lines(m_log.SessionFile()), expected);
        // Global.csv keeps growing across sessions, so only its last line is compared with the
        // case's attempt line.
        EXPECT_TRUE(
            lines(QDir(Platform::CsvLogFolder()).filePath(QStringLiteral("Global.csv"))).endsWith(c.expected.front()));
        // A minute per case gives each session its own time stamp and file name: 14:03:09, then
        // 14:04:09 and 14:05:09.
        m_now = m_now.addSecs(60);
    }
}

TEST_F(CsvLogTest, ReportCollectorForwardsToItsLog)
{
    setDebugMode(1);
    m_report.ResetLogSession();
    m_report.LogActionResult(followRecord(), true, QString());
    m_report.EndLogSession();
    // The report passes reset, attempt and end on to its CCsvLog. The five lines are the header,
    // the separator, the attempt, its one property and the closing separator.
    EXPECT_EQ(lines(m_report.Log().SessionFile()).size(), 5);
}

} // namespace

} // namespace ReportTest
