// The "Manage Settings..." menu of each network and what its commands do to the settings object
// and to the controls that show it.

#include "SheetFixture.h"

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "platform/paths/Paths.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace Settings;

namespace {

struct MenuCase {
    const char* network;
    bool newPolicy;
    int presetToStore;
    int menuId;
    // Command ids expected in the "Set privacy level" sub-menu, in menu order. Networks with two
    // levels have only the middle two.
    std::vector<int> levelCommands;
};

class ManageMenu : public SheetTest, public ::testing::WithParamInterface<MenuCase> { };

const MenuCase kMenuCases[] = {
    { "Facebook", false, 159, 132, { 32772, 32774, 32775, 32777 } },
    { "Facebook", true, 159, 132, { 32772, 32774, 32775, 32777 } },
    { "LinkedIn", false, 215, 137, { 32774, 32775 } },
    { "Twitter", true, 219, 138, { 32774, 32775 } },
    { "Google+", false, 221, 139, { 32772, 32774, 32775, 32777 } },
};

// Collects the menu's own actions in order, skipping those for which CommandOf returns 0.
std::vector<int> CommandsOf(const QMenu* menu)
{
    std::vector<int> commands;
    for (QAction* action : menu->actions()) {
        if (const int command = CommandOf(action))
            commands.push_back(command);
    }
    return commands;
}

// A Facebook account whose stored policy is 159, whose site shows preset 161, and whose
// wanted values (not yet saved) are preset 160: every command then moves the values somewhere
// visible.
void PrepareThreeWayFacebook(CSettings& settings)
{
    // AcceptPolicy on every site property makes the site side hold preset 161.
    ASSERT_TRUE(settings.LoadPreset(161));
    for (const auto& [name, property] : settings.GetSiteSettings())
        property->AcceptPolicy();
    ASSERT_TRUE(settings.LoadPreset(159));
    // Preset 159 becomes the stored policy.
    ASSERT_TRUE(settings.SavePolicy());
    // The stored policy counts as confirmed rather than new.
    settings.m_newPolicy = 0;
    // The in-memory values are now preset 160, which is never saved.
    ASSERT_TRUE(settings.LoadPreset(160));
}

} // namespace

