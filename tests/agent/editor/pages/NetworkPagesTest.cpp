// The customized pages of each network: captions and order, template ids, and for every
// control its id, its property, its kind, and its label and group as the label catalogue
// (which the reports use) names them.

#include "PagesFixture.h"

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/pages/SettingsPropertyPage.h"
#include "agent/reports/LabelCatalogue.h"

#include <QGroupBox>
#include <QLabel>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace Settings;

namespace {

// The kind of control a page must show for a property: a check box, or a list of a kind.
struct Kind {
    // Decides which of the two checks runs: a true value demands a CSettingsCheckBox, and a false
    // one demands a CPropertyComboBox whose Kind() equals combo.
    bool checkBox;
    // Compared only for lists, so the Permission value carried by Box is never checked.
    ComboKind combo;
};
constexpr Kind Box { true, ComboKind::Permission };
constexpr Kind Perm { false, ComboKind::Permission };
constexpr Kind GPerm { false, ComboKind::GooglePermission };
constexpr Kind NPerm { false, ComboKind::NetworkPermission };
constexpr Kind Hang { false, ComboKind::GoogleHangout };
constexpr Kind Vis { false, ComboKind::NetworkVisibility };
constexpr Kind Msg { false, ComboKind::MessageTypes };
constexpr Kind Inv { false, ComboKind::InvitationsPermission };

// One control a page must contain: the control id used to look it up on the page, and the settings
// property it must be bound to.
struct Expected {
    int id;
    std::string property;
    Kind kind;
};

// One page as CreateNetworkPages must return it. The position in the vector is its expected
// position among the pages, and the caption is also the page name looked up in the label
// catalogue.
struct ExpectedPage {
    QString caption;
    // The template id expected once a confirmed policy is stored and the legend is shown;
    // withoutLegend is the id when it is not.
    int withLegend;
    int withoutLegend;
    std::vector<Expected> controls;
};

// The Google+ notification rows: Email box, Phone box, row name.
std::vector<Expected> Rows(std::initializer_list<std::tuple<int, int, const char*>> rows)
{
    // Each tuple becomes two entries, the Email box first. For example, { 1207, 1216,
    // "MentionsYouInPost" } yields 1207 bound to "FEmailMentionsYouInPost" and 1216 bound to
    // "FPhoneMentionsYouInPost", both of kind Box.
    std::vector<Expected> controls;
    for (const auto& [email, phone, name] : rows) {
        controls.push_back({ email, std::string("FEmail") + name, Box });
        controls.push_back({ phone, std::string("FPhone") + name, Box });
    }
    return controls;
}

// Lists the pages in the order the tests index them, so reordering an entry here changes which
// created page it is compared with.
std::vector<ExpectedPage> ExpectedPages(const QString& network)
{
    // The match is exact and case-sensitive, which UnknownNetworkHasNoPages relies on when
    // "facebook" gets no pages.
    if (network == QLatin1String("Facebook"))
        return {
            { "Privacy", 178, 179,
                { { 1013, "EWhoCanSeeYourFuturePosts", Perm }, { 1160, "EWhoCanFollowMe", Perm },
                    { 1161, "EWhoCanSeeFriendList", Perm }, { 1162, "EWhoCanSeeStuffYouFollow", Perm },
                    { 1163, "EWhoCanSeeYourFollowers", Perm }, { 1006, "FLimitAudience", Box },
                    { 1202, "EWhoCanLookYouUpByEmail", Perm }, { 1016, "EWhoCanLookYouUpByPhone", Perm },
                    { 1030, "FPublicSearch", Box }, { 1158, "EWhoCanSendYouMessages", Perm },
                    { 1159, "EWhoCanSendYouFriendRequests", Perm }, { 1033, "FSecureBrowsing", Box } } },
            { "Tagging", 180, 181,
                { { 1145, "EWhoCanPostOnTimeline", Perm }, { 1146, "FReviewPostsFriendsTag", Box },
                    { 1148, "EWhoCanSeeTaggedPosts", Perm }, { 1149, "EWhoCanSeeOthersPosts", Perm },
                    { 1151, "EAddAudienceTaggedPosts", Perm }, { 1152, "EWhoCanSeeTagSuggestions", Perm },
                    { 1154, "FReviewOthersTagsBeforeAppear", Box } } },
            { "Apps", 108, 182,
                { { 1012, "FBio", Box }, { 1013, "FBirthday", Box }, { 1014, "FFamily", Box },
                    { 1015, "FInterestedIn", Box }, { 1016, "FReligious", Box }, { 1017, "FWebsite", Box },
                    { 1018, "FOnline", Box }, { 1019, "FStatus", Box }, { 1020, "FPhotos", Box },
                    { 1021, "FVideos", Box }, { 1022, "FLinks", Box }, { 1023, "FNotes", Box },
                    { 1024, "FHometown", Box }, { 1025, "FCity", Box }, { 1026, "FWork", Box },
                    { 1027, "FInterests", Box }, { 1028, "FActivity", Box }, { 1029, "FInstantPersonalization", Box },
                    { 1150, "EOldVersionsForMobile", Perm } } },
            { "App List", 136, 184,
                { { 1065, "EDefWhoCanSeeApps", Perm }, { 1066, "FDefRemoveNonrequired", Box },
                    { 1031, "FRemoveAllNonrequired", Box } } },
            { "Personal Info", 109, 183,
                { { 1040, "EAbout", Perm }, { 1041, "EBirthDate", Perm }, { 1042, "EBirthYear", Perm },
                    { 1055, "EFamily", Perm }, { 1155, "EQuotations", Perm }, { 1039, "ELanguage", Perm },
                    { 1037, "EReligion", Perm }, { 1156, "EPolitical", Perm }, { 1054, "ERelationship", Perm },
                    { 1038, "EInterestedIn", Perm }, { 1059, "EEmployer", Perm }, { 1060, "EUniversity", Perm },
                    { 1061, "ESchool", Perm }, { 1062, "ESkills", Perm }, { 1034, "ECity", Perm },
                    { 1035, "EHometown", Perm }, { 1044, "EMoved", Perm }, { 1043, "EEmails", Perm },
                    { 1049, "EPhones", Perm }, { 1051, "EIM", Perm }, { 1052, "EAddress", Perm },
                    { 1053, "EWebsite", Perm }, { 1036, "FShowMySex", Box } } },
            { "Productivity", 223, 224,
                { { 1182, "EWhoCanSeeThirdPartyAds", Perm }, { 1183, "EPairSocialActionsWithAdsFor", Perm },
                    { 1272, "FAutoplayVideos", Box }, { 1273, "FClearSearches", Box } } },
        };
    if (network == QLatin1String("LinkedIn"))
        return {
            { "Privacy", 185, 186,
                { { 1170, "FActivityBroadcast", Box }, { 1171, "EWhoCanSeeActivityFeed", NPerm },
                    { 1172, "EWhatOthersSee", Vis }, { 1173, "EWhoCanSeeConnections", NPerm },
                    { 1174, "EWhoCanSeePhoto", NPerm }, { 1175, "FDisplayViewersBox", Box },
                    { 1033, "FSecureBrowsing", Box } } },
            { "Communications", 219, 225,
                { { 1181, "FPartnerInMailMarketing", Box }, { 1171, "FPartnerInMailHiring", Box },
                    { 1173, "EMessageTypes", Msg }, { 1193, "FCareer", Box }, { 1194, "FExpertise", Box },
                    { 1195, "FConsulting", Box }, { 1196, "FBusiness", Box }, { 1197, "FVentures", Box },
                    { 1198, "FPersonal", Box }, { 1199, "FJob", Box }, { 1200, "FRequests", Box },
                    { 1172, "EWhoCanSendInvitations", Inv } } },
        };
    if (network == QLatin1String("Twitter"))
        return {
            { "Privacy", 217, 218,
                { { 1180, "FProtectTweets", Box }, { 1176, "FAddLocation", Box }, { 1177, "FLetOthersFindMe", Box },
                    { 1178, "FTailorTwitter", Box }, { 1179, "FTailorAdds", Box } } },
        };
    if (network == QLatin1String("Google+"))
        return {
            { "Privacy", 228, 229,
                { { 1205, "EWhoCanSendYouNotifications", GPerm }, { 1206, "EWhoCanCommentYourPosts", GPerm },
                    { 1262, "EHangoutCircles", Hang }, { 1212, "EHangoutEveryoneElse", Hang },
                    { 1213, "FGetNotifiedHangoutRequest", Box } } },
            { "Notifications (1)", 241, 243,
                Rows({ { 1207, 1216, "MentionsYouInPost" }, { 1208, 1217, "SharesPostWithYou" },
                    { 1209, 1220, "SharesPostFromYourCircle" }, { 1210, 1227, "CommentsYourPost" },
                    { 1211, 1228, "CommentsPostYouCommented" }, { 1212, 1229, "SharesYourContent" },
                    { 1213, 1230, "AddsYouToCircle" }, { 1214, 1231, "SuggestsTotAddToYorCircles" },
                    { 1215, 1232, "MyContactJoinsGplus" }, { 1222, 1233, "TagsYouInPhoto" },
                    { 1223, 1234, "TagsYourPhoto" }, { 1224, 1235, "SuggestsProfilePhoto" },
                    { 1226, 1237, "CommentsPhotoYouTaged" }, { 1225, 1236, "SharesPhotoWithYou" } }) },
            { "Notifications (2)", 242, 244,
                Rows({ { 1230, 1237, "InvitesYouToVideo" }, { 1231, 1238, "StartsHangoutWithYou" },
                    { 1232, 1239, "InvitesYouToEvent" }, { 1233, 1240, "RemindsAboutEvent" },
                    { 1234, 1241, "TakesActionOnYourEvent" }, { 1209, 1210, "InvitesYouToManagePages" },
                    { 1235, 1242, "InvitesYouToCommunity" }, { 1236, 1243, "SharesWithYourCommunity" } }) },
            { "General", 236, 235,
                { { 1238, "FShareEndorsements", Box }, { 1241, "FSubscriptFriends", Box },
                    { 1240, "FSubscriptOutside", Box }, { 1245, "FChangePresentation", Box },
                    { 1247, "FAddHashtags", Box }, { 1249, "FLocationSharing", Box } } },
            { "Profile", 238, 237,
                { { 1255, "FShowCommuntiesPosts", Box }, { 1254, "FShowInSearchResults", Box },
                    { 1256, "FAllowSendMessageFromProfile", Box }, { 1257, "EWhoCanSendMessageFromProfile", GPerm },
                    { 1020, "FShowProfileTabsPhotos", Box }, { 1021, "FShowProfileTabsVideos", Box },
                    { 1252, "FShowProfileTabsPlusOne", Box }, { 1253, "FShowProfileTabsReviews", Box } } },
            { "Photos", 239, 240,
                { { 1259, "FShowPhotosGeoLocation", Box }, { 1260, "FAllowDownloadPhotos", Box },
                    { 1261, "FFindMyFaceOnPhotos", Box }, { 1264, "FAutoApproveTags", Box },
                    { 1263, "FShowDrivePhotos", Box }, { 1267, "FAutoAwesomePhotos", Box } } },
        };
    // Any other network expects no pages, matching the empty list CreateNetworkPages must return
    // for it.
    return {};
}

// Scans the whole catalogue in order and returns the first entry whose network, page caption and
// property all match, or nullptr when none does. The UTF-16 network and page fields are converted
// before they are compared.
const Reports::LabelEntry* CatalogueEntry(const QString& network, const QString& page, const std::string& property)
{
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        if (QString::fromUtf16(entry.network) == network && QString::fromUtf16(entry.page) == page
            && property == entry.property)
            return &entry;
    }
    return nullptr;
}

