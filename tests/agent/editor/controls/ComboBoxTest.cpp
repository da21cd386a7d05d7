/*
 * Checks CPropertyComboBox against real settings properties from ControlsFixture. Each test looks
 * up a property by network and name and sets its wanted and site values directly with SetValues.
 * It then builds the combo on the fixture's page and inspects the items, the selection, the
 * enabled state and the property afterwards. Choose stands for a user choice, which is the path
 * that writes the wanted value; construction, Bind, RefreshFromSettings and SendRefresh only
 * reselect. SiteOf tells a write from a read, because a write through SetValue leaves the site
 * value at -1.
 */
#include "ControlsFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace ControlsTest;
using namespace Settings;

namespace {

class PropertyComboBox : public ControlsFixture {
protected:
    // The user picks item index in the list (the activated signal is what a click or a key
    // press in the list ends with).
    static void Choose(CPropertyComboBox& combo, int index)
    {
        // The index is set before activated is emitted, so currentIndex already matches the
        // emitted index when the combo handles the signal, as after a real click.
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }

    // Collects the visible labels in list order, so one EXPECT_EQ checks both which items are
    // listed and their order.
    static QStringList Texts(const QComboBox& combo)
    {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts << combo.itemText(i);
        return texts;
    }

    // ItemValue is the property value behind a row and can differ from the row index: the
    // Permission list has values 0, 1, 2, 4, 6 on rows 0 to 4.
    static QList<int> Values(const CPropertyComboBox& combo)
    {
        QList<int> values;
        for (int i = 0; i < combo.count(); ++i)
            values << combo.ItemValue(i);
        return values;
    }

    // Appends an app entry to m_settings.m_facebook.m_apps with the given wanted and site values
    // on its m_FNonrequired flag, and returns it so the Interaction combo can bind to that flag.
    CAppEntry& App(const QString& name, int wanted, int site)
    {
        CAppEntry& app = m_settings.m_facebook.m_apps.emplace_back();
        app.m_name = name;
        app.m_FNonrequired.m_policy = wanted;
        app.m_FNonrequired.m_site = site;
        return app;
    }
};

// One row of the table test: the combo kind, the property to bind by network and name, the wanted
// value set before construction, and the expected labels, item values and selected row.
struct KindCase {
    ComboKind kind;
    const char* network;
    const char* property;
    int wanted;
    QStringList texts;
    QList<int> values;
    // A row index, not a value: Close Friends has value 4 but sits on row 3 of the Permission
    // list.
    int selected;
};

} // namespace

TEST_F(PropertyComboBox, EachKindListsItsLabelsAndSelectsTheWantedValue)
{
    const KindCase cases[] = {
        { ComboKind::Permission, "Facebook", "EWhoCanFollowMe", FacebookCloseFriends,
            { "Public", "Friends of Friends", "Friends", "Close Friends", "Only Me" }, { 0, 1, 2, 4, 6 }, 3 },
        { ComboKind::GooglePermission, "Google+", "EWhoCanCommentYourPosts", GoogleOnlyYou,
            { "Anyone", "Extended Circles", "Your Circles", "Only You" }, { 0, 1, 2, 4 }, 3 },
        { ComboKind::NetworkPermission, "LinkedIn", "EWhoCanSeePhoto", LinkedInYourNetwork,
            { "Everyone", "Your Network", "Your Connections", "Only You" }, { 0, 1, 2, 3 }, 1 },
        { ComboKind::GoogleHangout, "Google+", "EHangoutCircles", HangoutSendRequest,
            { "Hangout With You", "Invite Only", "Ignore" }, { 0, 1, 2 }, 1 },
        { ComboKind::NetworkVisibility, "LinkedIn", "EWhatOthersSee", VisibilityTotallyAnonymous,
            { "Your name and headline", "Anonymous characteristics such as industry and title",
                "You will be totally anonymous" },
            { 0, 1, 2 }, 2 },
        { ComboKind::MessageTypes, "LinkedIn", "EMessageTypes", MessageTypesIntroductionsInMail,
            { "Introductions and InMail only (Recommended)", "Introductions only" }, { 0, 1 }, 0 },
        { ComboKind::InvitationsPermission, "LinkedIn", "EWhoCanSendInvitations", InvitationsKnowEmailOrImported,
            { "Anyone", "Only people who know your email or appear in imported contacts",
                "Only people who appear in imported contacts" },
            { 0, 1, 2 }, 1 },
    };
    // Each case builds a fresh combo with the site value set to 0, so the selection depends only
    // on the wanted value.
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.property);
        IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.property));
        SetValues(property, c.wanted, 0);
        CPropertyComboBox combo(c.kind, property, m_settings, m_page.get());
        EXPECT_EQ(Texts(combo), c.texts);
        EXPECT_EQ(Values(combo), c.values);
        EXPECT_EQ(combo.currentIndex(), c.selected);
        EXPECT_TRUE(combo.isEnabled());
        EXPECT_EQ(property->GetValue(), c.wanted); // attaching writes nothing
        // The site value is still 0, not -1, so building the combo did not go through SetValue.
        EXPECT_EQ(SiteOf(property), 0);
    }
}

