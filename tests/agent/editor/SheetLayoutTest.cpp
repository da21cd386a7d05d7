// The settings sheet's layouts: which pages each network's sheet holds in which order, the
// opening rules, the switch tabs, and the button row.

#include "SheetFixture.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/SettingsEditor.h"
#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/dialogs/StaticFshare.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/pages/BasicPropertyPage.h"
#include "agent/policy/FacebookPermissionProp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <cmath>

using namespace Settings;

namespace {

// One parameter row holds the network, the preset stored first, the basic page's template, and the
// network pages' templates in customized order.
struct LayoutCase {
    const char* network;
    int presetToStore; // 0: no stored policy (pages without the colour legend)
    int basicTemplate;
    // The customized layout wraps these with the switch tab before and the scheduling page after:
    // the Twitter row with no stored policy gives { kSwitchTemplate, 218, 135 }.
    std::vector<int> networkTemplates;
};

class SheetLayouts : public SheetTest, public ::testing::WithParamInterface<LayoutCase> { };

// Each network appears twice, without and with a stored policy; its basic template stays the same
// while every network page template changes.
const LayoutCase kLayoutCases[] = {
    { "Facebook", 0, 163, { 179, 181, 182, 184, 183, 224 } },
    { "Facebook", 159, 163, { 178, 180, 108, 136, 109, 223 } },
    { "LinkedIn", 0, 188, { 186, 225 } },
    { "LinkedIn", 215, 188, { 185, 219 } },
    { "Twitter", 0, 222, { 218 } },
    { "Twitter", 219, 222, { 217 } },
    { "Google+", 0, 232, { 229, 243, 244, 235, 237, 240 } },
    { "Google+", 221, 232, { 228, 241, 242, 236, 238, 239 } },
};

constexpr int kSwitchTemplate = CEmptyPropertyPage::kTemplateId;
constexpr int kSchedulingTemplate = 135;

} // namespace

// Opens in basic mode, switches to the customized layout, then switches back, checking pages, tabs
// and the active page each time.
TEST_P(SheetLayouts, BasicLayoutOnOpeningAndNetworkPagesInOrderAfterTheSwitch)
{
    const LayoutCase& c = GetParam();
    UseAccount(QString::fromLatin1(c.network));
    if (c.presetToStore != 0)
        StorePolicy(c.presetToStore);
    CSettingsPropertySheet& sheet = Open(1);

    // The title carries the user name and the network string exactly as given.
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Lumiveil Settings for Ann on %1").arg(c.network));
    EXPECT_EQ(m_sheetMode, 1);
    EXPECT_EQ(sheet.BasicMode(), 1);
    EXPECT_EQ(PageTemplates(), (std::vector<int> { c.basicTemplate, kSwitchTemplate }));
    EXPECT_EQ(TabTexts().last(), QStringLiteral("Customized Settings"));
    EXPECT_EQ(sheet.ActivePage(), sheet.BasicPage());
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 0);

    ClickSwitchTab();
    std::vector<int> customized { kSwitchTemplate };
    customized.insert(customized.end(), c.networkTemplates.begin(), c.networkTemplates.end());
    customized.push_back(kSchedulingTemplate);
    EXPECT_EQ(sheet.BasicMode(), 0);
    EXPECT_EQ(PageTemplates(), customized);
    EXPECT_EQ(TabTexts().first(), QStringLiteral("Basic Mode"));
    ASSERT_FALSE(sheet.NetworkPages().empty());
    EXPECT_EQ(sheet.ActivePage(), sheet.NetworkPages().front());
    EXPECT_EQ(sheet.TabBar()->currentIndex(), 1);
    // Tab 0 is the switch tab, so network page i sits at tab i + 1.
    for (std::size_t i = 0; i < sheet.NetworkPages().size(); ++i)
        EXPECT_EQ(TabTexts().at(int(i) + 1), sheet.NetworkPages()[i]->Caption());

    ClickSwitchTab();
    EXPECT_EQ(sheet.BasicMode(), 1);
    EXPECT_EQ(PageTemplates(), (std::vector<int> { c.basicTemplate, kSwitchTemplate }));
    EXPECT_EQ(sheet.ActivePage(), sheet.BasicPage());
}

INSTANTIATE_TEST_SUITE_P(
    Networks, SheetLayouts, ::testing::ValuesIn(kLayoutCases), [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // Parameter names may hold only letters, digits or underscores, so '+' is dropped: the
        // stored Google+ case becomes GoogleStored.
        QString name = QString::fromLatin1(info.param.network).remove(QLatin1Char('+'));
        return (name + (info.param.presetToStore ? QStringLiteral("Stored") : QStringLiteral("New"))).toStdString();
    });

