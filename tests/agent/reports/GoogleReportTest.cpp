// The Google+ settings in the reports: every one of the account's properties, filled as a
// review or an update leaves it, stands in the report under the page and group the settings
// editor shows it in, with its label and the texts of its kind; an unattended update leaves
// out what it did not narrow; and a Google+ report holds nothing of Facebook's.

#include "ReportFixture.h"
#include "ReportOutline.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/reports/LabelCatalogue.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace ReportTest {

namespace {

using Settings::CBoolProp;
using Settings::CGoogleHangoutProp;
using Settings::CGooglePermissionProp;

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
    if (auto* audience = dynamic_cast<CGooglePermissionProp*>(&property))
        return set(*audience, Settings::GoogleOnlyYou, Settings::GoogleAnyone);
    if (auto* hangout = dynamic_cast<CGoogleHangoutProp*>(&property))
        return set(*hangout, Settings::HangoutSendRequest, Settings::HangoutWithYou);
    if (auto* box = dynamic_cast<CBoolProp*>(&property))
        return set(*box, box->m_restrictive, 1 - box->m_restrictive);
    return {};
}

std::vector<Reports::LabelEntry> googleEntries()
{
    std::vector<Reports::LabelEntry> entries;
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        if (QString::fromUtf16(entry.network) == u"Google+")
            entries.push_back(entry);
    }
    return entries;
}

class GoogleReportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        m_settings.m_google.Reset();
        m_settings.m_orgName = QStringLiteral("Google+");
        m_settings.m_id = QStringLiteral("112233445566778899");
        m_settings.m_userName = QStringLiteral("Carol Example");
        m_settings.m_email = QStringLiteral("carol@example.com");
    }

    Settings::IProperty& google(const char* name)
    {
        Settings::IProperty* property = m_settings.m_google.Find(QString::fromLatin1(name));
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

TEST_F(GoogleReportTest, EveryPropertyStandsUnderItsPageAndGroupWithItsKindsTexts)
{
    // The catalogue names each of the account's properties once, so each can have its line.
    const std::vector<Reports::LabelEntry> entries = googleEntries();
    QSet<QString> catalogued;
    for (const Reports::LabelEntry& entry : entries)
        catalogued.insert(QString::fromLatin1(entry.property));
    QSet<QString> properties;
    for (const auto& [name, property] : m_settings.m_google.Properties())
        properties.insert(name);
    EXPECT_EQ(properties.size(), 69);
    EXPECT_EQ(catalogued, properties);

    qsizetype written = 0;
    for (const int review : { 1, 0 }) {
        SCOPED_TRACE(review ? "review" : "update");
        m_settings.m_google.Reset();
        EXPECT_FALSE(m_report.WriteScanReport(review)) << "a run that found nothing writes no report";
        EXPECT_EQ(ReportFiles().size(), written);

        std::vector<ReportLine> expected;
        for (const Reports::LabelEntry& entry : entries) {
            const Values values = fill(google(entry.property), review);
            ASSERT_FALSE(values.narrow.isEmpty()) << entry.property;
            // A review shows the site's value, then the stored one; an update the site's old
            // value, then the policy it now has.
            expected.push_back({ QString::fromUtf16(entry.page), QString::fromUtf16(entry.group),
                QString::fromUtf16(entry.label), paren(values.wide), paren(values.narrow) });
        }
        EXPECT_EQ(write(review), expected);

        const QString text = m_report.GetReportText();
        EXPECT_TRUE(text.contains(QStringLiteral("%1 Google+ setting for Carol Example (carol@example.com)")
                                      .arg(review ? QStringLiteral("Reviewing") : QStringLiteral("Updating"))));
        // One heading per page.
        EXPECT_EQ(text.count(QStringLiteral("id=\"tab\"")), 6);
        EXPECT_FALSE(text.contains(QStringLiteral(">Applications</h3>")));
        ASSERT_EQ(ReportFiles().size(), ++written);
        EXPECT_EQ(Utf16Text(FileBytes(QFileInfo(m_report.LastReportPath()).fileName())), text);
    }

    // The lines of the three kinds as a person reads them.
    const std::vector<ReportLine> lines = ReportLines(m_report.GetReportText());
    for (const ReportLine& line : {
             ReportLine { QStringLiteral("Privacy"), QStringLiteral("Who can interact with you and your posts"),
                 QStringLiteral("Who can send you notifications"), QStringLiteral("(Anyone)"),
                 QStringLiteral("(Only You)") },
             ReportLine { QStringLiteral("Privacy"), QStringLiteral("Who can Hangout with you"),
                 QStringLiteral("People from your circles"), QStringLiteral("(Hangout With You)"),
                 QStringLiteral("(Send Request)") },
             ReportLine { QStringLiteral("Notifications (2)"), QStringLiteral("Communities"),
                 QStringLiteral("Shares with a community I belong to (phone)"), QStringLiteral("(Yes)"),
                 QStringLiteral("(No)") },
             ReportLine { QStringLiteral("Photos"), QStringLiteral("Photos and videos"),
                 QStringLiteral("Automatically approve name tags of people in my circles"), QStringLiteral("(Yes)"),
                 QStringLiteral("(No)") },
         })
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line.label.toStdString();
}

TEST_F(GoogleReportTest, AnUnattendedUpdateReportsOnlyWhatItNarrowed)
{
    // The site was wider than the policy here...
    fill(google("EWhoCanCommentYourPosts"), false);
    // ...and narrower here: an unattended job leaves these as they are, a person's update
    // widens them.
    fill(google("EHangoutEveryoneElse"), false, true);
    fill(google("FEmailMentionsYouInPost"), false, true);
    fill(google("EWhoCanSendMessageFromProfile"), false, true);

    m_unattended = true;
    std::vector<ReportLine> lines = write(0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, QStringLiteral("Who can comment on your public posts"));

    m_unattended = false;
    lines = write(0);
    QStringList labels;
    for (const ReportLine& line : lines)
        labels << line.label;
    EXPECT_EQ(labels,
        (QStringList { QStringLiteral("Who can comment on your public posts"), QStringLiteral("Everyone else"),
            QStringLiteral("Mentions me in a post (email)"),
            QStringLiteral("Who can send you a message from your profile") }));
    EXPECT_EQ(lines[1].siteText, QStringLiteral("(Send Request)"));
    EXPECT_EQ(lines[1].policyText, QStringLiteral("(Hangout With You)"));
}

TEST_F(GoogleReportTest, EachNetworksReportHoldsOnlyItsOwnLines)
{
    fill(google("FShareEndorsements"), true);
    auto& follow = m_settings.m_facebook.m_EWhoCanFollowMe;
    follow.m_stored = Settings::FacebookFriends;
    follow.m_site = follow.m_policy = Settings::FacebookPublic;
    Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
    app.m_name = QStringLiteral("Farm Game");
    app.m_ECanSee.m_stored = Settings::FacebookOnlyMe;
    app.m_ECanSee.m_site = app.m_ECanSee.m_policy = Settings::FacebookPublic;

    std::vector<ReportLine> lines = write(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, QStringLiteral("Show my name and photo in shared endorsements on ads"));

    m_settings.m_orgName = QStringLiteral("Facebook");
    lines = write(1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].label, QStringLiteral("Who can follow you"));
    EXPECT_EQ(lines[1].group, QStringLiteral("Farm Game"));
}

} // namespace

} // namespace ReportTest
