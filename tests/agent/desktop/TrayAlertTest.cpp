// The alert near the notification area: its counters and when they show it, its close button
// and link, where it goes on the screen, and the desktop program counting finished jobs into it.

#include "DesktopTestSupport.h"

#include "agent/desktop/AlertCounters.h"
#include "agent/desktop/DesktopShell.h"
#include "agent/desktop/TrayAlertDlg.h"

#include "agent/app/Agent.h"
#include "agent/app/AppInterfaces.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomLink.h"
#include "agent/policy/BoolProp.h"
#include "agent/policy/Settings.h"

#include "common/Admin.h"
#include "platform/com/ClassFactory.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Desktop::CAlertCounters;
using Desktop::CTrayAlertDlg;

TEST(TrayAlertTest, TheCountersShowTheAlertForManyViolations)
{
    const struct {
        const char* label;
        std::vector<int> jobs;
        bool shown;
    } cases[] = {
        { "no job", {}, false },
        { "one job with 5 violations", { 5 }, true },
        { "one job with 4 violations", { 4 }, false },
        { "two jobs with 3 and 4 (7 / 2 = 3)", { 3, 4 }, true },
        { "two jobs with 2 and 3 (5 / 2 = 2)", { 2, 3 }, false },
        { "one job with 3 (one job is no average)", { 3 }, false },
        { "three jobs with 0, 0 and 5 (the largest counts)", { 0, 0, 5 }, true },
        { "three jobs with 3, 3, 2 (8 / 3 = 2)", { 3, 3, 2 }, false },
    };
    for (const auto& c : cases) {
        CAlertCounters counters;
        int total = 0;
        for (int violations : c.jobs) {
            counters.CountJob(violations);
            total += violations;
        }
        EXPECT_EQ(counters.ShouldShow(), c.shown) << c.label;
        EXPECT_EQ(counters.Jobs(), int(c.jobs.size())) << c.label;
        EXPECT_EQ(counters.Total(), total) << c.label;
    }
}

TEST(TrayAlertTest, CloseResetsTheCountersAndTheLinkOpensTheNotifications)
{
    int opened = 0;
    int shown = 0;
    bool administrator = false;
    CTrayAlertDlg alert([&] { return administrator; }, [&] { ++opened; }, [] { return QRect(); }, [&] { ++shown; });
    EXPECT_FALSE(alert.isVisible()) << "made hidden";
    EXPECT_EQ(alert.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    EXPECT_EQ(Look::FindControl<QLabel>(&alert, CTrayAlertDlg::kIdText)->text(),
        QStringLiteral("Lumiveil detected many changes in your social networks privacy settings."));

    alert.CountJob(4);
    EXPECT_FALSE(alert.ShowIfNeeded());
    EXPECT_FALSE(alert.isVisible());
    alert.CountJob(3);
    EXPECT_TRUE(alert.ShowIfNeeded()) << "7 / 2 = 3";
    EXPECT_TRUE(alert.isVisible());
    EXPECT_EQ(shown, 1);
    const QString shots
        = QDir(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/../screenshots/agent-desktop"))
              .absolutePath();
    QDir().mkpath(shots);
    alert.grab().save(QDir(shots).filePath(QStringLiteral("tray-alert.png")));

    auto* close = Look::FindControl<QAbstractButton>(&alert, CTrayAlertDlg::kIdClose);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->geometry().top(), CTrayAlertDlg::kCloseMargin);
    EXPECT_EQ(alert.width() - 1 - close->geometry().right(), CTrayAlertDlg::kCloseMargin);
    close->click();
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(alert.Counters().Jobs(), 0);
    EXPECT_EQ(alert.Counters().Largest(), 0);
    alert.CountJob(4);
    EXPECT_FALSE(alert.ShowIfNeeded()) << "the counting started again";

    alert.CountJob(6);
    ASSERT_TRUE(alert.ShowIfNeeded());
    auto* link = Look::FindControl<Look::CCustomLink>(&alert, CTrayAlertDlg::kIdLink);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), QStringLiteral("Click here to view details"));
    emit link->clicked();
    EXPECT_TRUE(alert.isVisible()) << "the administrator check refused";
    EXPECT_EQ(opened, 0);
    administrator = true;
    emit link->clicked();
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(alert.Counters().Jobs(), 2) << "only the close button resets the counters";
}

