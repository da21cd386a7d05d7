// The "Admin" page: the schedule it shows and saves, the sheet's shared flags, the
// administrator's e-mail and password, the help link and the version text.

#include "PagesFixture.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/accounts/Scheduling.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/pages/GroupHelp.h"
#include "agent/editor/pages/SchedulingPropertyPage.h"
#include "agent/editor/pages/SettingsPropertyPage.h"
#include "common/Admin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <vector>

using namespace Settings;

namespace {

// The order gives Sun the value 0 through Sat the value 6, which matches both the day check box
// ids 1080 + day and the bit each day takes in the packed schedule.
enum Day { Sun, Mon, Tue, Wed, Thu, Fri, Sat };

// Every case makes the Facebook account "42" current before a page is built.
class SchedulingPageTest : public PagesTest {
protected:
    void SetUp() override { UseAccount(QStringLiteral("Facebook")); }

    CSchedulingPropertyPage* MakePage()
    {
        // Returns nullptr if the created page is not a CSchedulingPropertyPage, which callers
        // assert on.
        return qobject_cast<CSchedulingPropertyPage*>(CreateSchedulingPage(context, parent.get()));
    }

    // The account's stored Scheduling value; 0 with a failure when there is none.
    Platform::DWORD StoredSchedule()
    {
        // Reads back what OnApply wrote for the current account, so the test checks storage and
        // not the page's own state.
        CScheduling schedule;
        EXPECT_TRUE(schedule.Load(settings.m_orgName, settings.m_id));
        return schedule.Pack();
    }
};

// One apply scenario: the ticked days, the chosen hour, the sheet's two flags, and the packed
// value that must end up stored.
struct ScheduleCase {
    const char* name;
    std::vector<Day> days;
    int hour; // -1: no selection in the list
    int autoApply;
    int sendEmail;
    // Laid out as day mask << 16 | autoApply << 8 | hour, where day d sets bit d. For example, Mon
    // + Fri gives 2 + 32 = 34, and Sat + Sun gives 64 + 1 = 65.
    Platform::DWORD expected;
};

TEST_F(SchedulingPageTest, ApplySavesThePackedScheduleAndSendEmail)
{
    // The cases share one account, so each later case overwrites the value stored by the one
    // before it.
    const ScheduleCase cases[] = {
        { "manual 22:00 Mon+Fri", { Mon, Fri }, 22, 0, 1, (34u << 16) | (0u << 8) | 22u },
        { "automatic 03:00 every day", { Sun, Mon, Tue, Wed, Thu, Fri, Sat }, 3, 1, 0, (127u << 16) | (1u << 8) | 3u },
        { "no day ticked: never scheduled", {}, 0, 1, 1, (0u << 16) | (1u << 8) | 0u },
        { "weekend 23:00 manual", { Sat, Sun }, 23, 0, 0, (65u << 16) | (0u << 8) | 23u },
        { "no hour chosen keeps 03:00", { Wed }, -1, 1, 1, (8u << 16) | (1u << 8) | 3u },
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page per case, so state left over from the previous case cannot mask a failure.
        CSchedulingPropertyPage* page = MakePage();
        ASSERT_NE(page, nullptr);
        for (int day = 0; day < 7; ++day) {
            auto* box = Look::FindControl<QCheckBox>(page, 1080 + day);
            ASSERT_NE(box, nullptr);
            // Every box is set explicitly, ticked or not, because a new page starts from the
            // stored or default schedule.
            box->setChecked(std::find(c.days.begin(), c.days.end(), Day(day)) != c.days.end());
        }
        // An index of -1 clears the selection. The expected hour is then 3, the value the page
        // shows for an account with no schedule.
        Look::FindControl<QComboBox>(page, 1079)->setCurrentIndex(c.hour);
        context.autoApply = c.autoApply;
        context.sendEmail = c.sendEmail;
        // The sheet's flags are read from the context at apply time, so they must be set before
        // this call.
        page->OnApply();
        EXPECT_EQ(StoredSchedule(), c.expected) << std::hex << StoredSchedule();
        EXPECT_EQ(ReadSendEmail(settings.m_orgName, settings.m_id), c.sendEmail);
        // Deleting the page also removes it from the fixture window before the next case.
        delete page;
    }
}

TEST_F(SchedulingPageTest, ShowsTheStoredSchedule)
{
    CScheduling stored;
    // Mon and Fri at 22:00 with manual apply.
    stored.Unpack((34u << 16) | (0u << 8) | 22u);
    ASSERT_TRUE(stored.Save(settings.m_orgName, settings.m_id));
    CSchedulingPropertyPage* page = MakePage();
    auto* hour = Look::FindControl<QComboBox>(page, 1079);
    ASSERT_NE(hour, nullptr);
    // The hour list holds exactly 24 entries, "00:00" to "23:00", so the list index equals the
    // hour.
    ASSERT_EQ(hour->count(), 24);
    for (int h = 0; h < 24; ++h)
        EXPECT_EQ(hour->itemText(h), QString::asprintf("%02d:00", h));
    EXPECT_EQ(hour->currentIndex(), 22);
    const char* names[7] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    for (int day = 0; day < 7; ++day) {
        auto* box = Look::FindControl<QCheckBox>(page, 1080 + day);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromLatin1(names[day]));
        EXPECT_EQ(box->isChecked(), day == Mon || day == Fri) << names[day];
    }
    // Saving unchanged writes the same value back.
    context.autoApply = 0;
    // Saves without any change. autoApply is 0 so that the middle byte matches the stored value.
    page->OnApply();
    EXPECT_EQ(StoredSchedule(), (34u << 16) | (0u << 8) | 22u);
}