// Strips whitespace and colons from both ends only, so " Who can see:" becomes "Who can see" while
// a colon inside the text stays. An all-space or all-colon text ends up empty.
QString Trimmed(QString text)
{
    while (!text.isEmpty() && (text.front().isSpace() || text.front() == QLatin1Char(':')))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Returns the title of the nearest enclosing QGroupBox, or an empty string if there is none. In
// that case the catalogue's group for the control must be empty too.
QString GroupTitleAround(QWidget* control)
{
    // Starts at the parent, so a widget that is itself a group box is not taken as its own group.
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(w))
            return group->title();
    }
    return {};
}

// The label a list is shown with: the static text whose buddy it is.
QLabel* LabelOf(QWidget* page, QWidget* list)
{
    // findChildren searches the whole subtree of the page, so a label nested in a group box is
    // found. The first label whose buddy is the list wins.
    const auto labels = page->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->buddy() == list)
            return label;
    }
    return nullptr;
}

// Parameterized by the network name. Each case builds that network's pages on a fresh PagesTest
// fixture.
class NetworkPagesTest : public PagesTest, public ::testing::WithParamInterface<const char*> { };

// Without StoreConfirmedPolicy the pages must use the withoutLegend template ids.
TEST_P(NetworkPagesTest, CaptionsTemplatesAndOrderFollowTheSheetTable)
{
    const QString network = QString::fromLatin1(GetParam());
    UseAccount(network);
    const PageList pages = CreateNetworkPages(network, context, parent.get());
    const auto expected = ExpectedPages(network);
    // Checked with ASSERT so that the loop below never indexes past the shorter of the two lists.
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].caption.toStdString());
        EXPECT_EQ(pages[i]->Caption(), expected[i].caption);
        // Each page must be a child of the fixture's window, which ShowWindow and the fixture's
        // teardown depend on.
        EXPECT_EQ(pages[i]->parent(), parent.get());
        // No stored policy: the site values are unknown, so no legend.
        EXPECT_EQ(pages[i]->TemplateId(), expected[i].withoutLegend);
        EXPECT_FALSE(pages[i]->HasLegend());
        EXPECT_EQ(pages[i]->Legend(), nullptr);
    }
}

