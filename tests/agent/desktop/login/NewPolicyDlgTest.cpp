// The policy dialog against a real account store: the levels each network offers, the level
// it starts with, "Apply settings" (with the pre-apply notice), "Advanced..." and its links.

#include "LoginTestSupport.h"

#include "agent/accounts/Scheduling.h"
#include "agent/app/FacebookApp.h"
#include "agent/desktop/login/LoginWindows.h"
#include "agent/desktop/login/NewPolicyDlg.h"
#include "agent/editor/dialogs/AccountFlags.h"
#include "agent/editor/dialogs/PreApplyDlg.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/policy/Settings.h"
#include "common/HelpLinks.h"

#include "support/RecordingUrlOpener.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <ostream>

using Desktop::CNewPolicyDlg;
using Look::FindControl;

namespace {

// Control ids of the dialog's four level radio buttons, in slot order. Slot i here pairs with
// presets[i] of a NetworkCase and with PolicyLevels(network)[i]. For example, slot 2 is 1065,
// which on Facebook picks preset 160 in the Advanced test.
constexpr std::array<int, 4> kLevelIds = { 1063, 1062, 1065, 1066 };

using RecordingUrlOpener = LumiveilTest::CRecordingUrlOpener;

// Each test gets a fresh account store from StoreFixture, plus the settings and app objects the
// dialog is built against. Scripted message-box answers and recorded box texts are cleared on both
// sides, so leftovers from one test never reach the next.
class NewPolicyDlgTest : public LoginTest::StoreFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the registry is reset before anything else touches it.
        StoreFixture::SetUp();
        Look::ClearScriptedAnswers();
    }
    void TearDown() override
    {
        Look::ClearScriptedAnswers();
        // Clearing happens before the base TearDown, the reverse of the SetUp order.
        StoreFixture::TearDown();
    }

    // The account the run controller has just logged in, as it stands when the dialog opens.
    void LogIn(const QString& network)
    {
        // The account record is saved first, and then the same network, id, name and email are
        // copied into m_settings. After that the dialog, the schedule helpers and the flag readers
        // all address one account key. The name "Ann Lee" comes back in the header-text check.
        LoginTest::SaveAccount(
            network, QStringLiteral("42"), QStringLiteral("Ann Lee"), QStringLiteral("ann@example.org"));
        m_settings.m_orgName = network;
        m_settings.m_id = QStringLiteral("42");
        m_settings.m_userName = QStringLiteral("Ann Lee");
        m_settings.m_email = QStringLiteral("ann@example.org");
    }
    // A stored policy, loaded as the run controller loads it before the dialog.
    void StorePreset(int presetId)
    {
        // The steps run in order: load the preset, store it as the account's policy, then read the
        // stored policy back. Each step is asserted, so a failing store stops the test here rather
        // than inside the dialog.
        ASSERT_TRUE(m_settings.LoadPreset(presetId));
        ASSERT_TRUE(m_settings.SavePolicy());
        ASSERT_TRUE(m_settings.LoadStoredPolicy());
        m_settings.RevertAll();
    }
    void SaveAutomatic(int automatic)
    {
        // Only the update mode is set. The tests use 0 for manual and 1 for automatic, which is
        // the state the dialog's auto-apply box shows.
        Settings::CScheduling schedule;
        schedule.m_automatic = std::uint8_t(automatic);
        ASSERT_TRUE(schedule.Save(m_settings.m_orgName, m_settings.m_id));
    }
    int StoredAutomatic() const
    {
        // The Load result is ignored. With no stored schedule this returns m_automatic as a
        // default CScheduling holds it, which the checkbox test shows to be the automatic mode.
        Settings::CScheduling schedule;
        schedule.Load(m_settings.m_orgName, m_settings.m_id);
        return schedule.m_automatic;
    }
    // Whether the account's stored policy, read back on its own, is the preset.
    bool StoredPolicyIs(int presetId) const
    {
        // A separate CSettings reads only what was written to the store. Values changed in
        // m_settings by the dialog therefore cannot make this true, and a missing stored policy
        // gives false.
        Settings::CSettings reader;
        reader.m_orgName = m_settings.m_orgName;
        reader.m_id = m_settings.m_id;
        if (!reader.LoadStoredPolicy())
            return false;
        reader.RevertAll();
        return reader.IsPreset(presetId);
    }
    // slot must be 0..3, the four entries of kLevelIds.
    static QRadioButton* Level(QWidget* dialog, int slot) { return FindControl<QRadioButton>(dialog, kLevelIds[slot]); }

    Settings::CSettings m_settings;
    CFacebookApp m_app;
};

