// The run controller's guards against reporting what did not happen: a job that cannot log in,
// a job whose login failed, a session of the wrong account, reports mailed twice, and two runs
// of one user at once.

#include "AppFakes.h"

#include "agent/app/RunLock.h"

#include "agent/accounts/Scheduling.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace AppTest;

namespace {

const QString kFacebook = QStringLiteral("Facebook");

TEST(RunControllerFaults, AJobWhoseNetworkHasNoLoginFailsWithoutRunning)
{
    ControllerFixture f;
    SaveAccount(QStringLiteral("LinkedIn"), QStringLiteral("li-1"));
    SaveAccount(kFacebook, QStringLiteral("1001"));
    f.engine.noLogin << QStringLiteral("LinkedIn");
    std::vector<ScanJob> ended;
    f.hooks.jobFinished = [&](const ScanJob& job) { ended.push_back(job); };
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(QStringLiteral("LinkedIn"), QStringLiteral("li-1")));
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.StartNextTask();

    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].network, QStringLiteral("LinkedIn"));
    EXPECT_EQ(ended[0].failed, 1);
    EXPECT_TRUE(ended[0].reportText.isEmpty());
    EXPECT_TRUE(ended[0].failureReason.contains(QStringLiteral("cannot log into LinkedIn")));
    EXPECT_EQ(Settings::ReadLastUpdate(QStringLiteral("LinkedIn"), QStringLiteral("li-1")), 0.0);
    ASSERT_EQ(f.engine.logins.size(), 1u) << "the next job runs";
    EXPECT_EQ(f.engine.logins[0].m_id, QStringLiteral("1001"));
}

TEST(RunControllerFaults, AQueueOfJobsThatCannotRunStillEnds)
{
    ControllerFixture f;
    SaveAccount(QStringLiteral("Twitter"), QStringLiteral("tw-1"));
    f.engine.noLogin << QStringLiteral("Twitter");
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(QStringLiteral("Twitter"), QStringLiteral("tw-1")));
    dlg.StartNextTask();
    EXPECT_EQ(f.queueEnds, 1);
    EXPECT_TRUE(f.engine.logins.empty());
}

// Each job's report is its own: a job whose login failed for good after an earlier job wrote
// its report carries its own login-failed report, never the earlier one.
TEST(RunControllerFaults, AFailedJobNeverCarriesAnotherJobsReport)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"), QStringLiteral("first@example.org"));
    SaveAccount(kFacebook, QStringLiteral("1002"), QStringLiteral("second@example.org"));
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1002")));
    dlg.StartNextTask();
    dlg.LoginFinished(1);
    dlg.PhaseFinished(1); // the first job's settings phase: its report
    ASSERT_EQ(dlg.Finished().size(), 1u);
    const QString firstReport = dlg.Finished()[0].reportText;

    // The second job's login attempts run out: the engine ends the login phase with failure.
    ASSERT_EQ(f.engine.logins.size(), 2u);
    dlg.PhaseFinished(0);
    ASSERT_EQ(dlg.Finished().size(), 2u);
    const ScanJob second = dlg.Finished()[1];
    EXPECT_EQ(second.failed, 1);
    EXPECT_EQ(second.violations, 0) << "a failed review read nothing to compare";
    EXPECT_NE(second.reportText, firstReport);
    EXPECT_TRUE(second.reportText.contains(QStringLiteral("Failed to log into")));
    EXPECT_TRUE(second.reportText.contains(QStringLiteral("second@example.org")));
}

TEST(RunControllerFaults, ALoginFailedWithoutAReportInAutomaticTestModeCarriesNone)
{
    ControllerFixture f;
    f.hooks.automaticTestMode = [] { return true; };
    SaveAccount(kFacebook, QStringLiteral("1001"));
    SaveAccount(kFacebook, QStringLiteral("1002"));
    CMainDlg& dlg = f.Controller();
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1002")));
    dlg.StartNextTask();
    dlg.LoginFinished(1);
    dlg.PhaseFinished(1);
    dlg.LoginFinished(0);
    ASSERT_EQ(dlg.Finished().size(), 2u);
    EXPECT_TRUE(dlg.Finished()[1].reportText.isEmpty());
}

TEST(RunControllerFaults, ASessionOfAnotherAccountFailsTheJobBeforeItsSettings)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"));
    CMainDlg& dlg = f.Controller();
    f.engine.reportsAccount = false;
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.StartNextTask();
    CUser other;
    other.m_orgName = kFacebook;
    other.m_id = QStringLiteral("2002");
    dlg.SetLoggedInAccount(other);
    dlg.LoginFinished(1);
    EXPECT_EQ(f.engine.settingsStarts, 0) << "nothing is read or written in another account";
    ASSERT_EQ(dlg.Finished().size(), 1u);
    EXPECT_EQ(dlg.Finished()[0].failed, 1);
    EXPECT_TRUE(dlg.Finished()[0].failureReason.contains(QStringLiteral("2002")));
}

// The scheduler's queues come one after another in one process: each report is mailed with
// the queue its job ran in, once.
TEST(RunControllerFaults, EveryReportIsMailedOnce)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"), QStringLiteral("first@example.org"));
    CMainDlg& dlg = f.Controller();
    for (int queue = 0; queue < 2; ++queue) {
        dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
        dlg.StartNextTask();
        dlg.LoginFinished(0); // a login-failed report to mail
    }
    ASSERT_EQ(f.sentMails.size(), 2);
    EXPECT_EQ(f.sentMails[0].size(), 1);
    EXPECT_EQ(f.sentMails[1].size(), 1) << "the second queue mails only its own job";
}

TEST(RunLock, OneHolderAtATimeAndTheOtherLearnsWho)
{
    LumiveilTest::TestEnvironment env;
    App::CRunLock first;
    App::CRunLock second;
    ASSERT_TRUE(first.TryAcquire());
    QString holder;
    EXPECT_FALSE(second.TryAcquire(&holder));
    EXPECT_TRUE(holder.contains(QString::number(::getpid()))) << holder.toStdString();
    first.SetPinned(true);
    first.ReleaseUnlessPinned();
    EXPECT_FALSE(second.TryAcquire()) << "a pinned lock stays held";
    first.SetPinned(false);
    first.ReleaseUnlessPinned();
    EXPECT_TRUE(second.TryAcquire());
}

// A queue that finds another run holding the lock waits for it, then runs.
TEST(RunLock, AQueueWaitsForAnotherRunThenStarts)
{
    ControllerFixture f;
    SaveAccount(kFacebook, QStringLiteral("1001"));
    App::CRunLock ours;
    App::CRunLock otherRun;
    ASSERT_TRUE(otherRun.TryAcquire());
    CMainDlg& dlg = f.Controller();
    dlg.SetRunLock(&ours);
    dlg.QueueJob(ScanJob(kFacebook, QStringLiteral("1001")));
    dlg.StartNextTask();
    EXPECT_TRUE(f.engine.logins.empty()) << "nothing starts while another run holds the lock";
    otherRun.Release();
    QElapsedTimer waited;
    waited.start();
    while (f.engine.logins.empty() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(f.engine.logins.size(), 1u);
    EXPECT_TRUE(ours.IsHeld());
    dlg.LoginFinished(0);
    EXPECT_FALSE(ours.IsHeld()) << "given back once the queue has ended";
}

} // namespace