TEST_P(ManageMenu, ItemsPerNetworkAndPolicyState)
{
    const MenuCase& c = GetParam();
    const QString network = QString::fromLatin1(c.network);
    UseAccount(network);
    StorePolicy(c.presetToStore);
    m_settings.m_newPolicy = c.newPolicy ? 1 : 0;
    CSettingsPropertySheet& sheet = Open(0);
    std::unique_ptr<QMenu> menu = sheet.BuildManageMenu();

    EXPECT_EQ(menu->objectName(), QStringLiteral("m%1").arg(c.menuId));
    // The expected top level is 32800, then 32801 only for a confirmed policy, then 32792 and
    // 32793. The comparison below also checks their order.
    std::vector<int> top { 32800 };
    if (!c.newPolicy)
        top.push_back(32801);
    top.insert(top.end(), { 32792, 32793 });
    EXPECT_EQ(CommandsOf(menu.get()), top);
    EXPECT_EQ(FindCommand(menu.get(), 32800)->text(), QStringLiteral("Show current Lumiveil settings"));
    EXPECT_FALSE(FindCommand(menu.get(), 32800)->icon().isNull());
    if (!c.newPolicy) {
        QAction* useCurrent = FindCommand(menu.get(), 32801);
        EXPECT_EQ(useCurrent->text(), QStringLiteral("Use current %1 settings as Lumiveil settings").arg(network));
        EXPECT_EQ(useCurrent->objectName(), QStringLiteral("c32801"));
        EXPECT_FALSE(useCurrent->icon().isNull());
    }
    auto* levels = menu->findChild<QMenu*>(QStringLiteral("levelMenu"));
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->title(), QStringLiteral("Set privacy level"));
    EXPECT_EQ(CommandsOf(levels), c.levelCommands);
    // Without restore points there is no restore sub-menu.
    EXPECT_EQ(menu->findChild<QMenu*>(QStringLiteral("restoreMenu")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, ManageMenu, ::testing::ValuesIn(kMenuCases), [](const ::testing::TestParamInfo<MenuCase>& info) {
        // The '+' is dropped and the policy state appended, giving names such as
        // "GoogleConfirmed".
        QString name = QString::fromLatin1(info.param.network).remove(QLatin1Char('+'));
        return (name + (info.param.newPolicy ? QStringLiteral("NewPolicy") : QStringLiteral("Confirmed")))
            .toStdString();
    });

TEST_F(SheetTest, ManageButtonOpensTheMenuAndRunsTheChosenCommand)
{
    UseAccount(QStringLiteral("Facebook"));
    PrepareThreeWayFacebook(m_settings);
    CSettingsPropertySheet& sheet = Open(0);
    sheet.show();
    QString shownMenu;
    // The click below pops the menu up in its own event loop, where this timer fires. It picks
    // 32800 and triggers it with Return. Without a popup it returns, and the checks below fail
    // instead.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        shownMenu = menu->objectName();
        menu->setActiveAction(FindCommand(menu, 32800));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::mouseClick(sheet.ManageButton(), Qt::LeftButton);
    EXPECT_EQ(shownMenu, QStringLiteral("m132"));
    // Command 32800 puts back the stored 159, replacing the unsaved 160.
    EXPECT_TRUE(m_settings.IsPreset(159)); // back to the stored policy
}

TEST_F(SheetTest, EachCommandChangesTheSettingsAndTheControlsFollow)
{
    struct Case {
        int command;
        int futurePosts; // EWhoCanSeeYourFuturePosts afterwards (control 1013)
        int friendList; // EWhoCanSeeFriendList afterwards (control 1161)
        int matchingPreset; // the preset the policy then equals; 0 when none is expected
        bool done;
    };
    // Commands 32800 and 1067 both return to the stored 159, and 32801 takes the site's values.
    // The four level commands give presets 158 to 161 in order. 33010 with no restore point and
    // the non-command 40000 return false and leave preset 160.
    const Case cases[] = {
        { 32800, FacebookFriends, FacebookFriends, 159, true }, // the stored policy
        { 1067, FacebookFriends, FacebookFriends, 159, true },
        { 32801, FacebookPublic, FacebookPublic, 0, true }, // the site's values
        { 32772, FacebookCloseFriends, FacebookFriends, 158, true },
        { 32774, FacebookFriends, FacebookFriends, 159, true },
        { 32775, FacebookPublic, FacebookFriendsOfFriends, 160, true },
        { 32777, FacebookPublic, FacebookPublic, 161, true },
        { 33010, FacebookPublic, FacebookFriendsOfFriends, 160, false }, // no restore point
        { 40000, FacebookPublic, FacebookFriendsOfFriends, 160, false }, // not a command
    };
    UseAccount(QStringLiteral("Facebook"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case prepares the settings again and opens a new sheet, since every command changes
        // m_settings.
        PrepareThreeWayFacebook(m_settings);
        CSettingsPropertySheet& sheet = Open(0);
        auto* futurePosts = Look::FindControl<CPropertyComboBox>(NetworkPage(0), 1013);
        auto* friendList = Look::FindControl<CPropertyComboBox>(NetworkPage(0), 1161);
        ASSERT_NE(futurePosts, nullptr);
        ASSERT_NE(friendList, nullptr);
        // This precondition confirms that the controls start on preset 160's friend-list value.
        ASSERT_EQ(friendList->currentData().toInt(), FacebookFriendsOfFriends);

        EXPECT_EQ(sheet.RunCommand(c.command), c.done);
        EXPECT_EQ(m_settings.m_facebook.m_EWhoCanSeeYourFuturePosts.GetValue(), c.futurePosts);
        EXPECT_EQ(m_settings.m_facebook.m_EWhoCanSeeFriendList.GetValue(), c.friendList);
        if (c.matchingPreset) {
            EXPECT_TRUE(m_settings.IsPreset(c.matchingPreset));
        }
        // The combo boxes must show the new values without reopening the sheet.
        EXPECT_EQ(futurePosts->currentData().toInt(), c.futurePosts);
        EXPECT_EQ(friendList->currentData().toInt(), c.friendList);
        m_sheet.reset();
    }
}

TEST_F(SheetTest, LevelCommandsOfLevelsTheNetworkLacksDoNothing)
{
    UseAccount(QStringLiteral("LinkedIn"));
    StorePolicy(214);
    CSettingsPropertySheet& sheet = Open(0);
    // This snapshot proves that the refused level commands change nothing.
    const QString before = m_settings.BuildPolicyDocument();
    EXPECT_FALSE(sheet.RunCommand(32772));
    EXPECT_FALSE(sheet.RunCommand(32777));
    EXPECT_EQ(m_settings.BuildPolicyDocument(), before);
    // On LinkedIn, 32774 loads preset 215.
    EXPECT_TRUE(sheet.RunCommand(32774));
    EXPECT_TRUE(m_settings.IsPreset(215));
}

TEST_F(SheetTest, RestoreMenuListsAtMostElevenPointsAndLoadsTheChosenOne)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    // Thirteen restore points; the one at index 2 holds a distinct value.
    const QString recommended = m_settings.BuildPolicyDocument();
    // The second document differs from the first only in EAbout. RevertAll then puts the in-memory
    // values back before the sheet opens.
    m_settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe);
    const QString distinct = m_settings.BuildPolicyDocument();
    m_settings.RevertAll();
    QStringList names;
    for (int i = 0; i < 13; ++i) {
        // The names are distinct and grow with i, with the index zero-padded to two digits.
        names << QStringLiteral("2014-03-%1 09:00:00").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Only the restore point at index 2 holds the changed document.
        WriteRestorePoint(names.last(), i == 2 ? distinct : recommended);
    }
    CSettingsPropertySheet& sheet = Open(0);
    std::unique_ptr<QMenu> menu = sheet.BuildManageMenu();
    auto* restore = menu->findChild<QMenu*>(QStringLiteral("restoreMenu"));
    ASSERT_NE(restore, nullptr);
    EXPECT_EQ(restore->title(), QStringLiteral("Restore previous settings"));
    const QList<QAction*> items = restore->actions();
    // Of the thirteen restore points, only eleven are listed.
    ASSERT_EQ(items.size(), 11);
    for (int i = 0; i < items.size(); ++i) {
        // Items carry commands 33010 upward, with names in the order the points were written.
        EXPECT_EQ(CommandOf(items[i]), 33010 + i);
        EXPECT_EQ(items[i]->text(), names[i]);
    }

    auto* about = Look::FindControl<CPropertyComboBox>(NetworkPage(4), 1040);
    ASSERT_NE(about, nullptr);
    // 33012 is index 2, the point that holds FacebookOnlyMe.
    EXPECT_TRUE(sheet.RunCommand(33012));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.GetValue(), FacebookOnlyMe);
    EXPECT_EQ(about->currentData().toInt(), FacebookOnlyMe);
    // 33010 is index 0, which holds the recommended value FacebookFriendsOfFriends.
    EXPECT_TRUE(sheet.RunCommand(33010));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.GetValue(), FacebookFriendsOfFriends);
    EXPECT_EQ(about->currentData().toInt(), FacebookFriendsOfFriends);
}