// ---- Levels per network ----------------------------------------------------------------------

struct NetworkCase {
    const char* network;
    // The value dialog.Form() must report for this network.
    int form;
    std::array<int, 4> presets; // 0: no level in the slot
};

// Lets gtest name a failing case by its network instead of dumping the struct's bytes.
void PrintTo(const NetworkCase& c, std::ostream* os)
{
    *os << c.network;
}

class PolicyLevelsTest : public NewPolicyDlgTest, public ::testing::WithParamInterface<NetworkCase> { };

TEST_P(PolicyLevelsTest, ShowsExactlyTheNetworksLevels)
{
    const NetworkCase& c = GetParam();
    const QString network = QString::fromUtf8(c.network);
    LogIn(network);
    CNewPolicyDlg dialog(m_app, m_settings);

    // The levels come from the same PolicyLevels source the dialog uses, so the titles are checked
    // against data, not against copied strings.
    EXPECT_EQ(dialog.Form(), c.form);
    const auto levels = Settings::PolicyLevels(network);
    for (int slot = 0; slot < 4; ++slot) {
        auto* button = qobject_cast<Look::CCustomRadioButton*>(Level(&dialog, slot));
        ASSERT_NE(button, nullptr) << "slot " << slot;
        // A slot's button is visible exactly when the case lists a preset for it. For LinkedIn {
        // 0, 215, 214, 0 }, only slots 1 and 2 show.
        EXPECT_EQ(!button->isHidden(), c.presets[slot] != 0) << "slot " << slot;
        if (c.presets[slot] != 0) {
            // Titles and explanations are checked only for shown slots. The explanation must be
            // non-empty and fit on one line.
            EXPECT_EQ(button->TitleLine(), levels[slot].text);
            EXPECT_FALSE(button->ExplanationText().isEmpty());
            EXPECT_FALSE(button->ExplanationText().contains(QLatin1Char('\n')));
        }
    }
    auto* header = FindControl<QLabel>(&dialog, CNewPolicyDlg::kHeader);
    ASSERT_NE(header, nullptr);
    // The header breaks the line before the user name, and the network name is appended last.
    EXPECT_EQ(
        header->text(), QStringLiteral("Please select the level of privacy best suited for\nAnn Lee on ") + network);
    EXPECT_EQ(header->font().pointSize(), 13);
    EXPECT_TRUE(header->font().bold());
    for (int id : { CNewPolicyDlg::kHelpLink, CNewPolicyDlg::kCloseFriendsLink }) {
        auto* link = FindControl<QLabel>(&dialog, id);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->font().pointSize(), 11);
        EXPECT_TRUE(link->font().underline());
    }
    EXPECT_EQ(FindControl<QLabel>(&dialog, CNewPolicyDlg::kHelpLink)->text(), QStringLiteral("Help me choose..."));
    // The close-friends link is visible only on Facebook and hidden on the other three networks.
    EXPECT_EQ(
        !FindControl(&dialog, CNewPolicyDlg::kCloseFriendsLink)->isHidden(), network == QLatin1String("Facebook"));
    auto* autoApply = FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply);
    ASSERT_NE(autoApply, nullptr);
    EXPECT_EQ(autoApply->text(),
        QStringLiteral("Automatically apply Lumiveil settings on current ") + network + QStringLiteral(" settings"));
    EXPECT_NE(FindControl(&dialog, CNewPolicyDlg::kSharePicture), nullptr);
    // Every child that carries a control id needs an accessible name. Children whose id is 0 are
    // skipped.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (Look::ControlIdOf(control) != 0) {
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, PolicyLevelsTest,
    ::testing::Values(NetworkCase { "Facebook", 175, { 158, 159, 160, 161 } },
        NetworkCase { "LinkedIn", 187, { 0, 215, 214, 0 } }, NetworkCase { "Twitter", 221, { 0, 219, 218, 0 } },
        NetworkCase { "Google+", 227, { 220, 221, 222, 223 } }),
    [](const auto& info) {
        std::string name = info.param.network;
        // gtest instance names may hold only letters, digits and underscores, so "Google+" becomes
        // "Google".
        return name == "Google+" ? std::string("Google") : name;
    });