// With nothing stored the page shows 03:00 with every day ticked.
TEST_F(SchedulingPageTest, AnAccountWithoutScheduleShowsTheDefaults)
{
    CSchedulingPropertyPage* page = MakePage();
    // The same 03:00 is kept when no hour is chosen in ApplySavesThePackedScheduleAndSendEmail.
    EXPECT_EQ(Look::FindControl<QComboBox>(page, 1079)->currentIndex(), 3);
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(Look::FindControl<QCheckBox>(page, 1080 + day)->isChecked()) << day;
    EXPECT_EQ(page->Caption(), QStringLiteral("Admin"));
    EXPECT_EQ(page->TemplateId(), 135);
}

// The two boxes reflect the sheet context, and a click writes into it at once, without OnApply.
TEST_F(SchedulingPageTest, SharedFlagBoxesShowAndWriteTheSheetsValues)
{
    context.autoApply = 1;
    context.sendEmail = 0;
    CSchedulingPropertyPage* page = MakePage();
    auto* autoApply = Look::FindControl<QCheckBox>(page, 1088);
    auto* sendEmail = Look::FindControl<QCheckBox>(page, 1089);
    ASSERT_NE(autoApply, nullptr);
    ASSERT_NE(sendEmail, nullptr);
    EXPECT_EQ(autoApply->text(), QStringLiteral("Automatically apply Lumiveil settings on current Facebook settings"));
    EXPECT_EQ(sendEmail->text(), QStringLiteral("Send notifications about changes to my Facebook email"));
    EXPECT_TRUE(autoApply->isChecked());
    EXPECT_FALSE(sendEmail->isChecked());
    // Each click toggles its box, so the context flags flip from 1/0 to 0/1.
    autoApply->click();
    sendEmail->click();
    EXPECT_EQ(context.autoApply, 0);
    EXPECT_EQ(context.sendEmail, 1);
    // The Privacy Level page changed the flag meanwhile.
    context.autoApply = 1;
    // Activating the page re-reads the flags from the context, showing changes made by another
    // page.
    page->OnSetActive();
    EXPECT_TRUE(autoApply->isChecked());
}