TEST_F(SheetTest, AdvancedChoiceKeepsTheCustomizedLayoutAndResetsTheModeFlag)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    // Mode 0 asks for the customized layout; the sheet opens it and writes 1 back into the mode.
    CSettingsPropertySheet& sheet = Open(0);
    EXPECT_EQ(m_sheetMode, 1);
    EXPECT_EQ(sheet.BasicMode(), 0);
    EXPECT_EQ(sheet.ActivePage(), sheet.NetworkPages().front());
    EXPECT_FALSE(sheet.WasShown(sheet.BasicPage()));
    EXPECT_FALSE(sheet.ManageButton()->isHidden());
    // The Privacy Level page already knows the network's levels for a later switch.
    EXPECT_EQ(sheet.BasicPage()->Levels().PresetOfSlot(0), 158);
}

TEST_F(SheetTest, SwitchTabRefusesActivationAndSwitchesOnlyOnceTheRequestArrives)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CSettingsPropertySheet& sheet = Open(1);
    sheet.show();
    QTabBar* tabs = sheet.TabBar();
    // In the basic layout, page 0 is the basic page and page 1 its switch tab.
    const int switchIndex = sheet.PageIndex(sheet.CustomizedTab());
    ASSERT_EQ(switchIndex, 1);

    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(switchIndex).center());
    // The tab stays unselected; the switch request is posted, not handled inside the click.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(sheet.ActivePage(), sheet.BasicPage());
    EXPECT_EQ(sheet.BasicMode(), 1);

    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.BasicMode(), 0);
    EXPECT_EQ(sheet.ActivePage(), sheet.NetworkPages().front());
    // After the switch, the customized-settings tab is hidden and the basic-mode tab takes the
    // switch role.
    EXPECT_FALSE(sheet.CustomizedTab()->isVisible());
    EXPECT_EQ(tabs->currentIndex(), 1);

    // A real page's tab activates that page.
    const int admin = sheet.PageIndex(sheet.SchedulingPage());
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(admin).center());
    EXPECT_EQ(sheet.ActivePage(), sheet.SchedulingPage());
    EXPECT_TRUE(sheet.SchedulingPage()->isVisible());
    EXPECT_TRUE(sheet.WasShown(sheet.SchedulingPage()));
}

TEST_F(SheetTest, SwitchingLayoutsKeepsValuesBothWays)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CSettingsPropertySheet& sheet = Open(0);
    CSettingsPropertyPage* privacy = NetworkPage(0);
    // The combo is found by control id on the first network page in customized order.
    auto* futurePosts = Look::FindControl<CPropertyComboBox>(privacy, 1013);
    ASSERT_NE(futurePosts, nullptr);

    // A change on a customized page: the policy no longer equals any level.
    ChooseValue(futurePosts, FacebookOnlyMe);
    EXPECT_EQ(m_settings.m_facebook.m_EWhoCanSeeYourFuturePosts.GetValue(), FacebookOnlyMe);
    ClickSwitchTab();
    ASSERT_EQ(sheet.BasicMode(), 1);
    EXPECT_EQ(m_settings.m_facebook.m_EWhoCanSeeYourFuturePosts.GetValue(), FacebookOnlyMe);
    EXPECT_FALSE(sheet.BasicPage()->AnyLevelChecked());

    // A level chosen in the basic layout shows on the customized pages.
    auto* maximum = Look::FindControl<QAbstractButton>(sheet.BasicPage(), 1063);
    ASSERT_NE(maximum, nullptr);
    maximum->click();
    // Control 1063 loads preset 158 as a whole, which sets this combo's property to
    // FacebookCloseFriends, as the later check shows.
    EXPECT_TRUE(m_settings.IsPreset(158));
    ClickSwitchTab();
    ASSERT_EQ(sheet.BasicMode(), 0);
    EXPECT_EQ(futurePosts->currentData().toInt(), FacebookCloseFriends);

    // And back: the matching level is checked.
    ClickSwitchTab();
    // Only the button for the matching level is checked, and 1062 stays clear.
    EXPECT_TRUE(Look::FindControl<QAbstractButton>(sheet.BasicPage(), 1063)->isChecked());
    EXPECT_FALSE(Look::FindControl<QAbstractButton>(sheet.BasicPage(), 1062)->isChecked());
}

