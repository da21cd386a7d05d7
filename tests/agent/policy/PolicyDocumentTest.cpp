/*
 * Checks the policy document of CSettings in both directions. BuildPolicyDocument writes the
 * current network's properties under Policy/General, followed by one section per Facebook app.
 * ApplyPolicyDocument and ImportPolicy read such text or files back into the m_policy values. The
 * file tests go through ExportPolicy, EncodePolicyFile and DecodePolicyFile. Each failing input is
 * checked to leave every policy value as it was.
 */
#include "agent/policy/PolicyDocument.h"
#include "agent/policy/PolicyFileCodec.h"
#include "agent/policy/Settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace Settings;

namespace {

QString fileIn(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromLatin1(name));
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives every property of the current network a defined policy value that differs from
// the value it has after construction.
void setDistinctValues(CSettings& settings)
{
    // i counts every property in map order, not only the permission ones, so the Facebook choice
    // alternates by position: a permission property at an even index gets FacebookFriendsOfFriends
    // and one at an odd index gets FacebookCloseFriends.
    int i = 0;
    for (const auto& [name, property] : settings.GetSiteSettings()) {
        if (dynamic_cast<CBoolProp*>(property))
            property->SetValue(1 - property->GetValue());
        else if (dynamic_cast<CPermissionProp*>(property))
            property->SetValue((i % 2) ? FacebookCloseFriends : FacebookFriendsOfFriends);
        else if (dynamic_cast<CGooglePermissionProp*>(property))
            property->SetValue(GoogleYourCircles);
        else
            property->SetValue(1);
        ++i;
    }
}

// Snapshots GetValue of every site setting, keyed by name; comparing two snapshots checks all
// properties at once, and a failed import must leave the snapshot equal to the one taken before
// it.
std::map<QString, int> policyValues(const CSettings& settings)
{
    std::map<QString, int> values;
    for (const auto& [name, property] : settings.GetSiteSettings())
        values[name] = property->GetValue();
    return values;
}

} // namespace

TEST(PolicyDocument, TextOfAFacebookPolicyWithTwoApps)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    settings.m_facebook.m_EAbout.SetValue(FacebookFriends);
    settings.m_facebook.m_EAddress.m_stored = FacebookOnlyMe; // undefined policy: stored value
    settings.m_facebook.m_EAddAudienceTaggedPosts.m_stored = FacebookUndefined; // both undefined: empty
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("Candy Crush Saga"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("Spotify"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps[0].m_ECanSee.SetValue(FacebookOnlyMe);
    settings.m_facebook.m_apps[1].m_FNonrequired.SetValue(1);

    const QString text = settings.BuildPolicyDocument();
    // A defined policy is written by its label (Friends); an undefined one falls back to its
    // stored value (Only Me); with both undefined the element is empty. The text opens with a
    // declaration naming Unicode and ends its lines with CRLF.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>\r\n<Policy><General>"
                                               "<EAbout>Friends</EAbout><EAddAudienceTaggedPosts/>"
                                               "<EAddress>Only Me</EAddress>")))
        << text.left(200).toStdString();
    // App sections follow General, with spaces dropped from the app name. Values the test never
    // set come out as Public for ECanSee and as No for FNonrequired, as Spotify and Candy Crush
    // Saga show.
    EXPECT_TRUE(text.endsWith(QStringLiteral("</General><CandyCrushSaga><ECanSee>Only Me</ECanSee>"
                                             "<FNonrequired>No</FNonrequired></CandyCrushSaga>"
                                             "<Spotify><ECanSee>Public</ECanSee><FNonrequired>Yes</FNonrequired>"
                                             "</Spotify></Policy>\r\n")))
        << text.right(300).toStdString();

    // Every property once, in map order.
    pugi::xml_document document;
    ASSERT_TRUE(ParsePolicyDocument(text, &document));
    auto it = settings.GetSiteSettings().begin();
    int count = 0;
    for (pugi::xml_node n : document.child("Policy").child("General").children()) {
        ASSERT_NE(it, settings.GetSiteSettings().end());
        EXPECT_EQ(QString::fromUtf8(n.name()), it->first);
        ++it;
        ++count;
    }
    // The walk checks the order and counts the General children at the same time: this Facebook
    // settings object yields 68 of them.
    EXPECT_EQ(count, 68);
}

