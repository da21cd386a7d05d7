// The Privacy Level page: the levels each network offers, the checked level following the
// policy, the level message, the automatic-update box, the header and the links.

#include "PagesFixture.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/pages/BasicPropertyPage.h"
#include "agent/editor/pages/SettingsPropertyPage.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <array>

using namespace Settings;

namespace {

// Control ids of the four level buttons in slot order; slot i in kNetworks describes the button
// with kLevelIds[i].
constexpr std::array<int, 4> kLevelIds = { 1063, 1062, 1065, 1066 };

// Per-network expectations: the page's template id, the preset id behind each slot, and each
// slot's title.
struct NetworkLevels {
    const char* network;
    int templateId;
    std::array<int, 4> presets; // 0: the slot is hidden
    std::array<const char*, 4> titles;
};

// LinkedIn and Twitter fill only the middle two slots; their outer slots have preset 0 and a null
// title and must be hidden.
const NetworkLevels kNetworks[] = {
    { "Facebook", 163, { 158, 159, 160, 161 },
        { "Maximum Privacy", "Recommended Privacy", "Minimal Privacy", "Unrestricted" } },
    { "LinkedIn", 188, { 0, 215, 214, 0 }, { nullptr, "Maximum privacy", "Minimum privacy", nullptr } },
    { "Twitter", 222, { 0, 219, 218, 0 }, { nullptr, "Maximum privacy", "Minimum privacy", nullptr } },
    { "Google+", 232, { 220, 221, 222, 223 },
        { "Maximum Privacy", "Recommended Privacy", "Minimal Privacy", "Unrestricted" } },
};

class BasicPageTest : public PagesTest {
protected:
    // Switches the fixture to the network's account before building; returns nullptr and records a
    // failure if the page is not a CBasicPropertyPage.
    CBasicPropertyPage* MakePage(const QString& network)
    {
        UseAccount(network);
        auto* page = qobject_cast<CBasicPropertyPage*>(CreateBasicPage(network, context, parent.get()));
        EXPECT_NE(page, nullptr);
        return page;
    }
    Look::CCustomRadioButton* Level(QWidget* page, int slot)
    {
        return Look::FindControl<Look::CCustomRadioButton>(page, kLevelIds[slot]);
    }
};

TEST_F(BasicPageTest, EachNetworkShowsItsLevelsAndHidesEmptySlots)
{
    for (const NetworkLevels& expected : kNetworks) {
        SCOPED_TRACE(expected.network);
        CBasicPropertyPage* page = MakePage(QString::fromLatin1(expected.network));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->TemplateId(), expected.templateId);
        EXPECT_FALSE(page->HasLegend());
        int shown = 0;
        for (int slot = 0; slot < 4; ++slot) {
            Look::CCustomRadioButton* button = Level(page, slot);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(page->Levels().PresetOfSlot(slot), expected.presets[slot]);
            // An unused slot still exists as a control; only its hidden state marks it unused.
            EXPECT_EQ(button->isHidden(), expected.presets[slot] == 0);
            if (expected.presets[slot] == 0)
                continue;
            ++shown;
            EXPECT_EQ(button->TitleLine(), QString::fromLatin1(expected.titles[slot]));
            EXPECT_FALSE(button->ExplanationText().trimmed().isEmpty());
            // A '[' left in the text would mean a placeholder was not filled.
            EXPECT_FALSE(button->ExplanationText().contains(QLatin1Char('[')));
        }
        // Two levels for LinkedIn and Twitter, four for the others.
        EXPECT_EQ(
            shown, expected.network == std::string("LinkedIn") || expected.network == std::string("Twitter") ? 2 : 4);
    }
}

TEST_F(BasicPageTest, TheCheckedLevelFollowsThePolicyOnRefresh)
{
    for (const NetworkLevels& expected : kNetworks) {
        SCOPED_TRACE(expected.network);
        CBasicPropertyPage* page = MakePage(QString::fromLatin1(expected.network));
        ASSERT_NE(page, nullptr);
        for (int chosen = 0; chosen < 4; ++chosen) {
            if (expected.presets[chosen] == 0)
                continue;
            // Loading a preset rewrites the settings; the page shows the change only after
            // RefreshFromSettings.
            ASSERT_TRUE(settings.LoadPreset(expected.presets[chosen]));
            page->RefreshFromSettings();
            for (int slot = 0; slot < 4; ++slot)
                EXPECT_EQ(Level(page, slot)->isChecked(), slot == chosen) << "chosen " << chosen << " slot " << slot;
            EXPECT_TRUE(page->AnyLevelChecked());
        }
    }
}