namespace {

// One row of the button test holds the stored preset or 0, the opening mode, and whether Cancel
// and Manage should be visible.
struct ButtonCase {
    int presetToStore; // 0: no stored policy
    int sheetMode;
    bool cancelShown;
    bool manageShown;
};

class SheetButtons : public SheetTest, public ::testing::WithParamInterface<ButtonCase> { };

} // namespace

TEST_P(SheetButtons, RowFollowsStoredPolicyAndLayout)
{
    const ButtonCase& c = GetParam();
    UseAccount(QStringLiteral("Facebook"));
    // Without a stored policy, preset 159 is still loaded, so the sheet has values but nothing is
    // saved.
    if (c.presetToStore)
        StorePolicy(c.presetToStore);
    else
        ASSERT_TRUE(m_settings.LoadPreset(159));
    CSettingsPropertySheet& sheet = Open(c.sheetMode);
    sheet.show();
    // Handles the events posted by show() before sizes and positions are read.
    QCoreApplication::processEvents();

    auto* ok = sheet.OkButton();
    auto* cancel = sheet.CancelButton();
    EXPECT_EQ(Look::FindControl<QAbstractButton>(&sheet, 1), ok);
    EXPECT_EQ(ok->text(), QStringLiteral("Apply Settings"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(sheet.ApplyButton()->isHidden());
    EXPECT_EQ(cancel->isVisible(), c.cancelShown);
    EXPECT_EQ(sheet.ManageButton()->isVisible(), c.manageShown);
    EXPECT_EQ(Look::FindControl<QAbstractButton>(&sheet, 1068), sheet.ManageButton());
    EXPECT_EQ(sheet.ManageButton()->text(), QStringLiteral("Manage Settings..."));
    // As a worked example of the width ratios, a Cancel 75 pixels wide makes OK lround(127.5) =
    // 128 and Manage 150.
    EXPECT_EQ(ok->width(), std::lround(1.7 * cancel->width()));
    EXPECT_EQ(sheet.ManageButton()->width(), 2 * cancel->width());
    // The last shown button ends 7 pixels inside the window's right edge: with Cancel hidden,
    // OK takes its place.
    const QRect okRect = ok->geometry();
    // right() is left + width - 1, hence the - 1; a body 400 wide puts the row end at 392.
    const int rowEnd = sheet.Body()->width() - 1 - 7;
    if (c.cancelShown) {
        // With the same inclusive right(), a gap of 5 means five free pixels between OK and
        // Cancel.
        EXPECT_EQ(cancel->geometry().left() - okRect.right() - 1, 5);
        EXPECT_EQ(cancel->geometry().right(), rowEnd);
    } else {
        EXPECT_EQ(okRect.right(), rowEnd);
    }

    // The share picture stands 6 pixels left of OK and opens the sharing page.
    auto* share = sheet.SharePicture();
    EXPECT_TRUE(share->isVisible());
    // The same arithmetic applies here: the share picture's right edge plus 7 equals OK's left.
    EXPECT_EQ(okRect.left() - share->geometry().right() - 1, 6);
    QTest::mouseClick(share, Qt::LeftButton);
    ASSERT_EQ(m_opener.urls.size(), 1);
    // The recording opener keeps the URL instead of opening it, so exactly one must arrive.
    EXPECT_TRUE(m_opener.urls.front().startsWith(QStringLiteral("https://www.facebook.com/")));
}

// Cancel shows only when a policy was stored, and Manage only when the sheet opens customized with
// mode 0.
INSTANTIATE_TEST_SUITE_P(StoredPolicyAndLayout, SheetButtons,
    ::testing::Values(ButtonCase { 0, 1, false, false }, ButtonCase { 0, 0, false, true },
        ButtonCase { 159, 1, true, false }, ButtonCase { 159, 0, true, true }));

// Saves a policy that no level matches, so the basic layout starts with OK disabled.
TEST_F(SheetTest, BasicLayoutEnablesOkOnlyOnceALevelIsChosen)
{
    UseAccount(QStringLiteral("Facebook"));
    ASSERT_TRUE(m_settings.LoadPreset(159));
    m_settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe); // no level has this
    ASSERT_TRUE(m_settings.SavePolicy());
    // Unlike StorePolicy, this saves the policy but neither reloads nor reverts it before Open.
    m_settings.m_newPolicy = 0;
    CSettingsPropertySheet& sheet = Open(1);
    ASSERT_EQ(sheet.BasicMode(), 1);
    EXPECT_FALSE(sheet.OkButton()->isEnabled());

    // Control 1065 loads preset 160, which is a level, so OK turns on.
    Look::FindControl<QAbstractButton>(sheet.BasicPage(), 1065)->click();
    EXPECT_TRUE(m_settings.IsPreset(160));
    EXPECT_TRUE(sheet.OkButton()->isEnabled());

    // In the customized layout OK is always enabled.
    m_settings.m_facebook.m_EAbout.SetValue(FacebookOnlyMe);
    ClickSwitchTab();
    EXPECT_TRUE(sheet.OkButton()->isEnabled());
    ClickSwitchTab();
    EXPECT_FALSE(sheet.OkButton()->isEnabled());
}

TEST_F(SheetTest, UnknownNetworkOpensNoWindow)
{
    // These are network names outside the known set, one of them differing from a known name only
    // in case.
    for (const char* network : { "MySpace", "facebook", "" }) {
        SCOPED_TRACE(network);
        UseAccount(QString::fromLatin1(network));
        // Counting top-level widgets catches a window that was created even if it was never shown.
        const int windowsBefore = QApplication::topLevelWidgets().size();
        int sheetMode = 0;
        int told = 0;
        EXPECT_EQ(OpenSettingsEditor(
                      m_settings, &sheetMode, nullptr, [&](QWidget*) { ++told; }, &m_opener),
            0);
        EXPECT_EQ(told, 0);
        EXPECT_EQ(sheetMode, 0);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
        // The factory alone also refuses these networks.
        EXPECT_EQ(CreateSettingsSheet(m_settings, &sheetMode, nullptr, &m_opener), nullptr);
    }
}

TEST_F(SheetTest, OpenSettingsEditorRunsModallyAndReturnsTheResult)
{
    UseAccount(QStringLiteral("Twitter"));
    StorePolicy(219);
    int sheetMode = 1;
    std::vector<QWidget*> told;
    bool wasModal = false;
    // A zero timer fires once OpenSettingsEditor's modal loop handles events, so it sees the sheet
    // as the active modal widget.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The callback's first argument must be this very modal sheet.
        wasModal = modal && !told.empty() && modal == told.front();
        // Control id 2 is looked up as the Cancel button; without it, the window is closed so the
        // loop still ends.
        auto* cancel = Look::FindControl<QAbstractButton>(modal, 2);
        if (cancel)
            cancel->click();
        else if (modal)
            modal->close();
    });
    const int result = OpenSettingsEditor(
        m_settings, &sheetMode, nullptr, [&](QWidget* w) { told.push_back(w); }, &m_opener);
    EXPECT_EQ(result, 2);
    EXPECT_TRUE(wasModal);
    // The callback runs twice: once with the sheet on opening, then with nullptr once the sheet is
    // gone.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told.back(), nullptr);
}