// ---- Initial selection -----------------------------------------------------------------------

TEST_F(NewPolicyDlgTest, WithoutAStoredPolicyTheSecondLevelIsSelected)
{
    // The fixture's m_settings is reused for both networks, and LogIn overwrites the identity each
    // time. No policy is stored for either network, so both start on slot 1 with no chosen preset.
    for (const char* network : { "Facebook", "Twitter" }) {
        LogIn(QString::fromUtf8(network));
        CNewPolicyDlg dialog(m_app, m_settings);
        EXPECT_EQ(dialog.SelectedLevel(), 1) << network;
        EXPECT_TRUE(Level(&dialog, 1)->isChecked()) << network;
        // GetChosenPreset stays 0 until Apply or Advanced sets it.
        EXPECT_EQ(dialog.GetChosenPreset(), 0) << network;
    }
}

TEST_F(NewPolicyDlgTest, AStoredPolicyTicksTheLevelItEquals)
{
    LogIn(QStringLiteral("Facebook"));
    // On Facebook, preset 160 sits in slot 2, so only the third button is ticked.
    StorePreset(160);
    CNewPolicyDlg dialog(m_app, m_settings);
    EXPECT_FALSE(Level(&dialog, 0)->isChecked());
    EXPECT_FALSE(Level(&dialog, 1)->isChecked());
    EXPECT_TRUE(Level(&dialog, 2)->isChecked());
    EXPECT_FALSE(Level(&dialog, 3)->isChecked());
    EXPECT_EQ(dialog.SelectedLevel(), 2);
}

TEST_F(NewPolicyDlgTest, AStoredPolicyEditedByHandTicksNoLevel)
{
    LogIn(QStringLiteral("Google+"));
    // Preset 221 is Google+'s slot 1. The single flipped property below makes the stored policy
    // equal to no level.
    ASSERT_TRUE(m_settings.LoadPreset(221));
    Settings::IProperty* property = m_settings.CurrentSiteSettings().Find(QStringLiteral("FEmailSharesPhotoWithYou"));
    ASSERT_NE(property, nullptr);
    // "No" in the first three levels, "Yes" in the last; the edit below matches none of them
    // together with the rest of preset 221.
    property->SetValue(property->GetValue() == 0 ? 1 : 0);
    ASSERT_TRUE(m_settings.SavePolicy());
    ASSERT_TRUE(m_settings.LoadStoredPolicy());
    m_settings.RevertAll();
    CNewPolicyDlg dialog(m_app, m_settings);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_FALSE(Level(&dialog, slot)->isChecked()) << "slot " << slot;
    // -1 is the dialog's answer when no level equals the stored policy.
    EXPECT_EQ(dialog.SelectedLevel(), -1);
}

TEST_F(NewPolicyDlgTest, TheCheckBoxShowsTheAccountsUpdateMode)
{
    LogIn(QStringLiteral("LinkedIn"));
    {
        // This dialog lives in its own scope, so it is destroyed before the schedule is saved.
        // With no stored schedule, the box starts ticked.
        CNewPolicyDlg dialog(m_app, m_settings);
        EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->isChecked()); // the default
    }
    SaveAutomatic(0);
    CNewPolicyDlg dialog(m_app, m_settings);
    EXPECT_FALSE(FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->isChecked());
}

// ---- Apply settings --------------------------------------------------------------------------

