// The job queue against a scripted engine: refused logins, job results, the end of the queue.

#include "AppFakes.h"

#include "agent/accounts/Scheduling.h"
#include "agent/accounts/UserStore.h"
#include "common/Admin.h"
#include "common/OleDate.h"

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

const QString kFacebook = QStringLiteral("Facebook");

// SchedulerTick queues both saved accounts and starts the first login. LoginFinished(0) is a
// refused login: it aborts the engine, finishes the job with a login-failed report and starts the
// next login without ending the queue.
TEST(RunQueue, RefusedFirstLoginGivesLoginFailedReportAndTheSecondStillRuns)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"), QStringLiteral("first@example.org"));
    SaveAccount(kFacebook, QStringLiteral("1002"), QStringLiteral("second@example.org"));
    // The clock is set before the controller is built; SchedulerTick reads this time when it
    // queues the jobs and stamps their last update.
    f.now = QDateTime(QDate(2026, 12, 10), QTime(3, 20));
    CMainDlg& dlg = f.Controller();
    dlg.SchedulerTick();
    ASSERT_EQ(dlg.Jobs().size(), 2u);
    ASSERT_EQ(f.engine.logins.size(), 1u);

    dlg.LoginFinished(0); // the site refused the first account
    EXPECT_EQ(f.engine.aborts, 1);
    ASSERT_EQ(dlg.Finished().size(), 1u);
    const ScanJob refused = dlg.Finished()[0];
    EXPECT_EQ(refused.id, QStringLiteral("1001"));
    EXPECT_EQ(refused.failed, 1);
    EXPECT_TRUE(refused.reportText.contains(QStringLiteral("Failed to log into")));
    EXPECT_EQ(refused.reportSubject, QStringLiteral("Lumiveil: Login Failed"));
    ASSERT_EQ(f.engine.logins.size(), 2u);
    EXPECT_EQ(f.engine.logins[1].m_id, QStringLiteral("1002"));
    EXPECT_EQ(f.queueEnds, 0);

    // LoginFinished(1) is a successful login and starts the settings phase once, in update mode
    // because ReviewFlag is 0.
    dlg.LoginFinished(1);
    EXPECT_EQ(f.engine.settingsStarts, 1);
    EXPECT_EQ(f.app.ReviewFlag(), 0) << "the default schedule is automatic update mode";
    // PhaseFinished(1) ends the settings phase successfully, which finishes the last job and so
    // the queue.
    dlg.PhaseFinished(1);

    ASSERT_EQ(dlg.Finished().size(), 2u);
    EXPECT_EQ(dlg.Finished()[1].failed, 0);
    EXPECT_TRUE(dlg.Jobs().empty());
    EXPECT_EQ(f.queueEnds, 1);
    // Both accounts, the refused one included, get the run time as their last update, stored as an
    // OLE date double.
    const double expected = OleDate::FromDateTime(f.now);
    EXPECT_DOUBLE_EQ(Settings::ReadLastUpdate(kFacebook, QStringLiteral("1001")), expected);
    EXPECT_DOUBLE_EQ(Settings::ReadLastUpdate(kFacebook, QStringLiteral("1002")), expected);
    // Only the refused login produced a report, mailed to its own account.
    ASSERT_EQ(f.sentMails.size(), 1);
    ASSERT_EQ(f.sentMails[0].size(), 1);
    EXPECT_EQ(f.sentMails[0][0].recipient, QStringLiteral("first@example.org"));
    EXPECT_EQ(f.sentMails[0][0].text, refused.reportText);
    // The run has ended: no current account is left.
    EXPECT_TRUE(f.settings.m_orgName.isEmpty());
    EXPECT_TRUE(f.settings.m_id.isEmpty());
}