TEST(TrayAlertTest, TheAlertSitsInTheTraysCornerOrTheBottomRight)
{
    const QRect work(0, 0, 1920, 1040);
    const QSize size(300, 100);
    const struct {
        const char* label;
        QRect tray;
        QPoint expected;
    } cases[] = {
        { "the tray's place is unknown", QRect(), QPoint(1620, 940) },
        { "a tray at the bottom right", QRect(1890, 1050, 24, 24), QPoint(1620, 940) },
        { "a tray at the top right", QRect(1890, 2, 24, 24), QPoint(1620, 0) },
        { "a tray at the top left", QRect(10, 2, 24, 24), QPoint(0, 0) },
        { "a tray at the bottom left", QRect(10, 1050, 24, 24), QPoint(0, 940) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTrayAlertDlg::PlaceFor(size, work, c.tray), c.expected) << c.label;

    CTrayAlertDlg alert(
        {}, [] {}, [] { return QRect(); });
    alert.CountJob(5);
    ASSERT_TRUE(alert.ShowIfNeeded());
    const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(alert.frameGeometry().bottomRight(), primary.bottomRight()) << "the primary screen's corner";
}

// Makes count of the current network's yes/no properties violate the stored policy.
int MakeViolations(Settings::CSettings& settings, int count, bool writeOnly = false)
{
    int made = 0;
    for (const auto& [name, property] : settings.GetSiteSettings()) {
        auto* boolean = dynamic_cast<Settings::CBoolProp*>(property);
        if (!boolean || made == count || boolean->IsViolation() || boolean->m_writeOnly)
            continue;
        boolean->m_stored = boolean->m_restrictive;
        boolean->m_site = 1 - boolean->m_restrictive;
        if (writeOnly)
            boolean->m_writeOnly = 1;
        ++made;
    }
    return made;
}

TEST(TrayAlertTest, ViolationsCountPropertiesAndFacebookAppsButNotWriteOnlyOnes)
{
    Settings::CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    EXPECT_EQ(Desktop::CountViolations(settings), 0);
    ASSERT_EQ(MakeViolations(settings, 3), 3);
    EXPECT_EQ(Desktop::CountViolations(settings), 3);
    ASSERT_EQ(MakeViolations(settings, 1, true), 1);
    EXPECT_EQ(Desktop::CountViolations(settings), 3) << "a write-only property is never counted";

    Settings::CAppEntry app;
    app.m_name = QStringLiteral("Game");
    app.m_FNonrequired.m_stored = 0;
    app.m_FNonrequired.m_site = 1;
    settings.m_facebook.m_apps.push_back(app);
    EXPECT_EQ(Desktop::CountViolations(settings), 4) << "the app entry's violating property";

    settings.m_orgName = QStringLiteral("LinkedIn");
    EXPECT_EQ(Desktop::CountViolations(settings), 0) << "another network: neither Facebook's properties nor apps";
}

// The desktop program counts every finished job into the alert and asks it after the last one.
TEST(TrayAlertTest, TheDesktopCountsFinishedJobsAndShowsTheAlertAfterTheLast)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    App::CAgent& agent = App::CAgent::Instance();
    agent.SettingsObject().ClearAccount();
    // An account exists: the agent's start opens no chooser.
    DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    ASSERT_TRUE(CAdmin().Save()) << "an administrator profile without a password";
    Platform::Com::ComPtr<Platform::Com::IClassFactory> factory;
    ASSERT_EQ(
        Desktop::GetClassObject(App::CLSID_SocialPrivacyApp, Platform::Com::IID_IClassFactory, factory.ReceiveVoid()),
        Platform::Com::S_OK);
    Platform::Com::ComPtr<App::IVTRSocialPrivacyApp> app;
    ASSERT_EQ(factory->CreateInstance(nullptr, App::IID_IVTRSocialPrivacyApp, app.ReceiveVoid()), Platform::Com::S_OK);
    const App::AgentOptions& options = agent.ObjectOptions();
    ASSERT_TRUE(options.hooks.jobFinished && options.hooks.showAlert);

    Settings::CSettings& settings = agent.SettingsObject();
    settings.m_orgName = QStringLiteral("Facebook");
    settings.ResetAll();
    ASSERT_EQ(MakeViolations(settings, 3), 3);
    options.hooks.jobFinished(ScanJob(QStringLiteral("Facebook"), QStringLiteral("1001")));
    ASSERT_EQ(MakeViolations(settings, 1), 1);
    options.hooks.jobFinished(ScanJob(QStringLiteral("Facebook"), QStringLiteral("1002")));
    options.hooks.showAlert();

    QWidget* alert = DesktopTest::FindTopLevel(QStringLiteral("trayAlert"));
    ASSERT_TRUE(alert) << "3 + 4 violations in two jobs: 7 / 2 = 3";
    auto* dialog = qobject_cast<CTrayAlertDlg*>(alert);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->Counters().Jobs(), 2);
    EXPECT_EQ(dialog->Counters().Total(), 7);
    EXPECT_EQ(dialog->Counters().Largest(), 4);

    // The link opens the notifications list (nobody set an administrator password).
    QString opened;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        closer.stop();
        opened = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    closer.start();
    emit Look::FindControl<Look::CCustomLink>(dialog, CTrayAlertDlg::kIdLink)->clicked();
    closer.stop();
    EXPECT_EQ(opened, QStringLiteral("Desktop::CNotificationsDlg"));
    EXPECT_FALSE(dialog->isVisible());

    settings.ResetAll();
    app.Reset();
    agent.SetObjectOptions({});
    EXPECT_EQ(DesktopTest::FindTopLevel(QStringLiteral("trayAlert")), nullptr) << "released with the object";
    Platform::RegistryResetForTesting();
}

} // namespace