TEST_F(PropertyComboBox, InteractionListShowsTheAppsFlagAndIsEnabledOnlyWhileTheSiteValueIsOne)
{
    CAppEntry& quiz = App(QStringLiteral("Quiz"), 1, 1);
    CAppEntry& game = App(QStringLiteral("Game"), 0, 0);
    // The Interaction kind binds straight to an app's flag instead of a property looked up by
    // name; the trailing false is what DrawsFocusRect reports below.
    CPropertyComboBox combo(ComboKind::Interaction, &quiz.m_FNonrequired, m_settings, m_page.get(), false);
    EXPECT_EQ(Texts(combo), (QStringList { "Required only", "Nonrequired" }));
    // Quiz's wanted value 1 selects row 1, Nonrequired.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_FALSE(combo.DrawsFocusRect());

    // Rebinding to Game (wanted 0, site 0) reselects row 0 and disables the box, because its site
    // value is not 1.
    combo.Bind(&game.m_FNonrequired);
    EXPECT_EQ(combo.GetProperty(), &game.m_FNonrequired);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.isEnabled()) << "an app without nonrequired interactions";

    combo.Bind(&quiz.m_FNonrequired);
    EXPECT_TRUE(combo.isEnabled());
    // The user's choice is written; the app keeps its site value, so the editor stays usable.
    Choose(combo, 0);
    EXPECT_EQ(quiz.m_FNonrequired.m_policy, 0);
    EXPECT_EQ(quiz.m_FNonrequired.m_site, 1);
    // The refresh after the write still finds site 1, so the box stays enabled and row 0 stays
    // selected.
    combo.RefreshFromSettings();
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(PropertyComboBox, SpecificPeopleIsListedOnlyWhileItIsTheWantedOrTheSiteValue)
{
    struct Case {
        ComboKind kind;
        const char* network;
        const char* property;
        int specificPeople;
        int wanted;
        int site;
        bool listed;
        int selectedValue; // -1: none
    };
    // Specific People is listed when either the wanted or the site value equals it. With wanted 2
    // and site 2 it is absent, and with wanted 6 and an undefined site it is absent too.
    const Case cases[] = {
        { ComboKind::Permission, "Facebook", "EAbout", 5, 5, 2, true, 5 },
        { ComboKind::Permission, "Facebook", "EAbout", 5, 2, 5, true, 2 },
        { ComboKind::Permission, "Facebook", "EAbout", 5, 2, 2, false, 2 },
        { ComboKind::Permission, "Facebook", "EAbout", 5, 6, FacebookUndefined, false, 6 },
        { ComboKind::GooglePermission, "Google+", "EWhoCanSendYouNotifications", 3, 3, 0, true, 3 },
        { ComboKind::GooglePermission, "Google+", "EWhoCanSendYouNotifications", 3, 1, 3, true, 1 },
        { ComboKind::GooglePermission, "Google+", "EWhoCanSendYouNotifications", 3, 1, 1, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.property << " wanted " << c.wanted << " site " << c.site);
        IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.property));
        SetValues(property, c.wanted, c.site);
        CPropertyComboBox combo(c.kind, property, m_settings, m_page.get());
        const int item = combo.findText(QStringLiteral("Specific People"));
        EXPECT_EQ(item >= 0, c.listed);
        if (item >= 0) {
            EXPECT_EQ(combo.ItemValue(item), c.specificPeople);
        }
        // The current row's value is the wanted value even when Specific People is listed only
        // because of the site value (wanted 2, site 5).
        EXPECT_EQ(combo.ItemValue(combo.currentIndex()), c.selectedValue);
    }
}

