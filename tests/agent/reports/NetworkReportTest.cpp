// The Google+, LinkedIn and Twitter settings in the reports: every one of the account's
// properties, filled as a review or an update leaves it, stands in the report under the page
// and group the settings editor shows it in, with its label and the texts of its kind; an
// unattended update leaves out what it did not narrow; and a network's report holds nothing of
// Facebook's.

#include "ReportFixture.h"
#include "ReportOutline.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"
#include "agent/reports/LabelCatalogue.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <vector>

namespace ReportTest {

namespace {

using Settings::CBoolProp;

QString paren(const QString& value)
{
    return u'(' + value + u')';
}

// A property's narrow value (as the presets want it) and a wider one, as texts.
struct Values {
    QString narrow;
    QString wide;
};

// Sets stored, policy and site values as a run leaves them when the site was wider than the
// stored policy: a review read the site's value into the policy value, an update wrote the
// policy over the site. siteNarrower: the other way round, the site was the narrower one.
Values fill(Settings::IProperty& property, bool review, bool siteNarrower = false)
{
    const auto set = [&](auto& typed, auto narrow, auto wide) {
        typed.m_stored = siteNarrower ? wide : narrow;
        typed.m_site = siteNarrower ? narrow : wide;
        typed.m_policy = review ? typed.m_site : typed.m_stored;
        return Values { typed.Format(narrow), typed.Format(wide) };
    };
    if (auto* audience = dynamic_cast<Settings::CGooglePermissionProp*>(&property))
        return set(*audience, Settings::GoogleOnlyYou, Settings::GoogleAnyone);
    if (auto* hangout = dynamic_cast<Settings::CGoogleHangoutProp*>(&property))
        return set(*hangout, Settings::HangoutSendRequest, Settings::HangoutWithYou);
    if (auto* audience = dynamic_cast<Settings::CNetworkPermissionProp*>(&property))
        return set(*audience, Settings::LinkedInOnlyYou, Settings::LinkedInEveryone);
    if (auto* visibility = dynamic_cast<Settings::CNetworkVisibilityProp*>(&property))
        return set(*visibility, Settings::VisibilityTotallyAnonymous, Settings::VisibilityNameHeadline);
    if (auto* messages = dynamic_cast<Settings::CMessageTypesProp*>(&property))
        return set(*messages, Settings::MessageTypesIntroductionsOnly, Settings::MessageTypesIntroductionsInMail);
    if (auto* invitations = dynamic_cast<Settings::CInvitationsPermissionProp*>(&property))
        return set(*invitations, Settings::InvitationsImportedOnly, Settings::InvitationsEveryone);
    if (auto* box = dynamic_cast<CBoolProp*>(&property))
        return set(*box, box->m_restrictive, 1 - box->m_restrictive);
    return {};
}

// One network: its account, how many properties and pages it has, lines of each kind as a
// person reads them in a review, and an unattended update's case: one property the site had
// wider than the policy and some it had narrower.
struct NetworkCase {
    const char* network;
    const char* testName;
    const char* id;
    const char* userName;
    const char* email;
    int properties;
    int pages;
    std::vector<ReportLine> sampleLines;
    const char* narrowed;
    std::vector<const char*> widened;
};

ReportLine line(const char* page, const char* group, const char* label, const char* site, const char* policy)
{
    return { QString::fromUtf8(page), QString::fromUtf8(group), QString::fromUtf8(label), QString::fromUtf8(site),
        QString::fromUtf8(policy) };
}

const NetworkCase kCases[] = {
    { "Google+", "GooglePlus", "112233445566778899", "Carol Example", "carol@example.com", 69, 6,
        {
            line("Privacy", "Who can interact with you and your posts", "Who can send you notifications", "(Anyone)",
                "(Only You)"),
            line("Privacy", "Who can Hangout with you", "People from your circles", "(Hangout With You)",
                "(Send Request)"),
            line("Notifications (2)", "Communities", "Shares with a community I belong to (phone)", "(Yes)", "(No)"),
            line("Photos", "Photos and videos", "Automatically approve name tags of people in my circles", "(Yes)",
                "(No)"),
        },
        "EWhoCanCommentYourPosts",
        { "EHangoutEveryoneElse", "FEmailMentionsYouInPost", "EWhoCanSendMessageFromProfile" } },
    { "LinkedIn", "LinkedIn", "20012345", "Dana Example", "dana@example.com", 19, 2,
        {
            line("Privacy", "Activity", "Who can see your activity feed", "(Everyone)", "(Only You)"),
            line("Privacy", "Profile", "What others see when you've viewed their profile", "(Name and Headline)",
                "(Totally Anonymous)"),
            // The restrictive side of this switch is on.
            line("Privacy", "Security", "Browse LinkedIn on a secure connection (https)", "(No)", "(Yes)"),
            line("Communications", "Types of messages", "Messages", "(Introductions and InMail)",
                "(Introductions Only)"),
            line("Communications", "Opportunities", "Requests to reconnect", "(Yes)", "(No)"),
            line("Communications", "Invitations", "Who can send you invitations", "(Everyone)", "(Imported Only)"),
        },
        "EWhoCanSeePhoto", { "EWhatOthersSee", "FSecureBrowsing", "EMessageTypes", "EWhoCanSendInvitations" } },
    { "Twitter", "Twitter", "30012345", "Erin Example", "erin@example.com", 5, 1,
        {
            line("Privacy", "Tweet privacy", "Protect my Tweets", "(No)", "(Yes)"),
            line("Privacy", "Discoverability", "Let others find me by my email address", "(Yes)", "(No)"),
            line(
                "Privacy", "Personalization", "Tailor ads based on information shared by ad partners", "(Yes)", "(No)"),
        },
        "FAddLocation", { "FProtectTweets", "FTailorTwitter" } },
};

std::vector<Reports::LabelEntry> entriesOf(const QString& network)
{
    std::vector<Reports::LabelEntry> entries;
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        if (QString::fromUtf16(entry.network) == network)
            entries.push_back(entry);
    }
    return entries;
}

class NetworkReportTest : public ReportFixture, public ::testing::WithParamInterface<NetworkCase> {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        m_network = QString::fromUtf8(GetParam().network);
        site().Reset();
        m_settings.m_orgName = m_network;
        m_settings.m_id = QString::fromUtf8(GetParam().id);
        m_settings.m_userName = QString::fromUtf8(GetParam().userName);
        m_settings.m_email = QString::fromUtf8(GetParam().email);
    }

