/*
 * Tests the property kinds one by one: how each parses the text of a policy element into a number,
 * how it formats values back, and its defaults after construction and Reset. Further tables check
 * MatchesStored, the violation rule (the member IsViolation and the free IsViolation must agree),
 * the comparison colour, and IsSameAs. The document tests show what Save and LoadStored write and
 * read. The last test follows one value through the copy operations between the stored, site and
 * wanted values. Small factories let one table of cases cover several kinds.
 */
#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Settings;

namespace {

// One parser case: the kind is named by a factory so that one table covers all kinds.
struct ParseCase {
    // A label for failure messages only.
    const char* kind;
    // Called once per case, so each case parses into a fresh property and no value carries over
    // between cases.
    std::function<std::unique_ptr<IProperty>()> make;
    const char* text;
    // The GetValue result after parsing; -1 is what the table expects when a kind does not
    // recognise the text.
    int expected;
};

// CBoolProp's two arguments set m_site and m_policy, as ConstructionAndReset shows.
std::unique_ptr<IProperty> makeBool()
{
    return std::make_unique<CBoolProp>(0, 0);
}
std::unique_ptr<IProperty> makeFacebook()
{
    return std::make_unique<CPermissionProp>();
}
std::unique_ptr<IProperty> makeGoogle()
{
    return std::make_unique<CGooglePermissionProp>();
}
std::unique_ptr<IProperty> makeHangout()
{
    return std::make_unique<CGoogleHangoutProp>();
}
std::unique_ptr<IProperty> makeLinkedIn()
{
    return std::make_unique<CNetworkPermissionProp>();
}
std::unique_ptr<IProperty> makeVisibility()
{
    return std::make_unique<CNetworkVisibilityProp>();
}
std::unique_ptr<IProperty> makeMessages()
{
    return std::make_unique<CMessageTypesProp>();
}
std::unique_ptr<IProperty> makeInvitations()
{
    return std::make_unique<CInvitationsPermissionProp>();
}

// Parses text the way a policy file delivers it: as an element's text.
int parseThroughDocument(IProperty& property, const QString& text)
{
    pugi::xml_document document;
    // Builds <Policy><General><X>text</X></General></Policy>, with the text set as UTF-8.
    document.append_child("Policy").append_child("General").append_child("X").text().set(text.toUtf8().constData());
    // Expected to succeed for every case, including texts that parse to -1; the document tests
    // further down show LoadPolicy failing only for an absent element.
    EXPECT_TRUE(property.LoadPolicy(document, QStringLiteral("General"), QStringLiteral("X")));
    return property.GetValue();
}

} // namespace

TEST(PropertyParsers, TextsWithSpacesAndCasesParseByTheKindsCleanUp)
{
    // Extra spaces and letter case are cleaned up ("  Friends Of  Friends  " gives 1), but a
    // hyphenated "Friends-of-friends" gives 8. For bool, "y" gives 0 rather than -1, so
    // unrecognised bool text reads as no.
    const ParseCase cases[] = {
        { "facebook", makeFacebook, "  Friends Of  Friends  ", 1 },
        { "facebook", makeFacebook, "Family", 2 },
        { "facebook", makeFacebook, "No one", 6 },
        { "facebook", makeFacebook, "ONLY ME", 6 },
        { "facebook", makeFacebook, "Everyone", 0 },
        { "facebook", makeFacebook, "Custom", 7 },
        { "facebook", makeFacebook, "Close  Friends", 4 },
        { "facebook", makeFacebook, "Specific People", 5 },
        { "facebook", makeFacebook, "Friends-of-friends", 8 },
        { "bool", makeBool, "TRUE", 1 },
        { "bool", makeBool, " 1 ", 1 },
        { "bool", makeBool, "Yes", 1 },
        { "bool", makeBool, "y", 0 },
        { "bool", makeBool, "No", 0 },
        { "google", makeGoogle, "extended circles", 1 },
        { "google", makeGoogle, "Only You", 4 },
        { "google", makeGoogle, "Public", 6 },
        { "hangout", makeHangout, "Hangout with you", 0 },
        { "hangout", makeHangout, "Send Request", 1 },
        { "hangout", makeHangout, "Ign'ore", 2 },
        { "hangout", makeHangout, "Invite Only", -1 },
        { "linkedin", makeLinkedIn, "Your  network", 1 },
        { "linkedin", makeLinkedIn, "Only You", 3 },
        { "linkedin", makeLinkedIn, "Anyone", 4 },
        { "visibility", makeVisibility, "Name and Headline", 0 },
        { "visibility", makeVisibility, "Industry & Title", 1 },
        { "visibility", makeVisibility, "Totally Anonymous", 2 },
        { "messages", makeMessages, "Introductions and InMail", 0 },
        { "messages", makeMessages, "Introductions Only", 1 },
        { "invitations", makeInvitations, "Know Email Or Imported", 1 },
        { "invitations", makeInvitations, "Know Email or Imported", 1 },
        { "invitations", makeInvitations, "Imported Only", 2 },
        { "invitations", makeInvitations, "Everyone", 0 },
        { "invitations", makeInvitations, "Know Email", -1 },
    };
    // Failure messages name the kind and the quoted text, since several cases share one kind.
    for (const ParseCase& c : cases) {
        auto property = c.make();
        EXPECT_EQ(parseThroughDocument(*property, QString::fromUtf8(c.text)), c.expected)
            << c.kind << " \"" << c.text << '"';
    }
}

