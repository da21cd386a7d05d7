// lumiveilctl against a sandbox account that has everything a Facebook review reads: a full
// profile (single entries and lists), applications, friends and every settings section, all
// wider than its policy. The review's report names every property the review reads, under
// its page and group, and every application by name; the CSV log names the applications'
// properties; an update followed by a review finds nothing left to report.

#include "../agent/reports/ReportOutline.h"
#include "../sandbox/SandboxProcess.h"
#include "CtlRunner.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/Settings.h"
#include "agent/reports/LabelCatalogue.h"
#include "agent/reports/ReportFiles.h"

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/ServiceEndpoint.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace {

using CtlRun::Ctl;
using CtlRun::Result;
using ReportTest::ReportLine;
using Settings::EFacebookPermission;

// The id that every command after "add" uses for the account, and the key under which account()
// reads back the sandbox's stored state. The review and update steps succeed only if "add" stored
// the account under this same id.
const QString kId = QStringLiteral("100001");

// Everything public or switched on: each entry is wider than the policy below.
QJsonObject WideOpenAccount()
{
    // shown builds a single profile entry with a public audience. listed builds a one-element list
    // whose only entry is public. Most of the profile below is made of these two helpers.
    const auto shown = [](const char* text) { return QJsonObject { { "text", text }, { "audience", "public" } }; };
    const auto listed = [](const char* name) {
        return QJsonArray { QJsonObject { { "name", name }, { "audience", "public" } } };
    };
    // Starts from the sandbox's base account and replaces four whole sections. Any key not
    // replaced here keeps the base account's value.
    QJsonObject account = SandboxTest::aliceAccount();
    // Each value is written in the site's own vocabulary, either a string or a boolean, so the
    // seeded account reads as the site would show it before any update.
    account["settings"] = QJsonObject {
        { "composer", "public" },
        { "follow", "public" },
        { "findemail", "everyone" },
        { "findphone", "everyone" },
        { "canfriend", "everyone" },
        { "messagefilter", "basic" },
        { "publicSearch", true },
        { "posting", "friends" },
        { "others", "everyone" },
        { "tagging", "everyone" },
        { "expansion", "friends" },
        { "old_versions", "public" },
        { "autoplay", true },
        { "tagReview", false },
        { "tagApproval", false },
        { "tagSuggestions", "friends" },
        { "adsPlatform", "friends" },
        { "adsSocial", "friends" },
    };
    // Birthday and gender do not use shown(). Birthday carries separate audiences for the date and
    // the year, and gender carries a boolean flag instead of an audience.
    account["profile"] = QJsonObject {
        { "about_me", shown("Keeps bees.") },
        { "quotes", shown("Less is more.") },
        { "birthday",
            QJsonObject { { "date", "1990-05-17" }, { "dateAudience", "public" }, { "yearAudience", "public" } } },
        { "gender", QJsonObject { { "value", "female" }, { "shown", true } } },
        { "interested_in", shown("Men") },
        { "languages", shown("English") },
        { "religion", shown("None") },
        { "politics", shown("Moderate") },
        { "email", shown("alice@example.com") },
        { "cell_phone", shown("+1 555 0100") },
        { "other_phone", shown("+1 555 0199") },
        { "screenname", shown("alice_im") },
        { "address", shown("1 Main Street") },
        { "website", shown("https://alice.example") },
        { "current_city", shown("Springfield") },
        { "hometown", shown("Shelbyville") },
        { "relationship", shown("Single") },
        { "skills", shown("Beekeeping") },
    };
    // List sections are seeded as plain arrays. After the update the test reads the employers back
    // from an "entries" array instead, so the sandbox's stored shape is not the seed's shape.
    account["profileLists"] = QJsonObject {
        // Employers with different audiences: the widest is what the review reads.
        { "work",
            QJsonArray { QJsonObject { { "name", "Acme" }, { "audience", "friends" } },
                QJsonObject { { "name", "Globex" }, { "audience", "public" } } } },
        { "college", listed("State University") },
        { "school", listed("Central High") },
        { "family",
            QJsonArray {
                QJsonObject { { "name", "Carol Sample" }, { "relation", "Sister" }, { "audience", "public" } } } },
        { "places", listed("Capital City") },
    };
    // The two apps differ in what the report must show. The first is public with nonRequired true,
    // so it gets an Interactions line of (Yes). The second is friends_of_friends with nonRequired
    // false, so it gets no Interactions line.
    account["apps"] = QJsonObject {
        { "rows",
            QJsonArray {
                QJsonObject {
                    { "id", "2000001" }, { "name", "Farm Story" }, { "audience", "public" }, { "nonRequired", true } },
                QJsonObject { { "id", "2000002" }, { "name", "Words & Friends" }, { "audience", "friends_of_friends" },
                    { "nonRequired", false } },
            } },
        { "instantPersonalization", true },
    };
    // The friends section has a close flag on each friend and three public privacy audiences.
    // After the update only followers is checked, and it must be friends.
    account["friends"] = QJsonObject {
        { "list",
            QJsonArray {
                QJsonObject { { "id", "100002" }, { "name", "Bob Other" }, { "close", true } },
                QJsonObject { { "id", "100003" }, { "name", "Carol Sample" }, { "close", false } },
                QJsonObject { { "id", "100004" }, { "name", "Dan Example" }, { "close", false } },
            } },
        { "privacy", QJsonObject { { "friendList", "public" }, { "following", "public" }, { "followers", "public" } } },
    };
    return account;
}

// The policy: every setting narrower than the account above, and each a value the site
// offers, so that an update can reach it. A yes/no value is written as the number.
struct PolicyValue {
    // The element name written into the policy file, and the child element of General that the
    // import reads.
    const char* name;
    // An audience for three-way settings, or an int for a yes/no setting. PolicyText picks the
    // formatter by whichever alternative is held.
    std::variant<EFacebookPermission, int> value;
};

constexpr EFacebookPermission Friends = Settings::FacebookFriends;
constexpr EFacebookPermission OnlyMe = Settings::FacebookOnlyMe;

// WritePolicyFile emits these entries in this order as children of General, so this table is the
// entire imported policy.
const PolicyValue kPolicy[] = {
    { "EWhoCanSeeYourFuturePosts", Friends },
    { "FLimitAudience", 0 },
    { "EWhoCanFollowMe", Friends },
    { "EWhoCanSeeFriendList", Friends },
    { "EWhoCanSeeStuffYouFollow", Friends },
    { "EWhoCanSeeYourFollowers", Friends },
    { "EWhoCanLookYouUpByEmail", Friends },
    { "EWhoCanLookYouUpByPhone", Friends },
    { "FPublicSearch", 0 },
    { "EWhoCanSendYouMessages", Friends },
    { "EWhoCanSendYouFriendRequests", Settings::FacebookFriendsOfFriends },
    { "FSecureBrowsing", 1 },
    { "EWhoCanPostOnTimeline", OnlyMe },
    { "FReviewPostsFriendsTag", 1 },
    { "EWhoCanSeeTaggedPosts", Friends },
    { "EWhoCanSeeOthersPosts", Friends },
    { "EAddAudienceTaggedPosts", OnlyMe },
    { "EWhoCanSeeTagSuggestions", OnlyMe },
    { "FReviewOthersTagsBeforeAppear", 1 },
    { "FBio", 0 },
    { "FBirthday", 0 },
    { "FFamily", 0 },
    { "FInterestedIn", 0 },
    { "FReligious", 0 },
    { "FWebsite", 0 },
    { "FOnline", 0 },
    { "FStatus", 0 },
    { "FPhotos", 0 },
    { "FVideos", 0 },
    { "FLinks", 0 },
    { "FNotes", 0 },
    { "FHometown", 0 },
    { "FCity", 0 },
    { "FWork", 0 },
    { "FInterests", 0 },
    { "FActivity", 0 },
    { "FInstantPersonalization", 0 },
    { "EOldVersionsForMobile", Friends },
    { "EDefWhoCanSeeApps", Friends },
    { "FDefRemoveNonrequired", 0 },
    { "FRemoveAllNonrequired", 1 },
    { "EAbout", Friends },
    { "EBirthDate", Friends },
    { "EBirthYear", OnlyMe },
    { "EFamily", Friends },
    { "EQuotations", Friends },
    { "ELanguage", Friends },
    { "EReligion", OnlyMe },
    { "EPolitical", OnlyMe },
    { "ERelationship", Friends },
    { "EInterestedIn", Friends },
    { "FShowMySex", 0 },
    { "EEmployer", Friends },
    { "EUniversity", Friends },
    { "ESchool", Friends },
    { "ESkills", Friends },
    { "ECity", Friends },
    { "EHometown", Friends },
    { "EMoved", Friends },
    { "EEmails", OnlyMe },
    { "EPhones", OnlyMe },
    { "EIM", OnlyMe },
    { "EAddress", OnlyMe },
    { "EWebsite", Friends },
    { "EWhoCanSeeThirdPartyAds", OnlyMe },
    { "EPairSocialActionsWithAdsFor", OnlyMe },
    { "FAutoplayVideos", 0 },
    { "FClearSearches", 0 },
};

// Formats each value with the application's own formatters, FacebookPermissionText or
// CBoolProp::FormatValue. This way the file holds exactly the texts the import is expected to
// parse back.
QString PolicyText(const PolicyValue& entry)
{
    if (const auto* audience = std::get_if<EFacebookPermission>(&entry.value))
        return Settings::FacebookPermissionText(*audience);
    return Settings::CBoolProp::FormatValue(std::get<int>(entry.value));
}

// Builds the document as one string with one element per kPolicy entry. For example, { "EAbout",
// Friends } becomes an EAbout element holding FacebookPermissionText(FacebookFriends). No XML
// escaping is applied to names or texts.
bool WritePolicyFile(const QString& path)
{
    QString document = QStringLiteral("<?xml version=\"1.0\"?><Policy><General>");
    for (const PolicyValue& entry : kPolicy) {
        const QString name = QString::fromLatin1(entry.name);
        document += u'<' + name + u'>' + PolicyText(entry) + QStringLiteral("</") + name + u'>';
    }
    document += QStringLiteral("</General></Policy>");
    QFile file(path);
    // Returns true only if the file opens for a truncating write and more than zero bytes are
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(document.toUtf8()) > 0;
}

// The properties a review reads and can find wider than the policy: every Facebook property
// of the label catalogue but the write-only ones, which the site does not show back (the
// one-time commands and the defaults for new apps).
std::vector<ReportLine> ExpectedPropertyLines()
{
    // A default CSettings serves only as a lookup of Facebook property definitions by name, so the
    // test can check m_writeOnly. Its values are never read.
    Settings::CSettings settings;
    std::vector<ReportLine> lines;
    // Each catalogue entry supplies a network, page, group and label, plus the property name that
    // ties it to CSettings.
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        if (QString::fromUtf16(entry.network) != u"Facebook")
            continue;
        const Settings::IProperty* property = settings.m_facebook.Find(QString::fromLatin1(entry.property));
        // An entry is skipped when no Facebook property carries its name, as well as when that
        // property is write-only.
        if (!property || property->m_writeOnly)
            continue;
        // The site and policy texts are left empty because the review check matches on page, group
        // and label alone.
        lines.push_back({ QString::fromUtf16(entry.page), QString::fromUtf16(entry.group),
            QString::fromUtf16(entry.label), {}, {} });
    }
    return lines;
}

