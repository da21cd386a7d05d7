// "Apply Settings" (OK) and Cancel of the settings sheet: the pre-apply notice, the schedule's
// update mode, SendEmailToUser, the machine's AdvancedConfirmation mark and the close-friends
// question.

#include "SheetFixture.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "common/ProfileKeys.h"
#include "platform/registry/Registry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QTest>

using namespace Settings;

namespace {

// The machine's AdvancedConfirmation; -1 when it is missing.
long long AdvancedConfirmation()
{
    // A failure either to open the product key or to read the value gives -1, so "missing" stays
    // distinct from a stored 0.
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_LOCAL_MACHINE, ProfileKeys::ProductKey(), Platform::KEY_READ)
        != Platform::ERROR_SUCCESS)
        return -1;
    Platform::DWORD value = 0;
    if (key.QueryDWORDValue(QStringLiteral("AdvancedConfirmation"), &value) != Platform::ERROR_SUCCESS)
        return -1;
    return value;
}

bool HasStoredSchedule(const QString& network, const QString& id)
{
    // True only when a schedule for this account loads from the store.
    CScheduling schedule;
    return schedule.Load(network, id);
}

} // namespace

TEST_F(SheetTest, CancelledPreApplyNoticeKeepsTheEditorOpenWithItsChanges)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CSettingsPropertySheet& sheet = Open(0);
    sheet.show();
    ChooseValue(Look::FindControl<CPropertyComboBox>(NetworkPage(0), 1013), FacebookOnlyMe);

    // With this false, the fixture's update-mode notice declines, so OK must not close the sheet.
    m_updateModeAccepted = false;
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    EXPECT_EQ(m_updateModeAsked, 1);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), 0);
    // The edited value survives the declined notice, both in the settings and in combo box 1013.
    EXPECT_EQ(m_settings.m_facebook.m_EWhoCanSeeYourFuturePosts.GetValue(), FacebookOnlyMe);
    EXPECT_EQ(Look::FindControl<CPropertyComboBox>(NetworkPage(0), 1013)->currentData().toInt(), FacebookOnlyMe);
    EXPECT_FALSE(HasStoredSchedule(m_settings.m_orgName, m_settings.m_id));
    // Nothing is saved either: there is no schedule and no machine mark.
    EXPECT_EQ(AdvancedConfirmation(), -1);

    // Accepted the next time: the editor closes with OK.
    m_updateModeAccepted = true;
    QTest::mouseClick(sheet.OkButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.result(), 1);
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(SheetTest, OkSavesTheChosenUpdateModeAndTheEmailFlagKeepingTheSchedule)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CScheduling stored;
    stored.m_automatic = 1;
    stored.m_hour = 22;
    // The hour and days are set to non-default values, so the test can see that OK keeps them
    // while it changes only the mode.
    stored.m_days = 34;
    ASSERT_TRUE(stored.Save(m_settings.m_orgName, m_settings.m_id));
    CScheduling::SaveSendEmail(m_settings.m_orgName, m_settings.m_id, 1);

    CSettingsPropertySheet& sheet = Open(0);
    EXPECT_EQ(sheet.AutoApply(), 1);
    EXPECT_EQ(sheet.SendEmail(), 1);
    // The scheduling page's "Send notifications" box is the sheet's e-mail flag.
    sheet.SetActivePage(sheet.SchedulingPage());
    auto* sendEmail = Look::FindControl<QCheckBox>(sheet.SchedulingPage(), 1089);
    ASSERT_NE(sendEmail, nullptr);
    ASSERT_TRUE(sendEmail->isChecked());
    sendEmail->click();
    // Unticking the box clears the sheet's flag at once, before OK.
    EXPECT_EQ(sheet.SendEmail(), 0);

    m_updateModeAnswer = 0; // manual update mode chosen in the notice
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), 1);
    EXPECT_EQ(sheet.AutoApply(), 0);
    CScheduling saved;
    ASSERT_TRUE(saved.Load(m_settings.m_orgName, m_settings.m_id));
    EXPECT_EQ(saved.m_automatic, 0);
    // Only the mode changed. The hour and days are the stored 22 and 34.
    EXPECT_EQ(saved.m_hour, 22);
    EXPECT_EQ(saved.m_days, 34);
    EXPECT_EQ(ReadSendEmail(m_settings.m_orgName, m_settings.m_id), 0);
}

