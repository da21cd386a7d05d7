/*
 * Shared setup for the run controller tests. SaveAccount stores a complete account, and
 * ControllerFixture points the controller's hooks and the report at a test clock it controls,
 * recording sent mail batches and queue ends. The controller is built lazily by Controller(), and
 * from then on the settings and the report ask it whether the current job is unattended. The
 * destructor drops those queries with the controller and resets the registry, so each fixture
 * starts from an empty registry.
 */
#include "AppFakes.h"

#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace AppTest {

CUser SaveAccount(const QString& network, const QString& id, const QString& email)
{
    CUser user;
    user.m_orgName = network;
    user.m_id = id;
    user.m_userName = QStringLiteral("User ") + id;
    user.m_email = email.isEmpty() ? id + QStringLiteral("@example.org") : email;
    user.m_password = QStringLiteral("secret-") + id;
    EXPECT_TRUE(user.Save());
    return user;
}

ControllerFixture::ControllerFixture()
{
    Platform::RegistryResetForTesting();
    now = QDateTime(QDate(2026, 12, 10), QTime(12, 0));
    // Both clocks capture this, so a test that changes now moves the time the controller and the
    // report see.
    hooks.clock = [this] { return now; };
    hooks.automaticTestMode = [] { return false; };
    hooks.debugMode = [] { return false; };
    hooks.sendNotifications = [this](const QList<App::MailItem>& mails) { sentMails << mails; };
    hooks.queueFinished = [this] { ++queueEnds; };
    report.SetClock([this] { return now; });
    report.SetDebugModeQuery([] { return false; });
}

ControllerFixture::~ControllerFixture()
{
    // The settings and report queries capture the raw controller pointer, so they are cleared
    // right after the controller is destroyed.
    m_dlg.reset();
    settings.SetUnattendedJobQuery({});
    report.SetUnattendedJobQuery({});
    Platform::RegistryResetForTesting();
}

CMainDlg& ControllerFixture::Controller()
{
    // Built only on the first call, so a test can adjust hooks before calling it;
    // engine.loginController links the fake engine back so StartLogin can report its account.
    if (!m_dlg) {
        m_dlg = std::make_unique<CMainDlg>(app, settings, report, prompts, admin, hooks);
        m_dlg->SetEngine(&engine);
        engine.loginController = m_dlg.get();
        CMainDlg* dlg = m_dlg.get();
        settings.SetUnattendedJobQuery([dlg] { return dlg->IsUnattendedJob(); });
        report.SetUnattendedJobQuery([dlg] { return dlg->IsUnattendedJob(); });
    }
    return *m_dlg;
}

} // namespace AppTest