// Only a click on the group's marker opens the help page; a click elsewhere in the group opens
// nothing.
TEST_F(SchedulingPageTest, GroupHelpOpensTheSchedulingHelpPage)
{
    CSchedulingPropertyPage* page = MakePage();
    auto* group = Look::FindControl<CGroupHelp>(page, 1131);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Choose when to scan Facebook settings"));
    // The window must be shown so that the group has its real geometry before the click position
    // is taken.
    ShowWindow(page, QSize(560, 480));
    // The recording opener stores the requested URL instead of opening a browser.
    QTest::mouseClick(group, Qt::LeftButton, {}, group->MarkerRect().center());
    ASSERT_EQ(opener.urls.size(), 1);
    EXPECT_EQ(opener.urls.front(),
        QString::fromLatin1(kDefaultHelpSiteBase) + QStringLiteral("/help/Lumiveil-Operation.aspx#G"));
    // A click elsewhere in the group opens nothing.
    QTest::mouseClick(group, Qt::LeftButton, {}, group->rect().center());
    // Still one URL, so the click in the middle of the group opened nothing.
    EXPECT_EQ(opener.urls.size(), 1);
}

TEST_F(SchedulingPageTest, VersionTextNamesTheProductVersion)
{
    CSchedulingPropertyPage* page = MakePage();
    auto* version = Look::FindControl<QLabel>(page, 1101);
    ASSERT_NE(version, nullptr);
    // Anchored at both ends: the text must be exactly "Version " followed by four dot-separated
    // numbers.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version->text()).hasMatch())
        << version->text().toStdString();
}

// Typing into the field stores the administrator e-mail straight away, with no apply step.
TEST_F(SchedulingPageTest, EmailFieldShowsAndSavesTheAdministratorEmail)
{
    CAdmin admin;
    admin.m_email = QStringLiteral("old@example.com");
    ASSERT_TRUE(admin.Save());
    CSchedulingPropertyPage* page = MakePage();
    auto* email = Look::FindControl<QLineEdit>(page, 1074);
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->text(), QStringLiteral("old@example.com"));
    email->clear();
    QTest::keyClicks(email, QStringLiteral("boss@example.com"));
    // Read back through AdminLock, which shows the value was stored and not only shown in the
    // field.
    EXPECT_EQ(AdminLock::AdministratorEmail(), QStringLiteral("boss@example.com"));
}

// Prompts without a user: password entry and profile definition are refused, and a change request
// always supplies "s3cret". Counters record what was asked.
class CScriptedAdminPrompts final : public IAdminPrompts {
public:
    bool IsModalDialogShown() override { return false; }
    bool AskPassword(LoginForm, QString*) override { return false; }
    bool DefineProfile(QString*, QString*) override { return false; }
    // Counts each request and reports success, so the page goes on to set the new password.
    bool ChangePassword(const CAdmin&, QString* newPassword) override
    {
        ++changeRequests;
        *newPassword = QStringLiteral("s3cret");
        return true;
    }
    void ShowProfileCorrupted() override { ++corruptedShown; }
    int changeRequests = 0;
    int corruptedShown = 0;
};

// The button is usable only when the context offers admin prompts.
TEST_F(SchedulingPageTest, PasswordButtonNeedsPromptsAndChangesThePassword)
{
    {
        // The first page is built while context.adminPrompts is unset, so its button must be
        // disabled.
        CSchedulingPropertyPage* page = MakePage();
        auto* button = Look::FindControl<QPushButton>(page, 1097);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Password..."));
        EXPECT_FALSE(button->isEnabled());
    }
    CAdmin admin;
    ASSERT_TRUE(admin.Save());
    CScriptedAdminPrompts prompts;
    // Must be set before MakePage, because the page reads it when it is built.
    context.adminPrompts = &prompts;
    CSchedulingPropertyPage* page = MakePage();
    auto* button = Look::FindControl<QPushButton>(page, 1097);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(prompts.changeRequests, 1);
    // The change went through the scripted prompt exactly once and left a password lock set.
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Set);
}

} // namespace
