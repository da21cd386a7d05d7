// The Facebook properties of the profile, applications and friends pages in the reports:
// each one under the page and group the settings editor shows it in, with its label, in a
// review and in an update; and the app entries, by name, after the pages.

#include "ReportFixture.h"
#include "ReportOutline.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"

#include <QStringList>

#include <algorithm>

namespace ReportTest {

namespace {

using Settings::CBoolProp;
using Settings::CPermissionProp;

struct Placement {
    const char* property;
    const char* page;
    const char* group;
    const char* label;
};

// Where each property stands in the editor and therefore in a report. The pages are those of
// the editor's Facebook sheet; the labels of the friends' apps boxes and of the privacy lists
// are the editor's texts without their trailing colon.
const Placement kPlacements[] = {
    // Personal Info: the single profile entries and the lists.
    { "EAbout", "Personal Info", "About you", "About you" },
    { "EBirthDate", "Personal Info", "Basic information", "Birth date" },
    { "EBirthYear", "Personal Info", "Basic information", "Birth year" },
    { "EFamily", "Personal Info", "Basic information", "Family" },
    { "EQuotations", "Personal Info", "Basic information", "Favorite quotations" },
    { "ELanguage", "Personal Info", "Basic information", "Languages" },
    { "EReligion", "Personal Info", "Basic information", "Religious views" },
    { "EPolitical", "Personal Info", "Basic information", "Political views" },
    { "ERelationship", "Personal Info", "Basic information", "Relationship status" },
    { "EInterestedIn", "Personal Info", "Basic information", "Interested in" },
    { "FShowMySex", "Personal Info", "Basic information", "Show my sex" },
    { "EEmployer", "Personal Info", "Work and education", "Employers" },
    { "EUniversity", "Personal Info", "Work and education", "College or university" },
    { "ESchool", "Personal Info", "Work and education", "High school" },
    { "ESkills", "Personal Info", "Work and education", "Professional skills" },
    { "ECity", "Personal Info", "Places lived", "Current city" },
    { "EHometown", "Personal Info", "Places lived", "Hometown" },
    { "EMoved", "Personal Info", "Places lived", "Moved" },
    { "EEmails", "Personal Info", "Contact information", "Emails" },
    { "EPhones", "Personal Info", "Contact information", "Phones" },
    { "EIM", "Personal Info", "Contact information", "Instant messengers" },
    { "EAddress", "Personal Info", "Contact information", "Address" },
    { "EWebsite", "Personal Info", "Contact information", "Website" },
    // App List: the defaults for new apps and the switch over all apps.
    { "EDefWhoCanSeeApps", "App List", "Defaults for new apps", "Who can see the apps' posts and activity" },
    { "FDefRemoveNonrequired", "App List", "Defaults for new apps", "Allow nonrequired interactions" },
    { "FRemoveAllNonrequired", "App List", "Apps you use", "Remove all nonrequired interactions" },
    // Apps: what the apps of friends may use, and instant personalization.
    { "FBio", "Apps", "Information accessible through your friends", "Bio" },
    { "FBirthday", "Apps", "Information accessible through your friends", "Birthday" },
    { "FFamily", "Apps", "Information accessible through your friends", "Family and relationships" },
    { "FInterestedIn", "Apps", "Information accessible through your friends", "Interested in" },
    { "FReligious", "Apps", "Information accessible through your friends", "Religious and political views" },
    { "FWebsite", "Apps", "Information accessible through your friends", "My website" },
    { "FOnline", "Apps", "Information accessible through your friends", "If I'm online" },
    { "FStatus", "Apps", "Information accessible through your friends", "My status updates" },
    { "FPhotos", "Apps", "Information accessible through your friends", "My photos" },
    { "FVideos", "Apps", "Information accessible through your friends", "My videos" },
    { "FLinks", "Apps", "Information accessible through your friends", "My links" },
    { "FNotes", "Apps", "Information accessible through your friends", "My notes" },
    { "FHometown", "Apps", "Information accessible through your friends", "Hometown" },
    { "FCity", "Apps", "Information accessible through your friends", "Current city" },
    { "FWork", "Apps", "Information accessible through your friends", "Education and work" },
    { "FInterests", "Apps", "Information accessible through your friends", "Activities, interests, things I like" },
    { "FActivity", "Apps", "Information accessible through your friends", "My app activity" },
    { "FInstantPersonalization", "Apps", "Instant personalization",
        "Enable instant personalization on partner websites" },
    // Privacy: the friend list's audiences.
    { "EWhoCanSeeFriendList", "Privacy", "Followers", "Who can see your friend list" },
    { "EWhoCanSeeStuffYouFollow", "Privacy", "Followers", "Who can see the people and lists you follow" },
    { "EWhoCanSeeYourFollowers", "Privacy", "Followers", "Who can see your followers on your timeline" },
};

QString text(const char* value)
{
    return QString::fromUtf8(value);
}

QString paren(const QString& value)
{
    return u'(' + value + u')';
}

// The property's narrow value (the policy) and a wider one (the site), as texts.
struct Values {
    QString narrow;
    QString wide;
};

// Sets stored, policy and site values so that the report of the mode has the property's line:
// a review read a site wider than the stored policy; an update wrote the policy over it.
Values widen(Settings::IProperty& property, bool review)
{
    if (auto* audience = dynamic_cast<CPermissionProp*>(&property)) {
        audience->m_stored = Settings::FacebookOnlyMe;
        audience->m_site = Settings::FacebookPublic;
        audience->m_policy = review ? Settings::FacebookPublic : Settings::FacebookOnlyMe;
        return { Settings::FacebookPermissionText(Settings::FacebookOnlyMe),
            Settings::FacebookPermissionText(Settings::FacebookPublic) };
    }
    auto* box = dynamic_cast<CBoolProp*>(&property);
    if (!box)
        return {};
    const int narrow = box->m_restrictive;
    box->m_stored = narrow;
    box->m_site = 1 - narrow;
    box->m_policy = review ? 1 - narrow : narrow;
    return { CBoolProp::FormatValue(narrow), CBoolProp::FormatValue(1 - narrow) };
}

class FacebookReportTest : public ReportFixture {
protected:
    Settings::IProperty& propertyNamed(const char* name)
    {
        Settings::IProperty* property = m_settings.m_facebook.Find(text(name));
        EXPECT_NE(property, nullptr) << name;
        static CBoolProp none { 0, 0 };
        return property ? *property : none;
    }