// A value with no file text, such as FacebookCustom, formats to an empty string.
TEST(PropertyParsers, FormatsFileTextsAndLeavesValuesWithoutOneEmpty)
{
    CPermissionProp facebook;
    facebook.SetValue(FacebookCustom);
    EXPECT_EQ(facebook.PolicyText(), QString());
    facebook.SetValue(FacebookFriendsOfFriends);
    EXPECT_EQ(facebook.PolicyText(), QStringLiteral("Friends of Friends"));
    EXPECT_EQ(facebook.SiteText(), QString()); // SetValue marks the site value as not read

    CInvitationsPermissionProp invitations;
    invitations.SetValue(InvitationsKnowEmailOrImported);
    // Formatting uses a lower-case "or", while the parse table accepts both spellings.
    EXPECT_EQ(invitations.PolicyText(), QStringLiteral("Know Email or Imported"));
    CBoolProp flag(1, 1);
    EXPECT_EQ(flag.PolicyText(), QStringLiteral("Yes"));
    EXPECT_EQ(FacebookPermissionDisplayId(FacebookCloseFriends), 115);
    // The display text of HangoutSendRequest is "Invite Only", a text the hangout parser above
    // maps to -1; only the file text "Send Request" parses to 1.
    EXPECT_EQ(GoogleHangoutDisplayText(HangoutSendRequest), QStringLiteral("Invite Only"));
    EXPECT_EQ(LinkedInInvitationPermissionDisplayId(InvitationsEveryone), 188);
}

// A CBoolProp starts with m_stored 0 whatever its arguments, while a CPermissionProp starts
// undefined on the site and wanted sides and Public on the stored side.
TEST(PropertyValues, ConstructionAndReset)
{
    CBoolProp flag(1, 1);
    EXPECT_EQ(flag.m_site, 1);
    EXPECT_EQ(flag.m_policy, 1);
    EXPECT_EQ(flag.m_stored, 0);
    CPermissionProp facebook;
    EXPECT_EQ(facebook.m_policy, FacebookUndefined);
    EXPECT_EQ(facebook.m_site, FacebookUndefined);
    EXPECT_EQ(facebook.m_stored, FacebookPublic);
    EXPECT_FALSE(facebook.IsDefined());

    // Reset clears a bool's wanted value to 0, and it moves both the stored and the wanted value
    // of a hangout to HangoutUndefined.
    flag.Reset();
    EXPECT_EQ(flag.m_policy, 0);
    CGoogleHangoutProp hangout;
    hangout.m_stored = HangoutIgnore;
    hangout.m_policy = HangoutIgnore;
    hangout.Reset();
    EXPECT_EQ(hangout.m_stored, HangoutUndefined);
    EXPECT_EQ(hangout.m_policy, HangoutUndefined);
}