// Walks from the expected table to the widgets. The reverse direction, from catalogue to widgets,
// is covered by EveryCataloguedPropertyHasAControlOnItsPage.
TEST_P(NetworkPagesTest, EveryControlHasItsIdPropertyKindAndCatalogueTexts)
{
    const QString network = QString::fromLatin1(GetParam());
    UseAccount(network);
    const PageList pages = CreateNetworkPages(network, context, parent.get());
    const auto expected = ExpectedPages(network);
    ASSERT_EQ(pages.size(), expected.size());
    // Only Google+ has the Email/Phone row pages, so isRow can only be true for that network.
    const bool notificationPage = network == QLatin1String("Google+");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        CSettingsPropertyPage* page = pages[i];
        const QString caption = expected[i].caption;
        for (const Expected& control : expected[i].controls) {
            SCOPED_TRACE(
                (caption + QStringLiteral(" / ")).toStdString() + std::to_string(control.id) + " " + control.property);
            QWidget* widget = Look::FindControl(page, control.id);
            ASSERT_NE(widget, nullptr);
            // A cross-cast from QWidget to the property-owner interface. A widget that is not
            // bound to any property fails here.
            auto* owner = dynamic_cast<IPropertyOwner*>(widget);
            ASSERT_NE(owner, nullptr);
            ASSERT_NE(owner->GetProperty(), nullptr);
            EXPECT_EQ(owner->GetProperty()->m_name.toStdString(), control.property);
            // Bound to the network's own object, not a copy.
            EXPECT_EQ(
                owner->GetProperty(), SiteSettingsOfNetwork(network)->Find(QString::fromStdString(control.property)));

            // Looked up by the expected caption, so the catalogue's page names must equal the page
            // captions exactly.
            const Reports::LabelEntry* entry = CatalogueEntry(network, caption, control.property);
            // Boxes may have no catalogue entry. Lists must have one, which is asserted further
            // down this branch.
            if (control.kind.checkBox) {
                auto* box = qobject_cast<CSettingsCheckBox*>(widget);
                ASSERT_NE(box, nullptr) << "not a check box";
                if (!entry)
                    continue; // a box the catalogue does not name (checked below)
                // A row box shows only "Email" or "Phone", so its catalogue label is compared
                // against the accessible name instead of the visible text.
                const bool isRow = notificationPage && caption.startsWith(QLatin1String("Notifications"));
                if (isRow) {
                    // rfind with position 0 is a prefix test. For example, "FEmailTagsYourPhoto"
                    // expects the text "Email" and "FPhoneTagsYourPhoto" expects "Phone".
                    EXPECT_EQ(box->text(), control.property.rfind("FEmail", 0) == 0 ? "Email" : "Phone");
                    EXPECT_EQ(box->accessibleName(), QString::fromUtf16(entry->label));
                } else {
                    // The visible text may carry surrounding spaces or a trailing colon, so it is
                    // trimmed before it is compared with the label.
                    EXPECT_EQ(Trimmed(box->text()), QString::fromUtf16(entry->label));
                }
            } else {
                auto* list = qobject_cast<CPropertyComboBox*>(widget);
                ASSERT_NE(list, nullptr) << "not a drop-down list";
                // The list kind decides which values the list offers. For example, LinkedIn's
                // EWhatOthersSee must be a NetworkVisibility list, not a Permission one.
                EXPECT_EQ(list->Kind(), control.kind.combo);
                ASSERT_NE(entry, nullptr);
                // A list has no text of its own; its label is the QLabel that names the list as
                // its buddy.
                QLabel* label = LabelOf(page, list);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(Trimmed(label->text()), QString::fromUtf16(entry->label));
            }
            // For boxes this is reached only when an entry was found, so the group title is
            // compared against the catalogue in every case that gets here.
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(GroupTitleAround(widget), QString::fromUtf16(entry->group));
        }
    }
}