    std::vector<ReportLine> write(int review)
    {
        if (!m_report.WriteScanReport(review))
            return {};
        return ReportLines(m_report.GetReportText());
    }
};

TEST_F(FacebookReportTest, EachPropertyStandsUnderItsPageAndGroupWithItsLabel)
{
    for (const int review : { 1, 0 }) {
        for (const Placement& placement : kPlacements) {
            SCOPED_TRACE(std::string(placement.property) + (review ? " in a review" : " in an update"));
            m_settings.m_facebook.Reset();
            const Values values = widen(propertyNamed(placement.property), review);
            ASSERT_FALSE(values.narrow.isEmpty());

            const std::vector<ReportLine> lines = write(review);
            // A review shows the site's value, then the stored one; an update the site's old
            // value, then the policy it now has.
            const ReportLine expected { text(placement.page), text(placement.group), text(placement.label),
                paren(values.wide), paren(values.narrow) };
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].page, expected.page);
            EXPECT_EQ(lines[0].group, expected.group);
            EXPECT_EQ(lines[0].label, expected.label);
            EXPECT_EQ(lines[0].siteText, expected.siteText);
            EXPECT_EQ(lines[0].policyText, expected.policyText);
        }
    }
}

TEST_F(FacebookReportTest, AllOfThemTogetherKeepTheEditorsOrderWithOneHeadingEach)
{
    for (const Placement& placement : kPlacements)
        widen(propertyNamed(placement.property), true);
    const std::vector<ReportLine> lines = write(1);
    ASSERT_EQ(lines.size(), std::size(kPlacements));

    // Pages in the sheet's order, groups in the page's order; each heading written once.
    const QStringList pages { QStringLiteral("Privacy"), QStringLiteral("Apps"), QStringLiteral("App List"),
        QStringLiteral("Personal Info") };
    QStringList seenPages;
    QStringList seenGroups;
    for (const ReportLine& line : lines) {
        if (seenPages.isEmpty() || seenPages.back() != line.page)
            seenPages << line.page;
        const QString group = line.page + u'/' + line.group;
        if (seenGroups.isEmpty() || seenGroups.back() != group)
            seenGroups << group;
    }
    EXPECT_EQ(seenPages, pages);
    EXPECT_EQ(seenGroups.removeDuplicates(), 0) << seenGroups.join(u'|').toStdString();
    const QString report = m_report.GetReportText();
    EXPECT_EQ(report.count(QStringLiteral("id=\"tab\"")), pages.size());
    EXPECT_EQ(report.count(QStringLiteral("id=\"group\"")), seenGroups.size());

    // Within a page, the lines come in the order the page's controls do.
    for (const Placement& placement : kPlacements) {
        SCOPED_TRACE(placement.property);
        const auto found = std::find_if(lines.begin(), lines.end(), [&placement](const ReportLine& line) {
            return line.page == text(placement.page) && line.label == text(placement.label);
        });
        ASSERT_NE(found, lines.end());
        EXPECT_EQ(found->group, text(placement.group));
    }
}