TEST_F(SheetTest, RestorePointNoLongerListedChangesNothing)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    m_settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe);
    WriteRestorePoint(QStringLiteral("2014-03-01 09:00:00"), m_settings.BuildPolicyDocument());
    m_settings.RevertAll();
    CSettingsPropertySheet& sheet = Open(0);
    // With one restore point, 33011 names no listed point, returns false and leaves EAbout alone.
    EXPECT_FALSE(sheet.RunCommand(33011));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.GetValue(), FacebookFriendsOfFriends);
    EXPECT_TRUE(sheet.RunCommand(33010));
    EXPECT_EQ(m_settings.m_facebook.m_EAbout.GetValue(), FacebookOnlyMe);
}

TEST_F(SheetTest, ImportShowsTheFileValuesIncludingOneTimeSettings)
{
    // The file: preset 161, which differs from the stored 158 in ordinary settings (EAbout)
    // and in write-only ones (FLimitAudience, which the site never shows back).
    const QString file = m_environment.root() + QStringLiteral("/unrestricted.fbpolicy");
    {
        CSettings source;
        source.m_orgName = QStringLiteral("Facebook");
        ASSERT_TRUE(source.LoadPreset(161));
        ASSERT_TRUE(source.ExportPolicy(file));
    }
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(158);
    CSettingsPropertySheet& sheet = Open(0);
    auto* limitAudience = Look::FindControl<QCheckBox>(NetworkPage(0), 1006);
    auto* about = Look::FindControl<CPropertyComboBox>(NetworkPage(4), 1040);
    ASSERT_NE(limitAudience, nullptr);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(limitAudience->isChecked());

    // This is the path the fixture's file dialog returns for the request.
    m_chosenFile = file;
    EXPECT_TRUE(sheet.RunCommand(32792));
    // Exactly one Open request is recorded, for the data folder and the Facebook filter.
    ASSERT_EQ(m_fileRequests.size(), 1u);
    const PolicyFileRequest& request = m_fileRequests.front();
    EXPECT_EQ(request.kind, PolicyFileRequest::Kind::Open);
    EXPECT_EQ(request.folder, Platform::DataFolder());
    EXPECT_EQ(request.filter, QStringLiteral("Facebook Security Policy (*.fbpolicy)"));
    EXPECT_EQ(request.extension, QStringLiteral(".fbpolicy"));

    EXPECT_TRUE(m_settings.IsPreset(161));
    // The write-only FLimitAudience comes from the file as 0, and its checkbox follows.
    EXPECT_EQ(m_settings.m_facebook.m_FLimitAudience.GetValue(), 0);
    EXPECT_FALSE(limitAudience->isChecked());
    EXPECT_EQ(about->currentData().toInt(), FacebookPublic);
    // A good import shows no message box.
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
}