// For the Facebook and LinkedIn permission kinds, an undefined value on either side counts as a
// match; the hangout kind does not treat an undefined stored value that way.
TEST(PropertyValues, MatchesStoredTreatsUndefinedOnlyInThePermissionKinds)
{
    CPermissionProp facebook;
    facebook.m_stored = FacebookUndefined;
    // Values from both ends of the Facebook range, Everyone (0) up to 8, must all match an
    // undefined stored value.
    for (int policy : { 0, 2, 6, 8 }) {
        facebook.m_policy = static_cast<EFacebookPermission>(policy);
        EXPECT_TRUE(facebook.MatchesStored()) << policy;
    }
    facebook.m_stored = FacebookFriends;
    facebook.m_policy = FacebookOnlyMe;
    EXPECT_FALSE(facebook.MatchesStored());
    facebook.m_policy = FacebookUndefined;
    EXPECT_TRUE(facebook.MatchesStored());

    CGoogleHangoutProp hangout;
    hangout.m_stored = HangoutUndefined;
    hangout.m_policy = HangoutWithYou;
    EXPECT_FALSE(hangout.MatchesStored());

    CNetworkPermissionProp linkedIn;
    linkedIn.m_stored = LinkedInUndefined;
    linkedIn.m_policy = LinkedInOnlyYou;
    EXPECT_TRUE(linkedIn.MatchesStored());
}

namespace {
// stored is the saved wanted value, site is what the site reports, and violation is the expected
// verdict for both checks.
struct ViolationCase {
    const char* kind;
    int stored;
    int site;
    bool violation;
};
} // namespace