    Settings::CBasicSiteSettings& site()
    {
        Settings::CBasicSiteSettings* settings = m_settings.SiteSettingsOf(QString::fromUtf8(GetParam().network));
        EXPECT_NE(settings, nullptr);
        return settings ? *settings : m_settings.m_facebook;
    }

    Settings::IProperty& property(const char* name)
    {
        Settings::IProperty* found = site().Find(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        static CBoolProp none { 0, 0 };
        return found ? *found : none;
    }

    std::vector<ReportLine> write(int review)
    {
        if (!m_report.WriteScanReport(review))
            return {};
        return ReportLines(m_report.GetReportText());
    }

    QString m_network;
};

TEST_P(NetworkReportTest, EveryPropertyStandsUnderItsPageAndGroupWithItsKindsTexts)
{
    // The catalogue names each of the account's properties once, so each can have its line.
    const std::vector<Reports::LabelEntry> entries = entriesOf(m_network);
    QSet<QString> catalogued;
    for (const Reports::LabelEntry& entry : entries)
        catalogued.insert(QString::fromLatin1(entry.property));
    QSet<QString> properties;
    for (const auto& [name, property] : site().Properties())
        properties.insert(name);
    EXPECT_EQ(properties.size(), GetParam().properties);
    EXPECT_EQ(catalogued, properties);
    EXPECT_EQ(qsizetype(entries.size()), GetParam().properties);

    qsizetype written = 0;
    for (const int review : { 1, 0 }) {
        SCOPED_TRACE(review ? "review" : "update");
        site().Reset();
        EXPECT_FALSE(m_report.WriteScanReport(review)) << "a run that found nothing writes no report";
        EXPECT_EQ(ReportFiles().size(), written);

        std::vector<ReportLine> expected;
        for (const Reports::LabelEntry& entry : entries) {
            const Values values = fill(property(entry.property), review);
            ASSERT_FALSE(values.narrow.isEmpty()) << entry.property;
            ASSERT_NE(values.narrow, values.wide) << entry.property;
            // A review shows the site's value, then the stored one; an update the site's old
            // value, then the policy it now has.
            expected.push_back({ QString::fromUtf16(entry.page), QString::fromUtf16(entry.group),
                QString::fromUtf16(entry.label), paren(values.wide), paren(values.narrow) });
        }
        EXPECT_EQ(write(review), expected);

        const QString text = m_report.GetReportText();
        EXPECT_TRUE(text.contains(QStringLiteral("%1 %2 setting for %3 (%4)")
                                      .arg(review ? QStringLiteral("Reviewing") : QStringLiteral("Updating"), m_network,
                                          m_settings.m_userName, m_settings.m_email)));
        // One heading per page.
        EXPECT_EQ(text.count(QStringLiteral("id=\"tab\"")), GetParam().pages);
        EXPECT_FALSE(text.contains(QStringLiteral(">Applications</h3>")));
        ASSERT_EQ(ReportFiles().size(), ++written);
        EXPECT_EQ(Utf16Text(FileBytes(QFileInfo(m_report.LastReportPath()).fileName())), text);
    }

    // The update's lines of each kind as a person reads them.
    const std::vector<ReportLine> lines = ReportLines(m_report.GetReportText());
    for (const ReportLine& sample : GetParam().sampleLines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), sample), lines.end()) << sample.label.toStdString();
}