// A review read three apps in page order; two are wider than the stored policy.
class AppEntriesReportTest : public FacebookReportTest {
protected:
    void SetUp() override
    {
        FacebookReportTest::SetUp();
        addApp(QStringLiteral("Farm Game"), Settings::FacebookPublic, 1);
        addApp(QStringLiteral("Quiet App"), Settings::FacebookOnlyMe, 0);
        addApp(QStringLiteral("<b>&\"x"), Settings::FacebookFriends, 1);
    }

    // Stored: only me, no non-required permissions. Site as given.
    void addApp(const QString& name, Settings::EFacebookPermission audience, int nonRequired)
    {
        Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
        app.m_name = name;
        app.m_ECanSee.m_stored = Settings::FacebookOnlyMe;
        app.m_ECanSee.m_site = audience;
        app.m_FNonrequired.m_stored = 0;
        app.m_FNonrequired.m_site = nonRequired;
    }

    // Review: the site's values were read into the policy values. Update: the stored policy
    // was written over the site.
    void finishRun(bool review)
    {
        for (Settings::CAppEntry& app : m_settings.m_facebook.m_apps) {
            app.m_ECanSee.m_policy = review ? app.m_ECanSee.m_site : app.m_ECanSee.m_stored;
            app.m_FNonrequired.m_policy = review ? app.m_FNonrequired.m_site : app.m_FNonrequired.m_stored;
        }
    }
};

TEST_F(AppEntriesReportTest, AppsFollowThePagesByNameWithTheirTwoProperties)
{
    for (const int review : { 1, 0 }) {
        SCOPED_TRACE(review ? "review" : "update");
        finishRun(review);
        // One property of a page as well, so that the apps' place after the pages shows.
        widen(m_settings.m_facebook.m_EAbout, review);

        const std::vector<ReportLine> lines = write(review);
        const QString apps = QStringLiteral("Applications");
        const QString onlyMe = paren(Settings::FacebookPermissionText(Settings::FacebookOnlyMe));
        const std::vector<ReportLine> expected {
            { QStringLiteral("Personal Info"), QStringLiteral("About you"), QStringLiteral("About you"),
                paren(Settings::FacebookPermissionText(Settings::FacebookPublic)), onlyMe },
            { apps, QStringLiteral("Farm Game"), QStringLiteral("Who can see"),
                paren(Settings::FacebookPermissionText(Settings::FacebookPublic)), onlyMe },
            { apps, QStringLiteral("Farm Game"), QStringLiteral("Interactions"), QStringLiteral("(Yes)"),
                QStringLiteral("(No)") },
            // "Quiet App" matches its policy: no heading.
            { apps, QStringLiteral("<b>&\"x"), QStringLiteral("Who can see"),
                paren(Settings::FacebookPermissionText(Settings::FacebookFriends)), onlyMe },
            { apps, QStringLiteral("<b>&\"x"), QStringLiteral("Interactions"), QStringLiteral("(Yes)"),
                QStringLiteral("(No)") },
        };
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(AppEntriesReportTest, AnAppNameIsTextNotMarkup)
{
    finishRun(true);
    ASSERT_TRUE(m_report.WriteScanReport(1));
    const QString report = m_report.GetReportText();
    EXPECT_TRUE(report.contains(QStringLiteral(">&lt;b&gt;&amp;&quot;x</h4>"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(report.contains(QStringLiteral("&\"x")));
    // The saved file is the same text.
    EXPECT_EQ(Utf16Text(FileBytes(ReportFiles().value(0))), report);
}

TEST_F(AppEntriesReportTest, NarrowerAppsAndAnUnattendedUpdatesWideningsGiveNoLines)
{
    // Every app's site is as narrow as its policy or narrower: a review has nothing to say.
    for (Settings::CAppEntry& app : m_settings.m_facebook.m_apps) {
        app.m_ECanSee.m_site = Settings::FacebookOnlyMe;
        app.m_FNonrequired.m_site = 0;
    }
    finishRun(true);
    EXPECT_FALSE(m_report.WriteScanReport(1));

    // An unattended update that widened an app (its stored policy is wider than the site
    // was) reports nothing; the person's own update reports the change.
    Settings::CAppEntry& farm = m_settings.m_facebook.m_apps[0];
    farm.m_ECanSee.m_stored = Settings::FacebookPublic;
    farm.m_ECanSee.m_policy = Settings::FacebookPublic;
    farm.m_ECanSee.m_site = Settings::FacebookFriends;
    m_unattended = true;
    EXPECT_FALSE(m_report.WriteScanReport(0));
    m_unattended = false;
    ASSERT_TRUE(m_report.WriteScanReport(0));
    const std::vector<ReportLine> expected { { QStringLiteral("Applications"), QStringLiteral("Farm Game"),
        QStringLiteral("Who can see"), paren(Settings::FacebookPermissionText(Settings::FacebookFriends)),
        paren(Settings::FacebookPermissionText(Settings::FacebookPublic)) } };
    EXPECT_EQ(ReportLines(m_report.GetReportText()), expected);
}

} // namespace

} // namespace ReportTest