// With an administrator saved, the mail batch opens with an HTML policy violation report addressed
// to them, followed by the account's own mail.
TEST(RunQueue, AdministratorGetsTheCombinedReportFirst)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"), QStringLiteral("first@example.org"));
    CAdmin admin;
    admin.m_email = QStringLiteral("boss@example.org");
    ASSERT_TRUE(admin.Save());
    // Controller() returns the same controller on every call, so these calls all act on one run.
    f.Controller().QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    f.Controller().StartNextTask();
    f.Controller().LoginFinished(0);
    ASSERT_EQ(f.sentMails.size(), 1);
    const auto& mails = f.sentMails[0];
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails[0].recipient, QStringLiteral("boss@example.org"));
    EXPECT_EQ(mails[0].subject, QStringLiteral("Lumiveil Policy Violation Report"));
    EXPECT_TRUE(mails[0].text.startsWith(QStringLiteral("<html><body>")));
    EXPECT_TRUE(mails[0].text.contains(QStringLiteral("Failed to log into")));
    EXPECT_EQ(mails[1].recipient, QStringLiteral("first@example.org"));
}

TEST(RunQueue, QueueEndIsHandledOnceWhenJobsFinishInsideStartNextTask)
{
    // An engine that finishes every phase at once: the second job ends inside the first
    // one's PhaseFinished.
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"));
    SaveAccount(kFacebook, QStringLiteral("1002"));
    CAdmin admin;
    admin.m_email = QStringLiteral("boss@example.org");
    ASSERT_TRUE(admin.Save());
    CMainDlg& dlg = f.Controller();
    // Each login fails from inside StartLogin, so the second job runs and ends nested within the
    // first job's handling. queueFinished must still fire only once, and one batch of 3 mails must
    // go out.
    f.engine.onStartLogin = [&](const CUser&, int) { dlg.LoginFinished(0); };
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1002")));
    dlg.StartNextTask();
    EXPECT_EQ(dlg.Finished().size(), 2u);
    EXPECT_EQ(f.queueEnds, 1);
    ASSERT_EQ(f.sentMails.size(), 1);
    EXPECT_EQ(f.sentMails[0].size(), 3) << "the administrator's copy and one per account";
}

// A job whose id has no saved account is dropped when StartNextTask reaches it, and the next job
// starts in the same call.
TEST(RunQueue, UnloadableAccountsAreDropped)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1002"));
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("gone")));
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1002")));
    dlg.StartNextTask();
    ASSERT_EQ(dlg.Jobs().size(), 1u);
    ASSERT_EQ(f.engine.logins.size(), 1u);
    EXPECT_EQ(f.engine.logins[0].m_id, QStringLiteral("1002"));
}

// A review flags violations by what it read. A setting it could not read (an action that
// failed, or none that reads it) agrees with the stored policy: it carries neither a reset value
// nor the previous account's reading into the flag.
TEST(RunQueue, AReviewFlagsOnlyWhatItReadAgainstTheStoredPolicy)
{
    ControllerFixture f;
    // For each account, the preset 158 policy is stored. The current account is then cleared and
    // the in-memory settings reset, so nothing carries into the run. A schedule with m_automatic 0
    // makes the job a review, so ReviewFlag is 1.
    for (const char* id : { "1001", "1002" }) {
        SaveAccount(kFacebook, QString::fromLatin1(id));
        f.settings.m_orgName = kFacebook;
        f.settings.m_id = QString::fromLatin1(id);
        ASSERT_TRUE(f.settings.LoadPreset(158)); // maximum: "Instant personalization" is Yes
        f.settings.SavePolicy();
        f.settings.ClearAccount();
        f.settings.ResetAll();
        Settings::CScheduling reviewOnly;
        reviewOnly.m_automatic = 0;
        ASSERT_TRUE(reviewOnly.Save(kFacebook, QString::fromLatin1(id)));
    }
    CMainDlg& dlg = f.Controller();
    for (const char* id : { "1001", "1002" })
        dlg.QueueJob(ScanJob(kFacebook, QString::fromLatin1(id)));
    dlg.StartNextTask();

    // The first review reads one setting that differs from the stored policy.
    dlg.LoginFinished(1);
    ASSERT_EQ(f.app.ReviewFlag(), 1);
    // The first review reads 0 for this setting, which differs from the stored preset's Yes and
    // gives one violation.
    Settings::CBoolProp& instant = f.settings.m_facebook.m_FInstantPersonalization;
    instant.m_site = instant.m_policy = 0;
    dlg.PhaseFinished(1);
    // The second review reads nothing.
    dlg.LoginFinished(1);
    dlg.PhaseFinished(1);

    ASSERT_EQ(dlg.Finished().size(), 2u);
    EXPECT_EQ(dlg.Finished()[0].violations, 1);
    EXPECT_EQ(dlg.Finished()[1].violations, 0);
}