TEST_F(NewPolicyDlgTest, CancellingThePreApplyNoticeKeepsTheDialogOpenAndChangesNothing)
{
    LogIn(QStringLiteral("Facebook"));
    // The stored mode is manual, and the tick at the next step asks for automatic. After a cancel
    // the stored value must therefore still be 0.
    SaveAutomatic(0);
    // Were the dialog to go on, the close-friends question would come next: answered, not waited for.
    Look::SetNextAnswer(Look::kAnswerNo);
    CNewPolicyDlg dialog(m_app, m_settings);
    FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->setChecked(true);
    bool noticeShown = false;
    // The Apply click below opens the notice with exec(). The callback records that it is a
    // CPreApplyDlg and closes it with its caption close button, which the dialog treats as
    // cancelling.
    LoginTest::AnswerNextModal([&noticeShown](QWidget* modal) {
        noticeShown = qobject_cast<Editor::CPreApplyDlg*>(modal) != nullptr;
        FindControl<QAbstractButton>(modal, Look::kCaptionCloseId)->click();
    });
    // This click returns only after the notice has been closed by the callback.
    FindControl<QPushButton>(&dialog, CNewPolicyDlg::kApply)->click();

    EXPECT_TRUE(noticeShown);
    // result() 0 means the dialog has not finished.
    EXPECT_EQ(dialog.result(), 0); // not closed
    EXPECT_FALSE(m_settings.HasStoredPolicy());
    EXPECT_EQ(StoredAutomatic(), 0);
    // ReviewFlag 1 and m_presetMarker -1 are the values left when nothing is applied, as in the
    // no-level Apply test.
    EXPECT_EQ(m_app.ReviewFlag(), 1);
    EXPECT_EQ(m_app.m_presetMarker, -1);
    // No message box was shown, so the close-friends question was never reached.
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
}

struct ApplyCase {
    const char* network;
    int slot;
    int presetId;
};

void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.network << " " << c.presetId;
}

class ApplyLevelTest : public NewPolicyDlgTest, public ::testing::WithParamInterface<ApplyCase> { };