// Every catalogue entry of this network must be bound by exactly one widget on the page named by
// the entry. This finds both missing controls and duplicate ones.
TEST_P(NetworkPagesTest, EveryCataloguedPropertyHasAControlOnItsPage)
{
    const QString network = QString::fromLatin1(GetParam());
    UseAccount(network);
    const PageList pages = CreateNetworkPages(network, context, parent.get());
    for (const Reports::LabelEntry& entry : Reports::LabelCatalogue()) {
        if (QString::fromUtf16(entry.network) != network)
            continue;
        SCOPED_TRACE(entry.property);
        CSettingsPropertyPage* page = nullptr;
        // If several pages shared a caption, the last one would be used.
        for (CSettingsPropertyPage* candidate : pages) {
            if (candidate->Caption() == QString::fromUtf16(entry.page))
                page = candidate;
        }
        ASSERT_NE(page, nullptr);
        // Counts over every descendant widget, not only over the ids in ExpectedPages, so a stray
        // second binding also fails.
        int owners = 0;
        const auto widgets = page->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            auto* owner = dynamic_cast<IPropertyOwner*>(widget);
            if (owner && owner->GetProperty() && owner->GetProperty()->m_name == QLatin1String(entry.property))
                ++owners;
        }
        // Zero means the property has no control on its page; two or more means it is bound twice.
        EXPECT_EQ(owners, 1);
    }
}