TEST_F(PropertyComboBox, AWantedValueWithoutALabelSelectsNothing)
{
    // Family (3) is parsed from the site but not offered; Custom (7) and undefined (8) have no
    // label either.
    for (int wanted : { 3, int(FacebookCustom), int(FacebookUndefined) }) {
        SCOPED_TRACE(wanted);
        IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EFamily"));
        // Site 2 keeps Specific People out, so the list holds exactly the five Permission items
        // checked below.
        SetValues(property, wanted, 2);
        CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
        EXPECT_EQ(combo.count(), 5);
        // No row matches, so the index is -1, and the wanted value is left as it was rather than
        // replaced by a listed one.
        EXPECT_EQ(combo.currentIndex(), -1);
        EXPECT_EQ(property->GetValue(), wanted);
    }
    // The index kinds: an undefined wanted value selects nothing.
    IProperty* hangout = Property(QStringLiteral("Google+"), QStringLiteral("EHangoutEveryoneElse"));
    SetValues(hangout, HangoutUndefined, HangoutIgnore);
    CPropertyComboBox combo(ComboKind::GoogleHangout, hangout, m_settings, m_page.get());
    EXPECT_EQ(combo.count(), 3);
    // A defined site value (Ignore) does not lead to a selection when the wanted value is
    // undefined.
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(PropertyComboBox, TheUsersChoiceWritesTheItemsValueIntoTheWantedValue)
{
    struct Case {
        ComboKind kind;
        const char* network;
        const char* property;
        const char* chosen;
        int written;
    };
    const Case cases[] = {
        { ComboKind::Permission, "Facebook", "EWhoCanSeeFriendList", "Only Me", FacebookOnlyMe },
        { ComboKind::Permission, "Facebook", "EWhoCanSeeFriendList", "Close Friends", FacebookCloseFriends },
        { ComboKind::GooglePermission, "Google+", "EWhoCanSendMessageFromProfile", "Only You", GoogleOnlyYou },
        { ComboKind::NetworkPermission, "LinkedIn", "EWhoCanSeeConnections", "Your Connections",
            LinkedInYourConnections },
        { ComboKind::GoogleHangout, "Google+", "EHangoutCircles", "Ignore", HangoutIgnore },
        { ComboKind::NetworkVisibility, "LinkedIn", "EWhatOthersSee", "Your name and headline",
            VisibilityNameHeadline },
        { ComboKind::MessageTypes, "LinkedIn", "EMessageTypes", "Introductions only", MessageTypesIntroductionsOnly },
        { ComboKind::InvitationsPermission, "LinkedIn", "EWhoCanSendInvitations",
            "Only people who appear in imported contacts", InvitationsImportedOnly },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        IProperty* property = Property(QString::fromLatin1(c.network), QString::fromLatin1(c.property));
        // Both values start at 1. Where the chosen value is also 1 (Introductions only, the second
        // MessageTypes item), only the site value dropping to -1 shows that a write happened.
        SetValues(property, 1, 1);
        CPropertyComboBox combo(c.kind, property, m_settings, m_page.get());
        // The row is found by its label, so the table does not depend on row positions.
        Choose(combo, combo.findText(QString::fromLatin1(c.chosen)));
        EXPECT_EQ(property->GetValue(), c.written);
        EXPECT_EQ(SiteOf(property), -1) << "written through SetValue";
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.chosen));
    }
}

TEST_F(PropertyComboBox, AKeyPressInTheClosedListWritesTheNextValue)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EWhoCanSeeStuffYouFollow"));
    // The box starts on Friends (row 2). Down moves to the next row, Close Friends (value 4), and
    // the test expects that value written, so key navigation in the closed list counts as a user
    // choice.
    SetValues(property, FacebookFriends, FacebookFriends);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Close Friends"));
    EXPECT_EQ(property->GetValue(), FacebookCloseFriends);
}