// Read against the parse table: a Facebook stored Only Me (6) with the site at Custom (7) is a
// violation, while stored Everyone (0) with the site at Only Me (6) is not.
TEST(PropertyComparisons, ViolationTable)
{
    const ViolationCase cases[] = {
        { "facebook", 6, 7, true },
        { "facebook", 0, 6, false },
        { "facebook", 2, 4, false },
        { "facebook", 2, 0, true },
        { "facebook", 4, 5, true },
        { "facebook", 2, 8, false },
        { "facebook", 8, 0, false },
        { "facebook", 0, 7, false },
        { "facebook", 6, 6, false },
        { "google", 4, 3, true },
        { "google", 2, 5, true },
        { "google", 2, 4, false },
        { "google", 0, 5, false },
        { "google", 2, 6, false },
        { "google", 2, 1, true },
        { "linkedin", 2, 1, true },
        { "linkedin", 0, 3, false },
        { "linkedin", 2, 4, false },
        { "linkedin", 1, 3, false },
        { "hangout", 1, 0, true },
        { "hangout", 1, 2, false },
        { "hangout", -1, 0, false },
        { "hangout", 2, -1, false },
        { "visibility", 2, 1, true },
        { "messages", 1, 0, true },
        { "invitations", 2, 0, true },
        { "invitations", 0, 2, false },
    };
    for (const ViolationCase& c : cases) {
        std::unique_ptr<IProperty> property;
        // Filled from the typed pointer before it is moved into property, because the free
        // overload needs the concrete enum types.
        bool free = false;
        const std::string kind = c.kind;
        if (kind == "facebook") {
            auto p = std::make_unique<CPermissionProp>();
            p->m_stored = static_cast<EFacebookPermission>(c.stored);
            p->m_site = static_cast<EFacebookPermission>(c.site);
            // The free function takes the site value first and the stored value second.
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else if (kind == "google") {
            auto p = std::make_unique<CGooglePermissionProp>();
            p->m_stored = static_cast<EGooglePermission>(c.stored);
            p->m_site = static_cast<EGooglePermission>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else if (kind == "linkedin") {
            auto p = std::make_unique<CNetworkPermissionProp>();
            p->m_stored = static_cast<ELinkedInPermission>(c.stored);
            p->m_site = static_cast<ELinkedInPermission>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else if (kind == "hangout") {
            auto p = std::make_unique<CGoogleHangoutProp>();
            p->m_stored = static_cast<EGoogleHangout>(c.stored);
            p->m_site = static_cast<EGoogleHangout>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else if (kind == "visibility") {
            auto p = std::make_unique<CNetworkVisibilityProp>();
            p->m_stored = static_cast<ELinkedInVisibility>(c.stored);
            p->m_site = static_cast<ELinkedInVisibility>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else if (kind == "messages") {
            auto p = std::make_unique<CMessageTypesProp>();
            p->m_stored = static_cast<ELinkedInMessageTypes>(c.stored);
            p->m_site = static_cast<ELinkedInMessageTypes>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        } else {
            auto p = std::make_unique<CInvitationsPermissionProp>();
            p->m_stored = static_cast<ELinkedInInvitationPermission>(c.stored);
            p->m_site = static_cast<ELinkedInInvitationPermission>(c.site);
            free = IsViolation(p->m_site, p->m_stored);
            property = std::move(p);
        }
        EXPECT_EQ(property->IsViolation(), c.violation) << c.kind << " stored " << c.stored << " site " << c.site;
        EXPECT_EQ(free, c.violation) << c.kind << " (free function) stored " << c.stored << " site " << c.site;
    }
}

TEST(PropertyComparisons, BoolViolationUsesTheRestrictiveSide)
{
    // Both values are overwritten below, so only the second constructor argument matters for these
    // checks.
    CBoolProp protect(0, 1);
    protect.m_stored = 0;
    protect.m_site = 1; // narrower than wanted: fine
    EXPECT_FALSE(protect.IsViolation());
    protect.m_stored = 1;
    protect.m_site = 0;
    EXPECT_TRUE(protect.IsViolation());
    // The free calls repeat the two member cases, with the site value first and the stored value
    // second.
    EXPECT_FALSE(IsViolation(1, 0, 1));
    EXPECT_TRUE(IsViolation(0, 1, 1));
}

namespace {
// wanted and site are passed by address to CompareColor; color is the exact value it must return.
struct ColorCase {
    const char* kind;
    int wanted;
    int site;
    COLORREF color;
};

// "bool1" is a CBoolProp(0, 1); any kind not named here falls through to the hangout kind.
std::unique_ptr<IProperty> makeKind(const std::string& kind)
{
    if (kind == "bool1")
        return std::make_unique<CBoolProp>(0, 1);
    if (kind == "facebook")
        return makeFacebook();
    if (kind == "google")
        return makeGoogle();
    if (kind == "linkedin")
        return makeLinkedIn();
    return makeHangout();
}
} // namespace

TEST(PropertyComparisons, ColourTable)
{
    // Fixed colour values that CompareColor must return exactly; black also stands for no verdict.
    const COLORREF green = 0x208000, red = 0x0000A0, blue = 0xA04000, black = 0;
    const ColorCase cases[] = {
        { "bool1", 1, 0, blue },
        { "bool1", 0, 1, red },
        { "bool1", 1, 1, green },
        { "facebook", 2, 2, green },
        { "facebook", 2, 0, blue },
        { "facebook", 2, 6, red },
        { "facebook", 8, 2, black },
        { "facebook", 2, 8, black },
        { "facebook", 5, 6, blue },
        { "facebook", 7, 0, red },
        { "facebook", 7, 2, black },
        { "facebook", 5, 5, green },
        { "google", 2, 0, blue },
        { "google", 2, 4, red },
        { "google", 3, 4, blue },
        { "google", 5, 0, red },
        { "google", 3, 2, black },
        { "google", 6, 0, black },
        { "linkedin", 2, 1, blue },
        { "linkedin", 1, 3, red },
        { "linkedin", 4, 1, black },
        { "linkedin", 3, 3, green },
        { "hangout", 1, 0, blue },
        { "hangout", 0, 2, red },
        { "hangout", -1, 0, black },
        { "hangout", 2, 2, green },
    };
    for (const ColorCase& c : cases) {
        auto property = makeKind(c.kind);
        // A wanted value with no defined comparison, such as Facebook 8 or hangout -1, gives black
        // whatever the site holds.
        EXPECT_EQ(property->CompareColor(&c.wanted, &c.site), c.color)
            << c.kind << " wanted " << c.wanted << " site " << c.site;
    }
    // A null wanted pointer also gives black.
    const int one = 1;
    EXPECT_EQ(makeFacebook()->CompareColor(nullptr, &one), black);
}

// Two properties are the same only when they are of one kind and their values do not differ while
// both are defined.
TEST(PropertyComparisons, IsSameAsNeedsTheSameValueTypeAndDefinedDifference)
{
    CPermissionProp a, b;
    CBoolProp flag(0, 0);
    a.m_name = flag.m_name = QStringLiteral("FSame");
    // The same m_name is not enough when the kinds differ, checked in both directions.
    EXPECT_FALSE(a.IsSameAs(flag));
    EXPECT_FALSE(flag.IsSameAs(a));
    EXPECT_TRUE(a.IsSameAs(b)); // both undefined
    a.SetValue(FacebookFriends);
    EXPECT_TRUE(a.IsSameAs(b)); // one undefined
    b.SetValue(FacebookOnlyMe);
    EXPECT_FALSE(a.IsSameAs(b));
    b.SetValue(FacebookFriends);
    EXPECT_TRUE(a.IsSameAs(b));
    CGoogleHangoutProp hangout;
    CMessageTypesProp messages;
    EXPECT_FALSE(hangout.IsSameAs(messages)); // same numbers, different kinds
}

// Save writes the wanted value when one is defined, and otherwise the stored value.
TEST(PropertyDocuments, SaveOfAnUndefinedValueWritesTheStoredValue)
{
    pugi::xml_document document;
    document.append_child("Policy").append_child("General");
    CPermissionProp undefinedStored;
    undefinedStored.m_stored = FacebookUndefined;
    CPermissionProp storedFriends;
    storedFriends.m_stored = FacebookFriends;
    CPermissionProp defined;
    defined.m_stored = FacebookFriends;
    defined.SetValue(FacebookOnlyMe);
    ASSERT_TRUE(undefinedStored.Save(document, QStringLiteral("General"), QStringLiteral("EA")));
    ASSERT_TRUE(storedFriends.Save(document, QStringLiteral("General"), QStringLiteral("EB")));
    ASSERT_TRUE(defined.Save(document, QStringLiteral("General"), QStringLiteral("EC")));
    // Saving into a section the document lacks fails rather than creating it.
    EXPECT_FALSE(defined.Save(document, QStringLiteral("Missing"), QStringLiteral("ED")));
    const pugi::xml_node general = document.child("Policy").child("General");
    // Undefined on both sides still creates the element, only with empty text.
    EXPECT_STREQ(general.child_value("EA"), "");
    EXPECT_TRUE(general.child("EA"));
    EXPECT_STREQ(general.child_value("EB"), "Friends");
    EXPECT_STREQ(general.child_value("EC"), "Only Me");
}

// LoadStored of a write-only property fills m_site and m_policy as well as m_stored; a plain
// property takes only m_stored.
TEST(PropertyDocuments, LoadStoredOfAWriteOnlyPropertySetsAllThreeValues)
{
    pugi::xml_document document;
    auto general = document.append_child("Policy").append_child("General");
    general.append_child("FOnce").text().set("Yes");
    general.append_child("FEmpty");
    CBoolProp writeOnly(0, 0);
    writeOnly.m_writeOnly = 1;
    CBoolProp plain(0, 0);
    ASSERT_TRUE(writeOnly.LoadStored(document, QStringLiteral("General"), QStringLiteral("FOnce")));
    ASSERT_TRUE(plain.LoadStored(document, QStringLiteral("General"), QStringLiteral("FOnce")));
    EXPECT_EQ(writeOnly.m_site, 1);
    EXPECT_EQ(writeOnly.m_policy, 1);
    EXPECT_EQ(plain.m_stored, 1);
    EXPECT_EQ(plain.m_policy, 0);
    // An element with empty text fails to load, and so does an absent one.
    EXPECT_FALSE(plain.LoadStored(document, QStringLiteral("General"), QStringLiteral("FEmpty")));
    EXPECT_FALSE(plain.LoadPolicy(document, QStringLiteral("General"), QStringLiteral("FMissing")));
    // Neither failed load changed the stored value read from FOnce.
    EXPECT_EQ(plain.m_stored, 1);
}

// Follows one value through the copies: AcceptPolicy copies the wanted value to the site value,
// RevertToStored copies the stored value to the wanted value, and TakeSiteValue makes the site
// value the wanted one.
TEST(PropertyValues, CopyOperations)
{
    CPermissionProp p;
    p.m_stored = FacebookFriends;
    p.m_site = FacebookPublic;
    p.m_policy = FacebookOnlyMe;
    EXPECT_TRUE(p.DiffersFromSite());
    p.AcceptPolicy();
    EXPECT_EQ(p.m_site, FacebookOnlyMe);
    EXPECT_FALSE(p.DiffersFromSite());
    p.RevertToStored();
    EXPECT_EQ(p.m_policy, FacebookFriends);
    p.m_site = FacebookPublic;
    p.TakeSiteValue();
    EXPECT_EQ(p.GetValue(), FacebookPublic);
    p.SetValue(FacebookCloseFriends);
    // SetValue also marks the site value as unread by setting it to -1, which is why SiteText was
    // empty earlier.
    EXPECT_EQ(p.m_site, static_cast<EFacebookPermission>(-1));
}