TEST_P(NetworkReportTest, AnUnattendedUpdateReportsOnlyWhatItNarrowed)
{
    // The site was wider than the policy here...
    const Values narrowed = fill(property(GetParam().narrowed), false);
    // ...and narrower here: an unattended job leaves these as they are, a person's update
    // widens them.
    QSet<QString> widened;
    for (const char* name : GetParam().widened) {
        fill(property(name), false, true);
        widened.insert(QLatin1String(name));
    }

    m_unattended = true;
    std::vector<ReportLine> lines = write(0);
    ASSERT_EQ(lines.size(), 1u);
    const Settings::IProperty& narrowedProperty = property(GetParam().narrowed);
    EXPECT_EQ(lines[0].label, narrowedProperty.m_label);
    EXPECT_EQ(lines[0].siteText, paren(narrowed.wide));
    EXPECT_EQ(lines[0].policyText, paren(narrowed.narrow));

    // A person's update has a line for every change, in the catalogue's order; the widened
    // ones go from the narrow value to the wide one.
    m_unattended = false;
    std::vector<ReportLine> expected;
    for (const Reports::LabelEntry& entry : entriesOf(m_network)) {
        const QString name = QString::fromLatin1(entry.property);
        if (name != QLatin1String(GetParam().narrowed) && !widened.contains(name))
            continue;
        Settings::IProperty& changed = property(entry.property);
        expected.push_back({ QString::fromUtf16(entry.page), QString::fromUtf16(entry.group),
            QString::fromUtf16(entry.label), paren(changed.SiteText()), paren(changed.PolicyText()) });
        const bool wasWider = name == QLatin1String(GetParam().narrowed);
        EXPECT_EQ(changed.IsViolation(), wasWider) << entry.property;
    }
    EXPECT_EQ(expected.size(), GetParam().widened.size() + 1);
    EXPECT_EQ(write(0), expected);
}

TEST_P(NetworkReportTest, EachNetworksReportHoldsOnlyItsOwnLines)
{
    const char* own = GetParam().narrowed;
    fill(property(own), true);
    auto& follow = m_settings.m_facebook.m_EWhoCanFollowMe;
    follow.m_stored = Settings::FacebookFriends;
    follow.m_site = follow.m_policy = Settings::FacebookPublic;
    Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
    app.m_name = QStringLiteral("Farm Game");
    app.m_ECanSee.m_stored = Settings::FacebookOnlyMe;
    app.m_ECanSee.m_site = app.m_ECanSee.m_policy = Settings::FacebookPublic;

    std::vector<ReportLine> lines = write(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, property(own).m_label);
    EXPECT_FALSE(lines[0].label.isEmpty());

    m_settings.m_orgName = QStringLiteral("Facebook");
    lines = write(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, QStringLiteral("Who can follow you"));
    EXPECT_EQ(lines[1].group, QStringLiteral("Farm Game"));
}

INSTANTIATE_TEST_SUITE_P(Networks, NetworkReportTest, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.testName); });

} // namespace

} // namespace ReportTest