TEST(PolicyDocument, AppNamesThatCannotBeElementNamesKeepTheDocumentReadable)
{
    CSettings settings;
    // The ampersand, the angle brackets and the leading digit cannot appear in an XML element
    // name. The test only asks that the document still parses and that the valid app, written as
    // OkApp, keeps its value.
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("AT&T <Deals>"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("7 Little Words"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("Ok App"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps[2].m_ECanSee.SetValue(FacebookFriends);
    const QString text = settings.BuildPolicyDocument();
    pugi::xml_document document;
    ASSERT_TRUE(ParsePolicyDocument(text, &document));
    EXPECT_STREQ(document.child("Policy").child("OkApp").child_value("ECanSee"), "Friends");
}

TEST(PolicyDocument, MissingAppSectionFallsBackToTheAppDefaults)
{
    CSettings settings;
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("Known App"), {}, CBoolProp(0, 0) });
    settings.m_facebook.m_apps.push_back(CAppEntry { QStringLiteral("New App"), {}, CBoolProp(0, 0) });
    const QString text
        = QStringLiteral("<?xml version=\"1.0\"?><Policy><General><EDefWhoCanSeeApps>Only Me</EDefWhoCanSeeApps>"
                         "<FDefRemoveNonrequired>Yes</FDefRemoveNonrequired></General>"
                         "<KnownApp><ECanSee>Friends</ECanSee><FNonrequired></FNonrequired></KnownApp></Policy>");
    // Known App is matched to the KnownApp section, and its empty FNonrequired falls back to
    // FDefRemoveNonrequired. New App has no section, so both of its values come from
    // EDefWhoCanSeeApps (Only Me) and FDefRemoveNonrequired (Yes, hence 1).
    ASSERT_TRUE(settings.ApplyPolicyDocument(text));
    EXPECT_EQ(settings.m_facebook.m_apps[0].m_ECanSee.m_policy, FacebookFriends);
    EXPECT_EQ(settings.m_facebook.m_apps[0].m_FNonrequired.m_policy, 1); // empty element: fall-back
    EXPECT_EQ(settings.m_facebook.m_apps[1].m_ECanSee.m_policy, FacebookOnlyMe);
    EXPECT_EQ(settings.m_facebook.m_apps[1].m_FNonrequired.m_policy, 1);
}

TEST(PolicyDocument, UnknownElementsAndBadDocumentsChangeNothing)
{
    CSettings settings;
    settings.m_orgName = QStringLiteral("Twitter");
    settings.m_twitter.m_FProtectTweets.SetValue(1);
    const auto before = policyValues(settings);
    // Empty text, an unclosed document and a wrong root element each fail. A well-formed Policy
    // whose elements name no property succeeds but sets nothing, even for an element named like
    // the m_policy member.
    EXPECT_FALSE(settings.ApplyPolicyDocument(QString()));
    EXPECT_FALSE(settings.ApplyPolicyDocument(QStringLiteral("<Policy><General><FProtectTweets>No")));
    EXPECT_FALSE(settings.ApplyPolicyDocument(QStringLiteral("<Other><General><FProtectTweets>No"
                                                             "</FProtectTweets></General></Other>")));
    EXPECT_TRUE(settings.ApplyPolicyDocument(
        QStringLiteral("<Policy><General><FNoSuchThing>No</FNoSuchThing><m_policy>No</m_policy></General></Policy>")));
    EXPECT_EQ(policyValues(settings), before);
}

TEST(PolicyFiles, ExportThenImportRestoresEveryDefinedValue)
{
    QTemporaryDir dir;
    for (const char* network : { "Facebook", "LinkedIn", "Twitter", "Google+" }) {
        CSettings source;
        source.m_orgName = QString::fromLatin1(network);
        setDistinctValues(source);
        const QString path = fileIn(dir, "policy.bin");
        ASSERT_TRUE(source.ExportPolicy(path)) << network;

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(bytes.left(4), QByteArray("<\0?\0", 4)) << "UTF-16LE without byte-order mark";

        CSettings target;
        // The target needs the same m_orgName, because it decides which site settings the import
        // fills and which ones policyValues compares.
        target.m_orgName = source.m_orgName;
        ASSERT_TRUE(target.ImportPolicy(path)) << network;
        EXPECT_EQ(policyValues(target), policyValues(source)) << network;
    }
}

TEST(PolicyFiles, AnUndefinedValueIsExportedAsItsStoredValue)
{
    QTemporaryDir dir;
    CSettings source;
    // Only m_stored is set, so the policy value stays undefined and the export writes the stored
    // value; the import then turns that value into a defined policy value.
    source.m_facebook.m_EAbout.m_stored = FacebookCloseFriends;
    const QString path = fileIn(dir, "p.fbpolicy");
    ASSERT_TRUE(source.ExportPolicy(path));
    CSettings target;
    ASSERT_TRUE(target.ImportPolicy(path));
    EXPECT_EQ(target.m_facebook.m_EAbout.m_policy, FacebookCloseFriends);
}

TEST(PolicyFiles, EightBitReadingWhenUtf16HoldsNoDeclaration)
{
    QTemporaryDir dir;
    // An ANSI file with a declaration reads correctly (also with Windows-1252 bytes in it).
    const QString ansi = fileIn(dir, "ansi.twpolicy");
    // The byte 0xE9 in the comment is not valid UTF-8 before a space, yet the file must still
    // parse and set FProtectTweets.
    ASSERT_TRUE(writeBytes(ansi,
        "<?xml version=\"1.0\"?><Policy><General><FProtectTweets>Yes</FProtectTweets>"
        "</General><!-- caf\xE9 --></Policy>"));
    CSettings settings;
    settings.m_orgName = QStringLiteral("Twitter");
    EXPECT_TRUE(settings.ImportPolicy(ansi));
    EXPECT_EQ(settings.m_twitter.m_FProtectTweets.m_policy, 1);

    // A UTF-16 file without a declaration is read as 8-bit text and does not parse.
    const QString noDeclaration = fileIn(dir, "nodecl.twpolicy");
    ASSERT_TRUE(writeBytes(noDeclaration,
        EncodePolicyFile(QStringLiteral("<Policy><General><FAddLocation>Yes</FAddLocation>"
                                        "</General></Policy>"))));
    // Nine characters encode to 18 bytes of UTF-16LE. Without a declaration, each byte is read
    // back as one character, zero bytes included, which is why the text cannot parse.
    EXPECT_EQ(DecodePolicyFile(EncodePolicyFile(QStringLiteral("<Policy/>"))).size(), 18);
    EXPECT_FALSE(settings.ImportPolicy(noDeclaration));
    // The settings object is the one used for the ANSI import: FProtectTweets keeps its 1, while
    // FAddLocation stays at 0 instead of taking the file's Yes.
    EXPECT_EQ(settings.m_twitter.m_FAddLocation.m_policy, 0);

    // UTF-8 text with a declaration decodes as UTF-8, Windows-1252 bytes as Windows-1252.
    EXPECT_EQ(DecodePolicyFile(QByteArray("<?x \xC3\xA9")), QString::fromUtf8("<?x \xC3\xA9"));
    // The first input is valid UTF-8, so its two bytes decode to one character. The second is not
    // valid UTF-8, so each of its bytes is read as one Windows-1252 character.
    EXPECT_EQ(DecodePolicyFile(QByteArray("<?x \x80\xE9")), QString::fromUtf8("<?x \xE2\x82\xAC\xC3\xA9"));
}

TEST(PolicyFiles, MissingEmptyHugeOrGarbageFilesChangeNothing)
{
    QTemporaryDir dir;
    CSettings settings;
    settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe);
    const auto before = policyValues(settings);

    EXPECT_FALSE(settings.ImportPolicy(fileIn(dir, "missing.fbpolicy")));
    const QString empty = fileIn(dir, "empty.fbpolicy");
    ASSERT_TRUE(writeBytes(empty, QByteArray()));
    EXPECT_FALSE(settings.ImportPolicy(empty));
    const QString garbage = fileIn(dir, "garbage.fbpolicy");
    ASSERT_TRUE(writeBytes(garbage, QByteArray("\xFF\xFE\x00\xD8<?\x01\x02", 9)));
    EXPECT_FALSE(settings.ImportPolicy(garbage));
    const QString huge = fileIn(dir, "huge.fbpolicy");
    QByteArray big = EncodePolicyFile(QStringLiteral("<?xml version=\"1.0\"?><Policy><General><EAbout>Public</EAbout>"
                                                     "</General></Policy>"));
    // The padding alone reaches kMaxPolicyFileBytes, so the file goes over the limit by the length
    // of the encoded document and is refused, even though the document in it is valid.
    big.append(QByteArray(kMaxPolicyFileBytes, ' '));
    ASSERT_TRUE(writeBytes(huge, big));
    EXPECT_FALSE(settings.ImportPolicy(huge));
    EXPECT_FALSE(settings.ImportPolicy(dir.path())); // a folder
    EXPECT_EQ(policyValues(settings), before);
}