TEST_F(PropertyComboBox, RefreshSelectsTheNewWantedValueAndNeverWrites)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EWhoCanSeeYourFollowers"));
    SetValues(property, FacebookPublic, FacebookFriends);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
    // Connected after construction, so only the selection changes caused by the refreshes below
    // are counted.
    QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);

    // The values cover a labelled one (Only Me), the unlabelled 3, which must select nothing, and
    // Specific People, which becomes listed once it is the wanted value.
    for (int wanted : { int(FacebookOnlyMe), 3, int(FacebookFriendsOfFriends), int(FacebookSpecificPeople) }) {
        SCOPED_TRACE(wanted);
        SetValues(property, wanted, FacebookFriends);
        // The refresh is sent to the page and reaches the combo as its child.
        SendRefresh(m_page.get());
        EXPECT_EQ(property->GetValue(), wanted);
        EXPECT_EQ(SiteOf(property), FacebookFriends) << "a write would mark the site value as not read";
        // The expected text comes from the same display-text function, so an empty label means the
        // combo must have no current row.
        const QString label = FacebookPermissionDisplayText(static_cast<EFacebookPermission>(wanted));
        EXPECT_EQ(combo.currentText(), label);
        EXPECT_EQ(combo.currentIndex() >= 0, !label.isEmpty());
    }
    EXPECT_GE(changed.count(), 4); // the selection moved each time, and still nothing was written
}

TEST_F(PropertyComboBox, RemoveValueDropsTheItemAndKeepsTheSelectionOnTheWantedValue)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EBirthYear"));
    SetValues(property, FacebookOnlyMe, FacebookOnlyMe);
    CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());

    // Close Friends (4) is dropped; Only Me is still listed, so it stays selected.
    combo.RemoveValue(FacebookCloseFriends);
    EXPECT_EQ(combo.findText(QStringLiteral("Close Friends")), -1);
    EXPECT_EQ(Values(combo), (QList<int> { 0, 1, 2, 6 }));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Only Me"));
    EXPECT_EQ(property->GetValue(), FacebookOnlyMe);

    // Removed values stay out when the list is filled again.
    combo.Bind(property);
    combo.RefreshFromSettings();
    EXPECT_EQ(Values(combo), (QList<int> { 0, 1, 2, 6 }));

    // Removing the wanted value itself leaves no row to select, and the property keeps Only Me.
    combo.RemoveValue(FacebookOnlyMe);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(property->GetValue(), FacebookOnlyMe);

    // The index kinds have no value set to remove from.
    IProperty* hangout = Property(QStringLiteral("Google+"), QStringLiteral("EHangoutCircles"));
    SetValues(hangout, HangoutIgnore, HangoutIgnore);
    CPropertyComboBox index(ComboKind::GoogleHangout, hangout, m_settings, m_page.get());
    index.RemoveValue(HangoutWithYou);
    EXPECT_EQ(index.count(), 3);
    EXPECT_EQ(index.currentIndex(), 2);
}

TEST_F(PropertyComboBox, APropertyOfAnotherKindLeavesTheListEmptyAndDisabled)
{
    // FBio has a type other than the one the Permission kind needs, so the combo has no bound
    // property, no items and is disabled.
    IProperty* flag = Property(QStringLiteral("Facebook"), QStringLiteral("FBio"));
    CPropertyComboBox combo(ComboKind::Permission, flag, m_settings, m_page.get());
    EXPECT_EQ(combo.GetProperty(), nullptr);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.isEnabled());
}

TEST_F(PropertyComboBox, SpecificPeopleLeavesTheListWhenThePageIsBuiltAgainAfterAnotherChoice)
{
    IProperty* property = Property(QStringLiteral("Facebook"), QStringLiteral("EPolitical"));
    // Wanted Specific People with site Friends: Specific People is listed only because it is the
    // wanted value.
    SetValues(property, FacebookSpecificPeople, FacebookFriends);
    {
        CPropertyComboBox combo(ComboKind::Permission, property, m_settings, m_page.get());
        EXPECT_EQ(combo.currentText(), QStringLiteral("Specific People"));
        Choose(combo, combo.findText(QStringLiteral("Friends")));
        EXPECT_EQ(property->GetValue(), FacebookFriends);
        EXPECT_GE(combo.findText(QStringLiteral("Specific People")), 0) << "the open page keeps its items";
    }
    // After the write the wanted value is Friends and the site value is -1, so Specific People
    // matches neither and the rebuilt box leaves it out.
    CPropertyComboBox rebuilt(ComboKind::Permission, property, m_settings, m_page.get());
    EXPECT_EQ(rebuilt.findText(QStringLiteral("Specific People")), -1);
    EXPECT_EQ(rebuilt.currentText(), QStringLiteral("Friends"));
}