TEST_F(BasicPageTest, APolicyMatchingNoLevelChecksNone)
{
    CBasicPropertyPage* page = MakePage(QStringLiteral("Facebook"));
    ASSERT_TRUE(settings.LoadPreset(159));
    page->RefreshFromSettings();
    ASSERT_TRUE(page->AnyLevelChecked());
    // No preset lets only the account itself see its future posts.
    settings.m_facebook.m_EWhoCanSeeYourFuturePosts.SetValue(FacebookOnlyMe);
    page->RefreshFromSettings();
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(Level(page, slot)->isChecked()) << slot;
    EXPECT_FALSE(page->AnyLevelChecked());
}

TEST_F(BasicPageTest, ClickingALevelEmitsItsPresetId)
{
    for (const NetworkLevels& expected : kNetworks) {
        SCOPED_TRACE(expected.network);
        CBasicPropertyPage* page = MakePage(QString::fromLatin1(expected.network));
        // takeFirst removes each recorded signal, so every click is checked on its own with a
        // count of 1.
        QSignalSpy spy(page, &CBasicPropertyPage::levelChosen);
        for (int slot = 0; slot < 4; ++slot) {
            if (expected.presets[slot] == 0)
                continue;
            Level(page, slot)->click();
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.takeFirst().at(0).toInt(), expected.presets[slot]);
            // Until the sheet refreshes the page, the clicked level is the one checked.
            for (int other = 0; other < 4; ++other)
                EXPECT_EQ(Level(page, other)->isChecked(), other == slot);
            EXPECT_TRUE(page->AnyLevelChecked());
        }
    }
}

TEST_F(BasicPageTest, AutoApplyBoxShowsAndWritesTheSheetsFlag)
{
    // The page reads the flag from the shared context when it is built, so the flag is set before
    // MakePage.
    context.autoApply = 0;
    CBasicPropertyPage* page = MakePage(QStringLiteral("Google+"));
    auto* box = Look::FindControl<QCheckBox>(page, 1088);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Automatically apply Lumiveil settings on current Google+ settings"));
    EXPECT_FALSE(box->isChecked());
    box->click();
    // Each click writes the box's new state straight into the context as 0 or 1.
    EXPECT_EQ(context.autoApply, 1);
    box->click();
    EXPECT_EQ(context.autoApply, 0);
    // Another page changed the flag: the box shows it when the page becomes active again.
    context.autoApply = 1;
    // Changing the context alone does not move the box; OnSetActive reads the flag again.
    page->OnSetActive();
    EXPECT_TRUE(box->isChecked());
}

TEST_F(BasicPageTest, HeaderAndLinksWearTheirFontsAndColour)
{
    CBasicPropertyPage* page = MakePage(QStringLiteral("Facebook"));
    auto* header = Look::FindControl<QLabel>(page, 1160);
    ASSERT_NE(header, nullptr);
    // The header names the fixture account's user and the network on its second line.
    EXPECT_EQ(header->text(), QStringLiteral("Please select the level of privacy best suited for\nAnn on Facebook"));
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->font().pointSize(), 13);
    for (const auto& [id, text] :
        { std::pair { 1163, "Help me choose..." }, std::pair { 1164, "Edit my close friends..." } }) {
        auto* link = Look::FindControl<Look::CCustomLink>(page, id);
        ASSERT_NE(link, nullptr) << id;
        EXPECT_EQ(link->text(), QString::fromLatin1(text));
        EXPECT_TRUE(link->font().underline());
        EXPECT_EQ(link->font().pointSize(), 11);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0x00, 0x1D, 0x88));
    }
}

TEST_F(BasicPageTest, HelpMeChooseOpensTheHelpPage)
{
    CBasicPropertyPage* page = MakePage(QStringLiteral("Facebook"));
    auto* link = Look::FindControl<Look::CCustomLink>(page, 1163);
    ASSERT_NE(link, nullptr);
    // Shown so the mouse click reaches the link.
    ShowWindow(page, QSize(500, 500));
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // The fixture's opener records each URL it is asked to open, so exactly one URL means one
    // open.
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls.front(),
        QString::fromLatin1(kDefaultHelpSiteBase) + QStringLiteral("/help/Lumiveil-Operation.aspx#D"));
}

TEST_F(BasicPageTest, CloseFriendsLinkOnlyForFacebook)
{
    // Each MakePage switches the account, so the two pages are built for different networks.
    EXPECT_FALSE(Look::FindControl(MakePage(QStringLiteral("Facebook")), 1164)->isHidden());
    EXPECT_TRUE(Look::FindControl(MakePage(QStringLiteral("LinkedIn")), 1164)->isHidden());
}

} // namespace