TEST_P(ApplyLevelTest, ApplyStoresThePresetAndTheUpdateModeChosenInTheNotice)
{
    const ApplyCase& c = GetParam();
    LogIn(QString::fromUtf8(c.network));
    // The test starts in manual mode, so a stored 1 afterwards can only come from the choice made
    // in the notice.
    SaveAutomatic(0);
    // Facebook's close-friends question, when it comes, is answered No.
    Look::SetNextAnswer(Look::kAnswerNo);
    CNewPolicyDlg dialog(m_app, m_settings);
    Level(&dialog, c.slot)->click();
    LoginTest::AnswerNextModal([](QWidget* modal) {
        ASSERT_NE(qobject_cast<Editor::CPreApplyDlg*>(modal), nullptr);
        // Automatic is chosen in the notice, and then the notice is accepted.
        FindControl<QRadioButton>(modal, Editor::CPreApplyDlg::kIdAutomatic)->click();
        qobject_cast<QDialog*>(modal)->accept();
    });
    FindControl<QPushButton>(&dialog, CNewPolicyDlg::kApply)->click();

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.GetChosenPreset(), c.presetId);
    EXPECT_TRUE(StoredPolicyIs(c.presetId));
    // The marker is the slot plus one. For example, Google+ slot 3 gives 4.
    EXPECT_EQ(m_app.m_presetMarker, c.slot + 1);
    EXPECT_EQ(m_app.ReviewFlag(), 0);
    EXPECT_EQ(StoredAutomatic(), 1);
    // After Apply, the dialog's box follows the mode picked in the notice.
    EXPECT_TRUE(FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->isChecked());

    // Only Facebook presets 158 and 159 ask the close-friends question; among these cases only
    // Facebook 158 does. Its scripted No is stored as the account's CloseFriendsAlertDisabled flag
    // with value 1.
    const bool asked
        = QString::fromUtf8(c.network) == QLatin1String("Facebook") && (c.presetId == 158 || c.presetId == 159);
    EXPECT_EQ(Look::ScriptedBoxTexts().size(), asked ? 1 : 0);
    if (asked) {
        EXPECT_EQ(
            Editor::ReadAccountFlag(m_settings.m_orgName, m_settings.m_id, Editor::CloseFriendsAlertDisabledValue()),
            1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ApplyLevelTest,
    ::testing::Values(ApplyCase { "Facebook", 0, 158 }, ApplyCase { "Facebook", 2, 160 },
        ApplyCase { "LinkedIn", 2, 214 }, ApplyCase { "Twitter", 1, 219 }, ApplyCase { "Google+", 3, 223 }),
    [](const auto& info) {
        std::string name = info.param.network;
        // The preset id is appended so that the two Facebook cases get distinct names.
        return (name == "Google+" ? std::string("Google") : name) + std::to_string(info.param.presetId);
    });

TEST_F(NewPolicyDlgTest, ApplyWithoutALevelKeepsTheStoredPolicy)
{
    LogIn(QStringLiteral("Facebook"));
    // Preset 161 with one flipped property is stored, so the policy matches no level.
    ASSERT_TRUE(m_settings.LoadPreset(161));
    Settings::IProperty* property = m_settings.CurrentSiteSettings().Find(QStringLiteral("FActivity"));
    ASSERT_NE(property, nullptr);
    property->SetValue(property->GetValue() == 0 ? 1 : 0);
    ASSERT_TRUE(m_settings.SavePolicy());
    // This snapshot of the stored document proves that Apply without a level leaves it untouched.
    const QString before = Settings::CSettings::ReadStoredPolicy(m_settings.m_id, m_settings.m_orgName);
    ASSERT_TRUE(m_settings.LoadStoredPolicy());
    m_settings.RevertAll();
    // The account said "don't show again" with manual mode: the notice is skipped.
    ASSERT_TRUE(Editor::WriteAccountFlag(m_settings.m_orgName, m_settings.m_id, Editor::SkipApplyAlertValue(), 1));
    SaveAutomatic(0);

    CNewPolicyDlg dialog(m_app, m_settings);
    ASSERT_EQ(dialog.SelectedLevel(), -1);
    // The tick asks for automatic, but with the notice skipped, the stored manual mode is what is
    // kept.
    FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->setChecked(true);
    FindControl<QPushButton>(&dialog, CNewPolicyDlg::kApply)->click();

    EXPECT_EQ(dialog.result(), 1);
    // With no level ticked, no preset is chosen.
    EXPECT_EQ(dialog.GetChosenPreset(), 0);
    EXPECT_EQ(Settings::CSettings::ReadStoredPolicy(m_settings.m_id, m_settings.m_orgName), before);
    EXPECT_EQ(m_app.m_presetMarker, -1);
    EXPECT_EQ(m_app.ReviewFlag(), 1);
    // The skipped notice answered with the stored (manual) mode.
    EXPECT_FALSE(FindControl<QCheckBox>(&dialog, CNewPolicyDlg::kAutoApply)->isChecked());
    EXPECT_EQ(StoredAutomatic(), 0);
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
}

// ---- Advanced..., Cancel ---------------------------------------------------------------------

TEST_F(NewPolicyDlgTest, AdvancedReturns1140WithSheetMode0AndTheChosenPreset)
{
    LogIn(QStringLiteral("Facebook"));
    // With this user-wide flag set, Advanced goes on without the pre-login notice. The Twitter
    // test without the flag sees CPreLoginDlg first.
    ASSERT_TRUE(Editor::WriteUserFlag(Editor::SkipLoginAlertValue(), 1));
    // -5 is an impossible value, so the check below proves that RunPolicyDialog wrote the chosen
    // preset.
    int chosen = -5;
    // RunPolicyDialog opens the dialog itself with exec(), so the callback receives the policy
    // dialog and drives it.
    LoginTest::AnswerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<CNewPolicyDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Control 1065 is slot 2, which is preset 160 on Facebook.
        FindControl<QRadioButton>(dialog, 1065)->click();
        FindControl<QCheckBox>(dialog, CNewPolicyDlg::kAutoApply)->setChecked(false);
        FindControl<QPushButton>(dialog, CNewPolicyDlg::kAdvanced)->click();
    });
    EXPECT_EQ(Desktop::RunPolicyDialog(m_app, m_settings, &chosen, nullptr), 1140);
    EXPECT_EQ(chosen, 160);
    // Advanced leaves sheet mode 0, while Cancel leaves 1, as in
    // CancelReturnsIdCancelAndStoresNothing.
    EXPECT_EQ(m_app.m_sheetMode, 0);
    // The unticked box is stored even though Advanced hands the preset to the editor.
    EXPECT_EQ(StoredAutomatic(), 0);
    // The editor applies the preset; the dialog has not.
    EXPECT_FALSE(m_settings.HasStoredPolicy());
    EXPECT_EQ(m_app.m_presetMarker, -1);
}