// A review starts from the stored policy: app entries of an earlier run (here of another
// account) are gone when its settings phase starts, the friends list its own login
// phase read is kept, entry for entry.
TEST(RunQueue, AReviewStartsFromTheStoredPolicyKeepingOnlyTheFriendsList)
{
    // Same setup as above for one account: a stored preset 158 policy, the in-memory settings
    // reset, and a review-only schedule.
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"));
    f.settings.m_orgName = kFacebook;
    f.settings.m_id = QStringLiteral("1001");
    ASSERT_TRUE(f.settings.LoadPreset(158));
    f.settings.SavePolicy();
    f.settings.ClearAccount();
    f.settings.ResetAll();
    Settings::CScheduling reviewOnly;
    reviewOnly.m_automatic = 0;
    ASSERT_TRUE(reviewOnly.Save(kFacebook, QStringLiteral("1001")));
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.StartNextTask();

    // Entries added between StartNextTask and the settings phase: an app left from elsewhere, and
    // a friend as if the login phase had read it.
    Settings::CFacebookSettings& facebook = f.settings.m_facebook;
    facebook.m_apps.emplace_back();
    facebook.m_apps.back().m_name = QStringLiteral("Earlier Account's Game");
    facebook.m_friends.emplace_back();
    facebook.m_friends.back().m_id = QStringLiteral("7");
    facebook.m_friends.back().m_name = QStringLiteral("Bob");
    // The friend's address is kept to prove the list is left in place, not rebuilt with equal
    // content.
    const Settings::CFriendEntry* bob = &facebook.m_friends.back();
    // 99 shows that the hook never ran.
    std::size_t appsAtStart = 99;
    bool bobKept = false;
    // Samples the settings at the moment the settings phase starts, before anything it runs could
    // change them.
    f.engine.onStartSettings = [&] {
        appsAtStart = facebook.m_apps.size();
        bobKept = facebook.m_friends.size() == 1 && &facebook.m_friends.front() == bob
            && facebook.m_friends.front().m_name == QLatin1String("Bob");
    };
    dlg.LoginFinished(1);
    ASSERT_EQ(f.app.ReviewFlag(), 1);
    EXPECT_EQ(appsAtStart, 0u);
    EXPECT_TRUE(bobKept);
}

TEST(RunQueue, FailuresAndModesOfTheFrontJob)
{
    ControllerFixture f;
    CMainDlg& dlg = f.Controller();
    // With no queued job there is nothing to count against, and both job queries are false.
    dlg.CountActionFailure(); // no job: nothing to count
    EXPECT_FALSE(dlg.IsUnattendedJob());
    EXPECT_FALSE(dlg.IsFollowUpJob());
    ScanJob followUp(kFacebook, QStringLiteral("1001"));
    // The followUp flag on the queued job drives IsFollowUpJob, and action failures add up on the
    // front job: two calls give 2.
    followUp.followUp = 1;
    dlg.QueueJob(followUp);
    dlg.CountActionFailure();
    dlg.CountActionFailure();
    EXPECT_EQ(dlg.Jobs().front().failures, 2);
    EXPECT_FALSE(dlg.IsUnattendedJob());
    EXPECT_TRUE(dlg.IsFollowUpJob());
    // MustRunAllActions is false with m_newPolicy 0 and the default marker, and becomes true once
    // m_presetMarker is 2.
    f.settings.m_newPolicy = 0;
    EXPECT_FALSE(dlg.MustRunAllActions());
    f.app.m_presetMarker = 2;
    EXPECT_TRUE(dlg.MustRunAllActions());
    // Stopping empties the queue and aborts the engine once.
    dlg.StopRunningTasks();
    EXPECT_TRUE(dlg.Jobs().empty());
    EXPECT_EQ(f.engine.aborts, 1);
}

// The account chooser's answer: a new Facebook account.
void ChooseNewFacebookAccount(ControllerFixture& f)
{
    // Queues one chooser answer; ScriptedPrompts::ChooseAccount returns it once and pops it.
    App::LoginChoice choice;
    choice.network = kFacebook;
    choice.newAccount = true;
    choice.email = QStringLiteral("new@example.org");
    choice.password = QStringLiteral("pw");
    f.prompts.choices.push_back(choice);
}