TEST_F(SheetTest, ImportOfABadFileSaysSoAndChangesNothing)
{
    const QString file = m_environment.root() + QStringLiteral("/broken.fbpolicy");
    {
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a policy");
    }
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CSettingsPropertySheet& sheet = Open(0);
    const QString before = m_settings.BuildPolicyDocument();

    // The scripted OK closes the error box that the broken file raises.
    Look::SetNextAnswer(Look::kAnswerOk);
    m_chosenFile = file;
    EXPECT_FALSE(sheet.RunCommand(32792));
    EXPECT_EQ(m_settings.BuildPolicyDocument(), before);
    ASSERT_EQ(Look::ScriptedBoxTexts().size(), 1);
    // The error text names the file.
    EXPECT_TRUE(Look::ScriptedBoxTexts().front().contains(QStringLiteral("broken.fbpolicy")));

    // A cancelled file dialog does nothing and says nothing.
    m_chosenFile.clear();
    EXPECT_FALSE(sheet.RunCommand(32792));
    // The count stays 1, so the cancelled import added no box.
    EXPECT_EQ(Look::ScriptedBoxTexts().size(), 1);
}

TEST_F(SheetTest, ExportWritesAFileThatImportsBackEqual)
{
    UseAccount(QStringLiteral("LinkedIn"));
    StorePolicy(215);
    // This value is changed before the sheet opens, so the export must include it.
    m_settings.m_linkedIn.m_FCareer.SetValue(1);
    CSettingsPropertySheet& sheet = Open(0);

    const QString file = m_environment.root() + QStringLiteral("/mine.lipolicy");
    m_chosenFile = file;
    EXPECT_TRUE(sheet.RunCommand(32793));
    ASSERT_EQ(m_fileRequests.size(), 1u);
    EXPECT_EQ(m_fileRequests.front().kind, PolicyFileRequest::Kind::Save);
    EXPECT_EQ(m_fileRequests.front().filter, QStringLiteral("LinkedIn Security Policy (*.lipolicy)"));
    EXPECT_EQ(m_fileRequests.front().folder, Platform::DataFolder());

    CSettings reader;
    reader.m_orgName = QStringLiteral("LinkedIn");
    // A separate reader proves that the file alone carries the policy.
    ASSERT_TRUE(reader.ImportPolicy(file));
    EXPECT_EQ(reader.BuildPolicyDocument(), m_settings.BuildPolicyDocument());
    EXPECT_EQ(reader.m_linkedIn.m_FCareer.GetValue(), 1);

    // A file that cannot be written is reported.
    Look::SetNextAnswer(Look::kAnswerOk);
    // The folder does not exist, so the write fails. One error box is shown, answered by the
    // scripted OK.
    m_chosenFile = m_environment.root() + QStringLiteral("/missing-folder/mine.lipolicy");
    EXPECT_FALSE(sheet.RunCommand(32793));
    EXPECT_EQ(Look::ScriptedBoxTexts().size(), 1);
}