TEST_F(NewPolicyDlgTest, AdvancedShowsThePreLoginNoticeFirst)
{
    LogIn(QStringLiteral("Twitter"));
    CNewPolicyDlg dialog(m_app, m_settings);
    QString noticeClass;
    LoginTest::AnswerNextModal([&noticeClass](QWidget* modal) {
        noticeClass = QString::fromLatin1(modal->metaObject()->className());
        qobject_cast<QDialog*>(modal)->accept();
    });
    FindControl<QPushButton>(&dialog, CNewPolicyDlg::kAdvanced)->click();
    EXPECT_EQ(noticeClass, QStringLiteral("Editor::CPreLoginDlg"));
    EXPECT_EQ(dialog.result(), 1140);
    // 219 is Twitter's slot 1, the level selected when no policy is stored.
    EXPECT_EQ(dialog.GetChosenPreset(), 219);
}

TEST_F(NewPolicyDlgTest, CancelReturnsIdCancelAndStoresNothing)
{
    LogIn(QStringLiteral("Facebook"));
    // The stored mode is automatic, so the untick before Cancel must not be saved.
    SaveAutomatic(1);
    int chosen = -5;
    LoginTest::AnswerNextModal([](QWidget* modal) {
        FindControl<QCheckBox>(modal, CNewPolicyDlg::kAutoApply)->setChecked(false);
        FindControl<QPushButton>(modal, CNewPolicyDlg::kCancel)->click();
    });
    // Cancel makes RunPolicyDialog return 2 and reset the chosen preset from -5 to 0.
    EXPECT_EQ(Desktop::RunPolicyDialog(m_app, m_settings, &chosen, nullptr), 2);
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(StoredAutomatic(), 1);
    EXPECT_EQ(m_app.m_sheetMode, 1);
}

// ---- Links -----------------------------------------------------------------------------------

TEST_F(NewPolicyDlgTest, HelpLinkAndSharePictureOpenTheirPages)
{
    LogIn(QStringLiteral("Facebook"));
    // The opener records each URL instead of opening it.
    RecordingUrlOpener opener;
    CNewPolicyDlg dialog(m_app, m_settings, nullptr, &opener);
    // The dialog is shown so that the simulated mouse clicks reach its labels.
    dialog.show();
    QTest::mouseClick(FindControl(&dialog, CNewPolicyDlg::kHelpLink), Qt::LeftButton);
    QTest::mouseClick(FindControl(&dialog, CNewPolicyDlg::kSharePicture), Qt::LeftButton);
    ASSERT_EQ(opener.urls.size(), 2);
    EXPECT_EQ(opener.urls[0], HelpSiteBase() + QStringLiteral("/help/Lumiveil-Operation.aspx#D"));
    // Only the Facebook prefix of the share-picture page is checked.
    EXPECT_TRUE(opener.urls[1].startsWith(QStringLiteral("https://www.facebook.com/")));
}

TEST_F(NewPolicyDlgTest, CloseFriendsLinkOpensTheCloseFriendsDialog)
{
    LogIn(QStringLiteral("Facebook"));
    CNewPolicyDlg dialog(m_app, m_settings);
    dialog.show();
    QString opened;
    LoginTest::AnswerNextModal([&opened](QWidget* modal) {
        opened = QString::fromLatin1(modal->metaObject()->className());
        // The close-friends dialog is rejected, and the policy dialog stays open with result 0.
        qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseClick(FindControl(&dialog, CNewPolicyDlg::kCloseFriendsLink), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("Editor::CCloseFriendsDlg"));
    EXPECT_EQ(dialog.result(), 0);
}

} // namespace