// A new account is chosen and logged in, the login action stores it, and the policy dialog is then
// cancelled.
TEST(Session, CancellingTheFirstPolicyOfANewAccountDeletesItsProfile)
{
    ControllerFixture f;
    ChooseNewFacebookAccount(f);
    f.prompts.policyAnswers.push_back({ App::IDCANCEL, 0 });
    CMainDlg& dlg = f.Controller();

    // LoginAs returns 1 when a login starts; the new account has no id until the site supplies
    // one.
    ASSERT_EQ(dlg.LoginAs(0, 0), 1);
    ASSERT_EQ(f.engine.logins.size(), 1u);
    EXPECT_EQ(f.engine.logins[0].m_email, QStringLiteral("new@example.org"));
    EXPECT_TRUE(f.engine.logins[0].m_id.isEmpty());
    // The login action learns the id from the site and stores the account.
    CUser identified = f.engine.logins[0];
    identified.m_id = QStringLiteral("2001");
    identified.m_userName = QStringLiteral("New User");
    // SetUser stores the identified account, which the Load below confirms.
    f.settings.SetUser(identified);
    CUser stored;
    ASSERT_TRUE(stored.Load(kFacebook, QStringLiteral("2001"), true));

    // Cancelling the policy of a new account deletes its stored profile, clears the new-account
    // mark, starts no settings phase and leaves no modal window.
    dlg.LoginFinished(1);
    EXPECT_TRUE(f.prompts.shown.contains(QStringLiteral("policy")));
    QStringList ids;
    EnumAllUserIds(&ids);
    EXPECT_TRUE(ids.isEmpty()) << ids.join(' ').toStdString();
    EXPECT_EQ(f.settings.m_newAccount, 0);
    EXPECT_EQ(f.engine.settingsStarts, 0);
    EXPECT_FALSE(dlg.HasModalWindow());
}

// kPolicyAdvanced with preset 158 opens the editor for the network. OK stores the preset as the
// policy and queues a deferred follow-up update (review 0) instead of starting it.
TEST(Session, AdvancedOpensTheEditorWithThePresetAndDefersTheUpdate)
{
    ControllerFixture f;
    ChooseNewFacebookAccount(f);
    f.prompts.policyAnswers.push_back({ App::kPolicyAdvanced, 158 });
    f.prompts.editorAnswers.push_back(App::IDOK);
    CMainDlg& dlg = f.Controller();
    ASSERT_EQ(dlg.LoginAs(0, 0), 1);
    CUser identified = f.engine.logins[0];
    identified.m_id = QStringLiteral("2001");
    identified.m_userName = QStringLiteral("New User");
    f.settings.SetUser(identified);

    dlg.LoginFinished(1);
    EXPECT_EQ(f.prompts.shown.filter(QStringLiteral("editor:Facebook")).size(), 1);
    EXPECT_TRUE(f.settings.HasStoredPolicy());
    EXPECT_TRUE(f.settings.IsPreset(158));
    ASSERT_EQ(dlg.Deferred().size(), 1u);
    EXPECT_EQ(dlg.Deferred()[0].id, QStringLiteral("2001"));
    EXPECT_EQ(dlg.Deferred()[0].review, 0);
    EXPECT_EQ(dlg.Deferred()[0].followUp, 1);
    EXPECT_EQ(f.engine.settingsStarts, 0) << "a new account's update waits for the end of the session";

    // Leaving the session (the chooser cancelled) runs the deferred update.
    f.prompts.choices.push_back(std::nullopt);
    dlg.LoginAs(0, 1);
    EXPECT_TRUE(dlg.Deferred().empty());
    ASSERT_EQ(f.engine.logins.size(), 2u);
    EXPECT_EQ(f.engine.loginModes[1], 0);
    EXPECT_TRUE(dlg.IsFollowUpJob());
}