// The report path of the job line "<network> <id>: review finished, ..., report: PATH".
QString ReportOf(const QString& out)
{
    // Example: from "…review finished, violations found, report: /r/x.html\nsummary…", the first
    // section() keeps everything after ", report: ". The second section() keeps its first line,
    // giving "/r/x.html". Without the separator the result is an empty string.
    return out.section(QStringLiteral(", report: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The text of every CSV session file (Global.csv holds no property lines).
QString SessionLogs()
{
    // Reads only files in CsvLogFolder, sorted by name, and joins their texts. A file that cannot
    // be opened is skipped without notice.
    const QDir folder(Platform::CsvLogFolder());
    QString text;
    for (const QString& name : folder.entryList({ QStringLiteral("*.csv") }, QDir::Files, QDir::Name)) {
        if (name == QLatin1String("Global.csv"))
            continue;
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Renders report lines as "page/group/label siteText policyText", one per line, for failure
// messages only.
std::string Describe(const std::vector<ReportLine>& lines)
{
    std::string text;
    for (const ReportLine& line : lines)
        text += (line.page + u'/' + line.group + u'/' + line.label + u' ' + line.siteText + u' ' + line.policyText)
                    .toStdString()
            + "\n";
    return text;
}

class CtlFullAccount : public ::testing::Test {
protected:
    // The sandbox member is already constructed from its seed before SetUp runs. SetUp checks that
    // it started, points the registry and service endpoint at it, turns on DebugMode and sets the
    // install directory, and only then registers. A failed ASSERT stops SetUp at that step.
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        // firstLines() is the sandbox's early output, printed to explain a start that failed.
        ASSERT_TRUE(m_sandbox.started()) << m_sandbox.firstLines().toStdString();
        const QString facebook = m_sandbox.facebookAddress();
        ASSERT_FALSE(facebook.isEmpty());
        Platform::CRegKey sites;
        // The Sites key under HKEY_LOCAL_MACHINE maps the network name "Facebook" to the sandbox's
        // address.
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), facebook), Platform::ERROR_SUCCESS);
        ASSERT_TRUE(LumiveilTest::SetServiceEndpoint(m_sandbox.serviceUrl()));
        // Debug mode: the CSV logs are kept.
        Platform::CRegKey product;
        ASSERT_EQ(product.Create(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(product.SetDWORDValue(QStringLiteral("DebugMode"), 1), Platform::ERROR_SUCCESS);
        // Points the ctl at the build's binary directory. TearDown unsets it so later tests do not
        // inherit it.
        qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());
        const Result registered = Ctl({ "register" });
        ASSERT_EQ(registered.code, 0) << registered.err.toStdString();
    }

    void TearDown() override
    {
        // The exit code is ignored. TearDown runs even when SetUp stopped early, so "unregister"
        // may run without a prior successful "register".
        Ctl({ "unregister" });
        qunsetenv("LUMIVEIL_INSTALL_DIR");
        // The registry is reset only after "unregister", so that "unregister" still sees this
        // test's registry values.
        Platform::RegistryResetForTesting();
    }

    // Reads the sandbox's current state for kId, so after an update it shows what the update wrote
    // rather than the seed.
    QJsonObject account() const { return m_sandbox.account(kId); }

    // Declared before m_sandbox, so it is constructed first and destroyed last.
    LumiveilTest::TestEnvironment m_env;
    SandboxTest::SandboxProcess m_sandbox { SandboxTest::seedWith(WideOpenAccount()) };
};

TEST_F(CtlFullAccount, ReviewListsEveryPropertyAndAppThenAnUpdateLeavesNothingToReport)
{
    // The password is passed as a single line on standard input. The "recommended" preset is
    // replaced by the imported policy two steps later.
    Result r = Ctl({ "add", "Facebook", "alice@example.com", "--preset", "recommended" }, QStringLiteral("alice-pw\n"));
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // The policy file lives under the test environment's root, so it is removed with the
    // environment.
    const QString policyFile = QDir(m_env.root()).filePath(QStringLiteral("full.fbpolicy"));
    ASSERT_TRUE(WritePolicyFile(policyFile));
    r = Ctl({ "policy", "Facebook", kId, "--import", policyFile });
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();

    // The review: every property it reads is wider than the policy, and says so.
    r = Ctl({ "review", "Facebook", kId });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // The review still exits 0 when it finds violations; the outcome is told only by this text.
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, violations found"))) << r.out.toStdString();
    QString report;
    // ASSERT because everything after this point parses the report's text.
    ASSERT_TRUE(Reports::ReadTextFile(ReportOf(r.out), &report)) << r.out.toStdString();
    const std::vector<ReportLine> lines = ReportTest::ReportLines(report);

    // Collects the expected lines that have no report line with the same page, group and label.
    // Report lines beyond the expected set are allowed.
    std::vector<ReportLine> missing;
    for (const ReportLine& expected : ExpectedPropertyLines()) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&expected](const ReportLine& line) {
            return line.page == expected.page && line.group == expected.group && line.label == expected.label;
        });
        if (!found)
            missing.push_back(expected);
    }
    EXPECT_TRUE(missing.empty()) << "not in the review's report:\n"
                                 << Describe(missing) << "the report's lines:\n"
                                 << Describe(lines) << r.out.toStdString();

    // The employers' widest audience, and both apps by name after the pages.
    const auto lineOf = [&lines](const QString& page, const QString& group, const QString& label) {
        // Returns a default ReportLine when no line matches, so a missing line fails as an empty
        // text comparison rather than by dereferencing end().
        const auto found = std::find_if(lines.begin(), lines.end(),
            [&](const ReportLine& line) { return line.page == page && line.group == group && line.label == label; });
        return found == lines.end() ? ReportLine {} : *found;
    };
    // The report wraps each site and policy text in parentheses, e.g. "(" + the Public text + ")".
    const QString publicText = u'(' + Settings::FacebookPermissionText(Settings::FacebookPublic) + u')';
    const QString friendsText = u'(' + Settings::FacebookPermissionText(Friends) + u')';
    // The employers are seeded as one friends and one public entry. The line must show the public
    // one.
    EXPECT_EQ(lineOf(QStringLiteral("Personal Info"), QStringLiteral("Work and education"), QStringLiteral("Employers"))
                  .siteText,
        publicText);
    // Apps are grouped under the Applications page, with each app's name used as the group.
    const QString apps = QStringLiteral("Applications");
    const ReportLine farm = lineOf(apps, QStringLiteral("Farm Story"), QStringLiteral("Who can see"));
    EXPECT_EQ(farm.siteText, publicText) << Describe(lines);
    // The policy side of the first app's visibility line is the Friends text.
    EXPECT_EQ(farm.policyText, friendsText);
    // The first app was seeded with nonRequired true, which the report shows as (Yes).
    EXPECT_EQ(
        lineOf(apps, QStringLiteral("Farm Story"), QStringLiteral("Interactions")).siteText, QStringLiteral("(Yes)"))
        << Describe(lines);
    EXPECT_EQ(lineOf(apps, QStringLiteral("Words & Friends"), QStringLiteral("Who can see")).siteText,
        u'(' + Settings::FacebookPermissionText(Settings::FacebookFriendsOfFriends) + u')')
        << Describe(lines);
    // Words & Friends holds no permission to revoke: no line for its interactions.
    EXPECT_TRUE(lineOf(apps, QStringLiteral("Words & Friends"), QStringLiteral("Interactions")).label.isEmpty());
    // Checks the raw HTML rather than parsed lines: the app's name appears in an h4 heading with
    // its ampersand escaped.
    EXPECT_TRUE(report.contains(QStringLiteral(">Words &amp; Friends</h4>")));
    // Fails both when the report has no lines and when its last line is not on the Applications
    // page.
    EXPECT_FALSE(lines.empty() || lines.back().page != apps) << "the applications come last";

    // The CSV log names each app's two properties after the app.
    const QString logs = SessionLogs();
    // In the log each app property's name carries the app's name in parentheses, after six empty
    // leading fields.
    EXPECT_TRUE(logs.contains(QStringLiteral(",,,,,,ECanSee (Farm Story),Public,Public"))) << logs.toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral(",,,,,,FNonrequired (Farm Story),Yes,Yes"))) << logs.toStdString();
    // Unlike the HTML report, the CSV log keeps the ampersand in the app's name unescaped.
    EXPECT_TRUE(logs.contains(QStringLiteral(",,,,,,FNonrequired (Words & Friends),No,No"))) << logs.toStdString();

    // The person's update applies the whole policy; a review then has nothing to report.
    r = Ctl({ "update", "Facebook", kId });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    // One job for the one account, and none failed.
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 1 job(s), 0 failed"))) << r.out.toStdString();

    // After the update, profile entries are read from a "values" array of objects with an
    // audience, not the seed's text/audience shape.
    const QJsonObject site = account();
    EXPECT_EQ(site.value("profile")
                  .toObject()
                  .value("about_me")
                  .toObject()
                  .value("values")
                  .toArray()
                  .at(0)
                  .toObject()
                  .value("audience")
                  .toString(),
        QStringLiteral("friends"))
        << QJsonDocument(site.value("profile").toObject()).toJson().toStdString();
    // Every employer must now be friends, including the one seeded as public.
    for (const QJsonValue& employer :
        site.value("profileLists").toObject().value("work").toObject().value("entries").toArray())
        EXPECT_EQ(employer.toObject().value("audience").toString(), QStringLiteral("friends"));
    const QJsonArray rows = site.value("apps").toObject().value("rows").toArray();
    // ASSERT so the loop below checks exactly the two seeded apps: the update neither drops nor
    // adds an app.
    ASSERT_EQ(rows.size(), 2);
    for (const QJsonValue& row : rows) {
        EXPECT_EQ(row.toObject().value("audience").toString(), QStringLiteral("friends"));
        // Both apps must be false, including the first, which was seeded true.
        EXPECT_FALSE(row.toObject().value("nonRequired").toBool());
    }
    // Seeded true; the update must switch it off.
    EXPECT_FALSE(site.value("apps").toObject().value("instantPersonalization").toBool());
    EXPECT_EQ(site.value("friends").toObject().value("privacy").toObject().value("followers").toString(),
        QStringLiteral("friends"));

    // The same review as before, now against the updated site.
    r = Ctl({ "review", "Facebook", kId });
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("review finished, no violations"))) << r.out.toStdString();
    // Nothing to report leaves no report file.
    QString after;
    // The result is ignored. "after" is read only to enrich the failure message below, and stays
    // empty when no such file exists.
    Reports::ReadTextFile(ReportOf(r.out), &after);
    // With no violations the job line reads "report: none" instead of a path.
    EXPECT_EQ(ReportOf(r.out), QStringLiteral("none")) << Describe(ReportTest::ReportLines(after));
}

} // namespace