// Once a confirmed policy is stored, every page must switch to its withLegend template and create
// a legend as its own child.
TEST_P(NetworkPagesTest, KnownSiteValuesUseTheTemplatesWithTheLegend)
{
    const QString network = QString::fromLatin1(GetParam());
    UseAccount(network);
    // Must come before CreateNetworkPages, because the template and the legend are chosen when the
    // pages are built.
    StoreConfirmedPolicy();
    const PageList pages = CreateNetworkPages(network, context, parent.get());
    const auto expected = ExpectedPages(network);
    ASSERT_EQ(pages.size(), expected.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(expected[i].caption.toStdString());
        EXPECT_EQ(pages[i]->TemplateId(), expected[i].withLegend);
        EXPECT_TRUE(pages[i]->HasLegend());
        ASSERT_NE(pages[i]->Legend(), nullptr);
        // The legend must be a direct child of the page, since
        // LegendSitsAtTheBottomAfterEveryResize measures its geometry in page coordinates.
        EXPECT_EQ(pages[i]->Legend()->parentWidget(), pages[i]);
    }
}

// Runs all four parameterized tests once for each network.
INSTANTIATE_TEST_SUITE_P(
    Networks, NetworkPagesTest, ::testing::Values("Facebook", "LinkedIn", "Twitter", "Google+"), [](const auto& info) {
        // Test names may contain only letters, digits and underscores, so "Google+" is named
        // "Google". The parameter passed to the test keeps the '+'.
        return std::string(info.param) == "Google+" ? std::string("Google") : std::string(info.param);
    });

// A stored policy that is still flagged as new counts as not yet confirmed from the site, so there
// is no legend.
TEST_F(PagesTest, ANewPolicyShowsNoLegendEvenWhenStored)
{
    UseAccount(QStringLiteral("Facebook"));
    ASSERT_TRUE(settings.SavePolicy());
    // StoreConfirmedPolicy would set this to 0; setting 1 marks the stored policy as new.
    settings.m_newPolicy = 1;
    const PageList pages = CreateNetworkPages(QStringLiteral("Facebook"), context, parent.get());
    ASSERT_FALSE(pages.empty());
    // 179 is the withoutLegend id of Facebook's first page, Privacy, in ExpectedPages.
    EXPECT_EQ(pages.front()->TemplateId(), 179);
    EXPECT_EQ(pages.front()->Legend(), nullptr);
}