// The existing account already has a stored policy, so the chooser picks it directly, and
// ReviewFlag 1 makes its first settings phase a review.
TEST(Session, EditedReviewIsUpdatedAndEndsWithTheCompletionDialog)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"));
    f.settings.m_orgName = kFacebook;
    f.settings.m_id = QStringLiteral("1001");
    ASSERT_TRUE(f.settings.SavePolicy());
    f.settings.ClearAccount();
    App::LoginChoice choice;
    choice.network = kFacebook;
    choice.id = QStringLiteral("1001");
    f.prompts.choices.push_back(choice);
    f.prompts.editorAnswers.push_back(App::IDOK);
    // A started phase keeps the engine busy until the test ends it.
    f.engine.onStartSettings = [&] { f.engine.idle = false; };
    CMainDlg& dlg = f.Controller();
    f.app.ReviewFlag() = 1;

    ASSERT_EQ(dlg.LoginAs(0, 0), 1);
    dlg.LoginFinished(1);
    ASSERT_EQ(f.engine.settingsStarts, 1) << "the review";
    // The review ends: the editor opens on its results, OK saves and starts the update.
    f.engine.idle = true;
    // The end of the review opens the editor; its OK saves, resets ReviewFlag to 0 and starts the
    // update phase on the same account.
    dlg.PhaseFinished(1);
    EXPECT_EQ(f.prompts.shown.filter(QStringLiteral("editor:Facebook")).size(), 1);
    ASSERT_EQ(f.engine.settingsStarts, 2) << "the update";
    EXPECT_EQ(f.app.ReviewFlag(), 0);
    EXPECT_EQ(f.settings.m_id, QStringLiteral("1001")) << "the running update keeps its account";

    f.engine.idle = true;
    // The end of the update shows the completion dialog and clears the current account.
    dlg.PhaseFinished(1);
    EXPECT_TRUE(f.prompts.shown.contains(QStringLiteral("completion"))) << f.prompts.shown.join(' ').toStdString();
    EXPECT_TRUE(f.settings.m_id.isEmpty()) << "the ended run leaves no current account";
}

// While a modal window is set, LoginAs returns 0 and neither the editor nor notifications open;
// clearing it lets notifications show again.
TEST(Session, ModalWindowBlocksOtherWindows)
{
    ControllerFixture f;
    CMainDlg& dlg = f.Controller();
    int sheet = 0;
    dlg.SetModalWindow(&sheet);
    EXPECT_EQ(dlg.HasModalWindow(), 1);
    EXPECT_EQ(dlg.LoginAs(0, 0), 0);
    dlg.EditSettings(1);
    dlg.ShowNotifications();
    EXPECT_TRUE(f.prompts.shown.isEmpty());
    dlg.SetModalWindow(nullptr);
    dlg.ShowNotifications();
    EXPECT_EQ(f.prompts.shown, QStringList { QStringLiteral("notifications") });
}

} // namespace

namespace {

// Reads the Active DWORD from the per-user key that ActivityTick writes, through the 64-bit view;
// a missing key or value returns false.
bool ActiveFlag(Platform::DWORD* value)
{
    Platform::CRegKey key;
    if (key.Open(Platform::HKEY_CURRENT_USER, QStringLiteral("Software\\AppDataLow\\Software\\Vantorel\\Lumiveil"),
            Platform::KEY_READ | Platform::KEY_WOW64_64KEY)
        != Platform::ERROR_SUCCESS)
        return false;
    return key.QueryDWORDValue(QStringLiteral("Active"), value) == Platform::ERROR_SUCCESS;
}

// A busy engine sets Active to 1. Once idle with no modal window, the value or its key is gone.
TEST(ActivityTick, ActiveWhileBusyAndGoneWhenIdle)
{
    ControllerFixture f;
    CMainDlg& dlg = f.Controller();
    Platform::DWORD value = 0;
    f.engine.idle = false;
    dlg.ActivityTick();
    ASSERT_TRUE(ActiveFlag(&value));
    EXPECT_EQ(value, 1u);
    f.engine.idle = true;
    dlg.ActivityTick();
    EXPECT_FALSE(ActiveFlag(&value));
    int sheet = 0;
    dlg.SetModalWindow(&sheet);
    dlg.ActivityTick();
    EXPECT_TRUE(ActiveFlag(&value)) << "a modal window counts as busy";
}

} // namespace