TEST_F(SheetTest, OpenSettingsEditorAsksThePreApplyNoticeAndSavesItsMode)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(160);
    int sheetMode = 1;
    QWidget* sheet = nullptr;
    QString noticeClass;
    // The outer timer clicks OK, but the inner one is queued first, so it runs inside the notice's
    // own modal loop that the click starts.
    QTimer::singleShot(0, [&] {
        sheet = QApplication::activeModalWidget();
        // The notice opens modally over the sheet once OK is pressed: choose manual mode there.
        QTimer::singleShot(0, [&] {
            QWidget* notice = QApplication::activeModalWidget();
            // Nothing is done if no notice opened, or if the sheet is still the top modal widget.
            if (!notice || notice == sheet)
                return;
            noticeClass = QString::fromLatin1(notice->metaObject()->className());
            if (auto* manual = Look::FindControl<QAbstractButton>(notice, 202))
                manual->click();
            // Control 202 is clicked as the manual choice, and the notice is then accepted to
            // close it.
            if (auto* dialog = qobject_cast<QDialog*>(notice))
                dialog->accept();
        });
        if (auto* ok = Look::FindControl<QAbstractButton>(sheet, 1))
            ok->click();
    });
    // An empty callback is passed, and pressing OK ends with 1.
    EXPECT_EQ(OpenSettingsEditor(m_settings, &sheetMode, nullptr, {}, &m_opener), 1);
    EXPECT_EQ(noticeClass, QStringLiteral("Editor::CPreApplyDlg"));
    CScheduling saved;
    ASSERT_TRUE(saved.Load(m_settings.m_orgName, m_settings.m_id));
    // The manual choice made in the notice reaches this account's stored scheduling as m_automatic
    // 0.
    EXPECT_EQ(saved.m_automatic, 0);
}
