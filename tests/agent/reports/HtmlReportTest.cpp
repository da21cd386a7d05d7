/*
 * Tests of the HTML report writer. Each test sets a Facebook permission property's stored, site
 * and policy values the way a review or an update leaves them, then calls WriteScanReport with 1
 * for a review or 0 for an update. It then checks the returned flag, GetReportText, the files in
 * the fixture's reports folder and the fixture's m_added count. The fixture also provides
 * m_settings, whose m_orgName picks the network that is reported, and m_unattended, which marks a
 * job the user did not start. Values must be set before each WriteScanReport call, because every
 * call builds its text again from the current settings.
 */
#include "ReportFixture.h"

#include "agent/accounts/User.h"
#include "agent/policy/FacebookPermissionProp.h"

using Settings::CPermissionProp;
using Settings::EFacebookPermission;

namespace ReportTest {

namespace {

// Report lines show every value in parentheses, so expected texts are built the same way. For
// example, FacebookPublic gives its permission text wrapped as "(...)".
QString paren(EFacebookPermission value)
{
    return u'(' + Settings::FacebookPermissionText(value) + u')';
}

// After a review: the site's value was read into the policy value as well.
void reviewed(CPermissionProp& property, EFacebookPermission stored, EFacebookPermission site)
{
    // A review reads the site into the policy value. A line appears only when the site is wider
    // than the stored value: site Public over stored Friends is a violation, while site OnlyMe
    // over stored Friends is not.
    property.m_stored = stored;
    property.m_site = site;
    property.m_policy = site;
}

// During an update: the policy (stored) value is written over what the site showed.
void updated(CPermissionProp& property, EFacebookPermission stored, EFacebookPermission site)
{
    // An update writes the stored value into the policy, so policy and stored match. The site
    // value stays as it was before the write, which gives the line its "from" text.
    property.m_stored = stored;
    property.m_policy = stored;
    property.m_site = site;
}

// Adds nothing to ReportFixture; every test works on the fixture's settings, report and folder.
class HtmlReportTest : public ReportFixture { };

// Of four properties, two are wider on the site than stored. One matches and one is narrower, so
// exactly two lines are expected.
TEST_F(HtmlReportTest, ReviewWithViolationsWritesOneUtf16FileWithTheirLines)
{
    auto& facebook = m_settings.m_facebook;
    reviewed(facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    reviewed(facebook.m_EWhoCanSeeFriendList, Settings::FacebookOnlyMe, Settings::FacebookFriends);
    // Matching and stricter-than-policy properties are no violations.
    reviewed(facebook.m_EWhoCanPostOnTimeline, Settings::FacebookFriends, Settings::FacebookFriends);
    reviewed(facebook.m_EWhoCanSendYouMessages, Settings::FacebookFriends, Settings::FacebookOnlyMe);

    // The call returns true only when the report has at least one line and its file was written.
    ASSERT_TRUE(m_report.WriteScanReport(1));
    EXPECT_EQ(m_report.ReportMode(), 1);
    EXPECT_EQ(m_added, 1);
    // The file name comes from the fixture's fixed clock, in year-month-day-hour-minute-second
    // form.
    ASSERT_EQ(ReportFiles(), QStringList { QStringLiteral("2024-06-12-14-03-09.htm") });
    EXPECT_EQ(m_report.LastReportPath(), QDir(m_reports.path()).filePath(QStringLiteral("2024-06-12-14-03-09.htm")));

    // The file must decode back to the same text the report keeps in memory.
    const QByteArray bytes = FileBytes(ReportFiles().front());
    const QString text = Utf16Text(bytes);
    EXPECT_EQ(text, m_report.GetReportText());

    EXPECT_TRUE(text.contains(QStringLiteral("Reviewing Facebook setting for Bob Example (bob@example.com)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Detected Lumiveil policy violations:")));
    EXPECT_TRUE(text.contains(QStringLiteral("12 Jun, 2024, 14:03:09")));
    // Label, the site's value, the fragment's words with the product name, the stored value.
    const qsizetype label = Find(text, QStringLiteral("Who can follow you"));
    const qsizetype site = Find(text, paren(Settings::FacebookPublic));
    const qsizetype words = Find(text, QStringLiteral("violates Lumiveil policy"));
    // The search starts after the fragment because "(Friends)" also appears as the friend list
    // line's site value. A search from the start could land on that line instead.
    const qsizetype stored = text.indexOf(paren(Settings::FacebookFriends), words);
    ASSERT_GE(label, 0);
    EXPECT_LT(label, site);
    EXPECT_LT(site, words);
    EXPECT_LT(words, stored);
    EXPECT_TRUE(text.contains(QStringLiteral("Who can see your friend list")));
    EXPECT_FALSE(text.contains(QStringLiteral("Who can post on your timeline")));
    EXPECT_FALSE(text.contains(QStringLiteral("Who can send you messages")));
    EXPECT_FALSE(text.contains(QStringLiteral("%PRODUCTNAME%")));
    EXPECT_FALSE(text.contains(QStringLiteral("%DETAILS%")));
    // One property-read element per violating line: follow and friend list.
    EXPECT_EQ(text.count(QStringLiteral("id=\"property-read\"")), 2);
}

// Properties are set in reverse order, so the report's order must come from its catalogue, not
// from the order the values were set.
TEST_F(HtmlReportTest, LinesFollowCatalogueOrderWithOneHeadingPerPageAndGroup)
{
    auto& facebook = m_settings.m_facebook;
    // Set up in the reverse of the catalogue's order.
    reviewed(
        facebook.m_EWhoCanSeeTagSuggestions, Settings::FacebookOnlyMe, Settings::FacebookPublic); // Tagging/Tagging
    reviewed(facebook.m_EWhoCanSeeTaggedPosts, Settings::FacebookOnlyMe, Settings::FacebookPublic); // Tagging/Timeline
    reviewed(facebook.m_EWhoCanSendYouMessages, Settings::FacebookOnlyMe, Settings::FacebookPublic); // Privacy/contact
    reviewed(facebook.m_EWhoCanFollowMe, Settings::FacebookOnlyMe, Settings::FacebookPublic); // Privacy/Followers
    reviewed(
        facebook.m_EWhoCanSeeYourFollowers, Settings::FacebookOnlyMe, Settings::FacebookPublic); // Privacy/Followers

    ASSERT_TRUE(m_report.WriteScanReport(1));
    const QString text = m_report.GetReportText();
    const QStringList inOrder = {
        QStringLiteral(">Privacy</h3>"),
        QStringLiteral(">Followers</h4>"),
        QStringLiteral("Who can follow you"),
        QStringLiteral("Who can see your followers on your timeline"),
        QStringLiteral(">Who can contact me?</h4>"),
        QStringLiteral("Who can send you messages"),
        QStringLiteral(">Tagging</h3>"),
        QStringLiteral(">Timeline</h4>"),
        QStringLiteral("Who can see posts you&#39;ve been tagged in on your timeline"),
        QStringLiteral(">Tagging</h4>"),
        QStringLiteral("Who sees tag suggestions"),
    };
    // Each piece is searched for after the previous match. A missing piece gives -1 and fails the
    // check; a piece out of order is found too late or not at all.
    qsizetype previous = -1;
    for (const QString& piece : inOrder) {
        SCOPED_TRACE(piece.toStdString());
        const qsizetype position = text.indexOf(piece, previous + 1);
        EXPECT_GT(position, previous);
        previous = position;
    }
    // Two properties share Privacy/Followers, but that group heading is written only once.
    EXPECT_EQ(text.count(QStringLiteral(">Followers</h4>")), 1);
    EXPECT_EQ(text.count(QStringLiteral("id=\"tab\"")), 2);
    // Groups without a line and pages without a group are left out.
    EXPECT_FALSE(text.contains(QStringLiteral(">Who can look me up?</h4>")));
    EXPECT_FALSE(text.contains(QStringLiteral(">Personal Info</h3>")));
    // Each page ends with a line break.
    EXPECT_EQ(text.count(QStringLiteral("<br/>")), 2);
}

// When nothing is a violation, no text is kept, no file is written and m_added stays at zero.
TEST_F(HtmlReportTest, ReviewWithEverythingMatchingWritesNothing)
{
    auto& facebook = m_settings.m_facebook;
    reviewed(facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookFriends);
    reviewed(facebook.m_EAbout, Settings::FacebookOnlyMe, Settings::FacebookOnlyMe);
    EXPECT_FALSE(m_report.WriteScanReport(1));
    EXPECT_TRUE(m_report.GetReportText().isEmpty());
    EXPECT_TRUE(ReportFiles().isEmpty());
    EXPECT_EQ(m_added, 0);
}

TEST_F(HtmlReportTest, ViolationsOfAnotherNetworkAreNotReported)
{
    // The violation is real, but the account's network is not Facebook, so Facebook properties are
    // not reported.
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    m_settings.m_orgName = QStringLiteral("Twitter");
    EXPECT_FALSE(m_report.WriteScanReport(1));
    EXPECT_TRUE(ReportFiles().isEmpty());
}

// In an update, the fragment stands between the site's old value and the policy that was written.
// A property whose site already equalled the policy has no line.
TEST_F(HtmlReportTest, UpdateReportsWhatChangedFromSiteToPolicy)
{
    auto& facebook = m_settings.m_facebook;
    updated(facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    updated(facebook.m_EAbout, Settings::FacebookOnlyMe, Settings::FacebookOnlyMe); // unchanged
    ASSERT_TRUE(m_report.WriteScanReport(0));
    EXPECT_EQ(m_report.ReportMode(), 0);
    const QString text = m_report.GetReportText();
    EXPECT_TRUE(text.contains(QStringLiteral("Updating Facebook setting for Bob Example (bob@example.com)")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fixed Lumiveil policy:")));
    const qsizetype site = Find(text, paren(Settings::FacebookPublic));
    const qsizetype words = Find(text, QStringLiteral("updated to Lumiveil policy"));
    const qsizetype policy = text.indexOf(paren(Settings::FacebookFriends), words);
    ASSERT_GE(site, 0);
    EXPECT_LT(site, words);
    EXPECT_LT(words, policy);
    // Update lines use property-write where review lines use property-read.
    EXPECT_EQ(text.count(QStringLiteral("id=\"property-write\"")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("About you")));
    EXPECT_EQ(ReportFiles().size(), 1);
}

TEST_F(HtmlReportTest, UnattendedUpdateLeavesOutWhatWasStricterThanPolicy)
{
    // The site showed Only Me where the policy allows Friends: the update widened nothing
    // worth reporting, and an unattended job only narrows settings.
    updated(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookOnlyMe);
    m_unattended = true;
    EXPECT_FALSE(m_report.WriteScanReport(0));
    EXPECT_TRUE(m_report.GetReportText().isEmpty());
    EXPECT_TRUE(ReportFiles().isEmpty());

    // A violation in the same unattended update is reported.
    updated(m_settings.m_facebook.m_EWhoCanSeeFriendList, Settings::FacebookFriends, Settings::FacebookPublic);
    // The second run still leaves out the widening from the first property and reports only the
    // narrowing.
    ASSERT_TRUE(m_report.WriteScanReport(0));
    EXPECT_TRUE(m_report.GetReportText().contains(QStringLiteral("Who can see your friend list")));
    EXPECT_FALSE(m_report.GetReportText().contains(QStringLiteral("Who can follow you")));

    // The same change in a job the user started is reported.
    m_unattended = false;
    // Only the unattended flag changes, and the widening now gets its line.
    ASSERT_TRUE(m_report.WriteScanReport(0));
    EXPECT_TRUE(m_report.GetReportText().contains(QStringLiteral("Who can follow you")));
}

TEST_F(HtmlReportTest, UpdateLineNeedsTwoDifferentNonEmptyTexts)
{
    // Custom has no text: the change cannot be described, so no line.
    updated(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookCustom);
    // With no line to write, the update returns false.
    EXPECT_FALSE(m_report.WriteScanReport(0));
}

TEST_F(HtmlReportTest, FacebookAppsFollowAsTheirOwnSection)
{
    // App entries have no page of their own in the catalogue. They get an Applications page
    // heading after the settings pages, with each app's name as its group heading.
    Settings::CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
    app.m_name = QStringLiteral("Farm Game");
    reviewed(app.m_ECanSee, Settings::FacebookOnlyMe, Settings::FacebookPublic);
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    ASSERT_TRUE(m_report.WriteScanReport(1));
    const QString text = m_report.GetReportText();
    const qsizetype privacy = Find(text, QStringLiteral(">Privacy</h3>"));
    const qsizetype apps = Find(text, QStringLiteral(">Applications</h3>"));
    const qsizetype name = Find(text, QStringLiteral(">Farm Game</h4>"));
    // The search starts at the app heading because a label starting with "Who can see" may also
    // stand on the Privacy page.
    const qsizetype line = text.indexOf(QStringLiteral("Who can see"), name);
    EXPECT_GE(privacy, 0);
    EXPECT_GT(apps, privacy);
    EXPECT_GT(name, apps);
    EXPECT_GT(line, name);
}

TEST_F(HtmlReportTest, MarkupFromASiteIsEscaped)
{
    // Texts that reach a report from a site: labels read from pages, app names, the user
    // name and address of the account.
    auto& facebook = m_settings.m_facebook;
    reviewed(facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    // Label and group are overridden here to show that texts stored on the property reach the
    // report escaped.
    facebook.m_EWhoCanFollowMe.m_label = QStringLiteral("<script>alert('label')</script>");
    facebook.m_EWhoCanFollowMe.m_group = QStringLiteral("<b onmouseover=\"x()\">group</b>");
    Settings::CAppEntry& app = facebook.m_apps.emplace_back();
    app.m_name = QStringLiteral("<img src=x onerror=alert(1)>");
    reviewed(app.m_ECanSee, Settings::FacebookOnlyMe, Settings::FacebookPublic);
    m_settings.m_userName = QStringLiteral("Eve <iframe src=\"//evil\"></iframe> %DETAILS%");
    m_settings.m_email = QStringLiteral("e&ve@example.com");

    ASSERT_TRUE(m_report.WriteScanReport(1));
    const QString text = m_report.GetReportText();
    EXPECT_FALSE(text.contains(QStringLiteral("<script")));
    EXPECT_FALSE(text.contains(QStringLiteral("<img")));
    EXPECT_FALSE(text.contains(QStringLiteral("<iframe")));
    EXPECT_FALSE(text.contains(QStringLiteral("<b ")));
    // Single quotes become numeric references, as "you&#39;ve" does in the ordering test.
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;script&gt;alert(&#39;label&#39;)&lt;/script&gt;")));
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt;")));
    EXPECT_TRUE(text.contains(QStringLiteral("e&amp;ve@example.com")));
    // A placeholder inside a value is not filled again.
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;/iframe&gt; %DETAILS% (e&amp;ve@example.com)")));

    // Read back, the header shows the name as it was.
    QString header;
    QString time;
    // ReadReportHeader reads the header line and the time back from the saved file, returning the
    // header unescaped to its original characters.
    ASSERT_TRUE(CHtmlReport::ReadReportHeader(m_report.LastReportPath(), &header, &time));
    EXPECT_EQ(header,
        QStringLiteral(
            "Reviewing Facebook setting for Eve <iframe src=\"//evil\"></iframe> %DETAILS% (e&ve@example.com)"));
}

TEST_F(HtmlReportTest, TwoReportsInOneSecondKeepBothFiles)
{
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    ASSERT_TRUE(m_report.WriteScanReport(1));
    // Both calls fall within the same fixed second. The second file takes a "_2" suffix instead of
    // replacing the first, and m_added counts each file written.
    ASSERT_TRUE(m_report.WriteScanReport(1));
    EXPECT_EQ(ReportFiles(),
        (QStringList { QStringLiteral("2024-06-12-14-03-09.htm"), QStringLiteral("2024-06-12-14-03-09_2.htm") }));
    EXPECT_EQ(m_added, 2);
}

TEST_F(HtmlReportTest, UnwritableFolderKeepsTheTextForTheMail)
{
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    // The folder and its parent do not exist. The write fails, but the text stays available to the
    // caller and m_added is not increased.
    m_report.SetReportsFolder([this] { return QDir(m_reports.path()).filePath(QStringLiteral("missing/deeper")); });
    EXPECT_FALSE(m_report.WriteScanReport(1));
    EXPECT_TRUE(m_report.GetReportText().contains(QStringLiteral("Who can follow you")));
    EXPECT_EQ(m_added, 0);
}

TEST_F(HtmlReportTest, LoginFailedReportNamesTheStoredAccount)
{
    CUser user;
    user.m_orgName = QStringLiteral("LinkedIn");
    user.m_id = QStringLiteral("77");
    user.m_userName = QStringLiteral("Ann Example");
    user.m_email = QStringLiteral("ann@example.org");
    user.m_password = QStringLiteral("secret");
    // The login-failed report looks up the saved account by network and id, so the account must be
    // saved first.
    ASSERT_TRUE(user.Save());

    ASSERT_TRUE(m_report.WriteLoginFailedReport(QStringLiteral("LinkedIn"), QStringLiteral("77")));
    // The subject is set separately from writing the report; it comes from a string table with the
    // product name filled in.
    m_report.SetSubject(CHtmlReport::kSubjectLoginFailed);
    EXPECT_EQ(m_report.GetSubject(), QStringLiteral("Lumiveil: Login Failed"));
    const QString text = m_report.GetReportText();
    // The stored password must never appear in the report text.
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    ASSERT_EQ(ReportFiles().size(), 1);
    EXPECT_EQ(Utf16Text(FileBytes(ReportFiles().front())), text);
    EXPECT_TRUE(text.contains(QStringLiteral("log in again with the new password")));

    QString header;
    QString time;
    ASSERT_TRUE(CHtmlReport::ReadReportHeader(m_report.LastReportPath(), &header, &time));
    EXPECT_EQ(header, QStringLiteral("Failed to log into LinkedIn as Ann Example (ann@example.org)"));
    EXPECT_EQ(time, QStringLiteral("12 Jun, 2024, 14:03:09"));
    EXPECT_EQ(m_added, 1);
}

TEST_F(HtmlReportTest, LoginFailedReportOfAnUnknownAccountWritesNothing)
{
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    ASSERT_TRUE(m_report.WriteScanReport(1));
    EXPECT_FALSE(m_report.WriteLoginFailedReport(QStringLiteral("LinkedIn"), QStringLiteral("404")));
    // A failed login report clears the earlier scan text, but the earlier file stays in the
    // folder.
    EXPECT_TRUE(m_report.GetReportText().isEmpty());
    EXPECT_EQ(ReportFiles().size(), 1);
}

TEST_F(HtmlReportTest, SubjectsComeFromTheStringTableWithTheProductName)
{
    m_report.SetSubject(CHtmlReport::kSubjectViolations);
    EXPECT_EQ(m_report.GetSubject(), QStringLiteral("Lumiveil Policy Violation Report"));
}

TEST_F(HtmlReportTest, FileIsUtf16WithByteOrderMark)
{
    // The name mixes accented Latin, Han characters and a character outside the Basic Multilingual
    // Plane, which needs a surrogate pair in UTF-16.
    m_settings.m_userName = QStringLiteral("Zoë 张伟 😀");
    reviewed(m_settings.m_facebook.m_EWhoCanFollowMe, Settings::FacebookFriends, Settings::FacebookPublic);
    ASSERT_TRUE(m_report.WriteScanReport(1));
    const QByteArray bytes = FileBytes(ReportFiles().front());
    ASSERT_GE(bytes.size(), 4);
    // FF FE is the UTF-16 little-endian byte order mark.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // '<' of "<!DOCTYPE" as a little-endian code unit.
    EXPECT_EQ(bytes.mid(2, 2), QByteArray("<\0", 2));
    EXPECT_TRUE(Utf16Text(bytes).contains(QStringLiteral("Zoë 张伟 😀 (bob@example.com)")));
}

} // namespace

} // namespace ReportTest