TEST_F(PagesTest, UnknownNetworkHasNoPages)
{
    UseAccount(QStringLiteral("Facebook"));
    // The lowercase name shows that the network match is case-sensitive. An unlisted name gets no
    // pages either.
    EXPECT_TRUE(CreateNetworkPages(QStringLiteral("facebook"), context, parent.get()).empty());
    EXPECT_TRUE(CreateNetworkPages(QStringLiteral("MySpace"), context, parent.get()).empty());
}

TEST_F(PagesTest, FacebookSecureBrowsingBoxIsHiddenAndDisabled)
{
    UseAccount(QStringLiteral("Facebook"));
    const PageList pages = CreateNetworkPages(QStringLiteral("Facebook"), context, parent.get());
    ASSERT_FALSE(pages.empty());
    // 1033 is FSecureBrowsing on the first Facebook page, Privacy. It is still created and bound,
    // but neither shown nor usable.
    auto* box = Look::FindControl<CSettingsCheckBox>(pages.front(), 1033);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isHidden());
    EXPECT_FALSE(box->isEnabled());
    // Every other control of the page is offered.
    auto* limit = Look::FindControl<CSettingsCheckBox>(pages.front(), 1006);
    // 1006 (FLimitAudience) on the same page serves as the contrast, showing that hiding is
    // limited to the secure-browsing box.
    ASSERT_NE(limit, nullptr);
    EXPECT_FALSE(limit->isHidden());
}

TEST_F(PagesTest, GroupTitlesAreBoldAndTheirControlsAreNot)
{
    UseAccount(QStringLiteral("Twitter"));
    const PageList pages = CreateNetworkPages(QStringLiteral("Twitter"), context, parent.get());
    ASSERT_EQ(pages.size(), 1u);
    const auto groups = pages.front()->findChildren<QGroupBox*>();
    ASSERT_FALSE(groups.isEmpty());
    for (QGroupBox* group : groups)
        EXPECT_TRUE(group->font().bold()) << group->title().toStdString();
    auto* box = Look::FindControl<CSettingsCheckBox>(pages.front(), 1180);
    ASSERT_NE(box, nullptr);
    // The box inside a bold group must still use a normal font, so the bold title font must not
    // reach the group's controls.
    EXPECT_FALSE(box->font().bold());
}

TEST_F(PagesTest, LegendSitsAtTheBottomAfterEveryResize)
{
    UseAccount(QStringLiteral("Twitter"));
    StoreConfirmedPolicy();
    const PageList pages = CreateNetworkPages(QStringLiteral("Twitter"), context, parent.get());
    ASSERT_EQ(pages.size(), 1u);
    CSettingsPropertyPage* page = pages.front();
    ASSERT_NE(page->Legend(), nullptr);
    for (const QSize size : { QSize(500, 420), QSize(620, 560) }) {
        ShowWindow(page, size);
        const QRect legend = page->Legend()->geometry();
        // QRect::bottom() is top + height - 1, hence the + 1. At 500x420 the legend must end at y
        // 413 and be 486 wide.
        EXPECT_EQ(legend.bottom() + 1, size.height() - 7);
        // The width must follow the page on every resize, not only the first one.
        EXPECT_EQ(legend.width(), size.width() - 14);
        EXPECT_TRUE(page->Legend()->isVisible());
    }
}

// The placeholders must be filled from the page's network, not from the current account. The
// Facebook account makes any mix-up visible.
TEST_F(PagesTest, PlaceholdersAreFilledWithTheNetworkOfThePage)
{
    // The current account is Facebook's; the LinkedIn pages still say LinkedIn.
    UseAccount(QStringLiteral("Facebook"));
    // Stores a confirmed policy, so the legend and its texts are also created and checked.
    StoreConfirmedPolicy();
    const PageList pages = CreateNetworkPages(QStringLiteral("LinkedIn"), context, parent.get());
    ASSERT_FALSE(pages.empty());
    const auto widgets = pages.front()->findChildren<QWidget*>();
    // Counts the non-empty label and button texts. The final check makes sure the loop did not
    // pass vacuously on a page without texts.
    int texts = 0;
    for (QWidget* widget : widgets) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        if (text.isEmpty())
            continue;
        ++texts;
        // A token still present means the placeholder was not replaced.
        EXPECT_FALSE(text.contains(QLatin1String("[ORGNAME]"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("[PRODUCTNAME]"))) << text.toStdString();
    }
    EXPECT_GT(texts, 5);
}

} // namespace