TEST_F(SheetTest, OkSavesTheUpdateModeAlsoWhenTheSchedulingPageWasNeverShown)
{
    UseAccount(QStringLiteral("Twitter"));
    StorePolicy(219);
    CSettingsPropertySheet& sheet = Open(1);
    // The scheduling page was never shown, yet OK still saves the mode. The hour and days fall
    // back to CScheduling's defaults.
    ASSERT_FALSE(sheet.WasShown(sheet.SchedulingPage()));
    m_updateModeAnswer = 0;
    sheet.OkButton()->click();
    EXPECT_EQ(sheet.result(), 1);
    CScheduling saved;
    ASSERT_TRUE(saved.Load(m_settings.m_orgName, m_settings.m_id));
    EXPECT_EQ(saved.m_automatic, 0);
    EXPECT_EQ(saved.m_hour, CScheduling::kDefaultHour);
    EXPECT_EQ(saved.m_days, CScheduling::kEveryDay);
}

TEST_F(SheetTest, OkMarksTheCustomizedLayoutOnTheMachineOnly)
{
    struct Case {
        int sheetMode;
        long long expected;
    };
    // Sheet mode 1 leaves the machine mark missing (-1), while mode 0 writes 1.
    for (const Case c : { Case { 1, -1 }, Case { 0, 1 } }) {
        SCOPED_TRACE(c.sheetMode);
        // A fresh environment and registry resets before and after each case stop the mark of one
        // case from showing in the other.
        LumiveilTest::TestEnvironment environment;
        Platform::RegistryResetForTesting();
        UseAccount(QStringLiteral("Google+"));
        StorePolicy(221);
        CSettingsPropertySheet& sheet = Open(c.sheetMode);
        sheet.OkButton()->click();
        EXPECT_EQ(sheet.result(), 1);
        EXPECT_EQ(AdvancedConfirmation(), c.expected);
        // Dropping the sheet makes the next Open build a new one.
        m_sheet.reset();
        Platform::RegistryResetForTesting();
    }
}

TEST_F(SheetTest, CloseFriendsQuestionOnlyForFacebookLevelsThatUseThem)
{
    struct Case {
        const char* network;
        int preset;
        int sheetMode;
        int asked;
    };
    // The question is asked only for Facebook 158 and 159 in mode 1. Mode 0, a non-using level and
    // another network each skip it.
    const Case cases[] = {
        { "Facebook", 158, 1, 1 },
        { "Facebook", 159, 1, 1 },
        { "Facebook", 160, 1, 0 },
        { "Facebook", 159, 0, 0 }, // the Privacy Level page was never shown
        { "Google+", 220, 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.network << " " << c.preset << " mode " << c.sheetMode);
        // The counter is reset per case, so each case counts only its own question.
        m_closeFriendsAsked = 0;
        UseAccount(QString::fromLatin1(c.network));
        StorePolicy(c.preset);
        CSettingsPropertySheet& sheet = Open(c.sheetMode);
        sheet.OkButton()->click();
        EXPECT_EQ(sheet.result(), 1);
        EXPECT_EQ(m_closeFriendsAsked, c.asked);
        m_sheet.reset();
    }
}

TEST_F(SheetTest, CancelClosesWithoutSavingAnything)
{
    UseAccount(QStringLiteral("Facebook"));
    StorePolicy(159);
    CSettingsPropertySheet& sheet = Open(0);
    sheet.show();
    sheet.CancelButton()->click();
    EXPECT_EQ(sheet.result(), 0);
    EXPECT_FALSE(sheet.isVisible());
    // Cancel never reaches the update-mode notice.
    EXPECT_EQ(m_updateModeAsked, 0);
    EXPECT_FALSE(HasStoredSchedule(m_settings.m_orgName, m_settings.m_id));
    EXPECT_EQ(AdvancedConfirmation(), -1);
}
