// Google's "verify it's you" page when the login has a browser dialog to show it in. The agent
// does not hand its login a browser dialog yet (agent/app/Agent.cpp), so this drives the
// engine view directly, with the Google table registered as the agent registers it and a
// scripted person at the dialog: the person passes the check and the login goes on; a person
// who closes the dialog, or an unattended job, ends the login with the reason.

#include "GoogleRunner.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/FacebookView.h"
#include "agent/networks/google/GoogleActions.h"
#include "agent/networks/google/GoogleLogin.h"

#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString kCheckedId = QStringLiteral("334455667788990011");
const QString kCode = QStringLiteral("424242");

// The run controller as the login sees it: records how the login ended.
struct CController final : Engine::IRunController, Login::ILoginController {
    bool unattended = false;
    int review = 1;
    int loginFinished = -1;
    QString failure;
    QString loggedInId;
    CFacebookView* view = nullptr;

    int ReviewFlag() const override { return review; }
    void SetReviewFlag(int value) override { review = value; }
    bool IsUnattendedJob() const override { return unattended; }
    bool MustRunAllActions() const override { return true; }
    void PhaseFinished(int) override { }
    void CountActionFailure() override { }
    QString CurrentNetwork() const override { return QStringLiteral("Google+"); }
    QString CurrentLoginName() const override { return loggedInId; }

    void LoginFinished(int ok) override
    {
        loginFinished = ok;
        if (!ok && view)
            view->Abort();
    }
    void SetFailedLogin(const QString&, const QString&) override { }
    void SetLoggedInAccount(const CUser& account) override { loggedInId = account.m_id; }
    void LockRunState() override { }
    void SetLoginFailure(const QString& reason) override { failure = reason; }
};

// The person at the browser dialog: types the code the page asks for and sends it, or closes
// the dialog at once. Polls the login's callback every 500 ms, as the real dialog does.
class CPersonAtTheDialog final : public Login::IBrowserDlg {
public:
    int ShowModal(Callback callback, void* data) override
    {
        ++shown;
        if (!passes)
            return Login::kIdCancel;
        m_open = true;
        m_result = 0;
        bool typed = false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (!m_result && elapsed.elapsed() < 60000) {
            if (!typed && view) {
                const Mshtml::CDispatchDriver document = view->GetDocument();
                const Mshtml::CDispatchDriver code = Mshtml::ElementById(document, QStringLiteral("code"));
                const Mshtml::CDispatchDriver form = Mshtml::ElementById(document, QStringLiteral("challenge"));
                if (code && form) {
                    Mshtml::CHtmlHelpers::SetValue(code, kCode);
                    typed = Mshtml::CHtmlHelpers::SubmitForm(form);
                }
            } else if (typed && callback(data)) {
                m_result = Login::kIdOk;
                break;
            }
            QEventLoop wait;
            QTimer::singleShot(500, &wait, &QEventLoop::quit);
            wait.exec();
        }
        m_open = false;
        return m_result ? m_result : Login::kIdCancel;
    }
    bool IsOpen() const override { return m_open; }
    void Close(int result) override { m_result = result; }

    bool passes = true;
    int shown = 0;
    CFacebookView* view = nullptr;

private:
    bool m_open = false;
    int m_result = 0;
};

TEST(GoogleSecurityCheck, TheBrowserDialogShowsItToAPersonOnly)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    {
        GoogleTest::CGoogleRunner runner;
        QJsonObject checked = GoogleTest::Account({}, { { "securityCheck", true }, { "securityCode", kCode } });
        checked.insert(QStringLiteral("id"), kCheckedId);
        QString error;
        ASSERT_TRUE(runner.Open(GoogleTest::Seed({ checked }), &error)) << error.toStdString();

        struct Case {
            const char* label;
            bool passes;
            bool unattended;
            int finished;
            int shown;
            QString failure;
        };
        const Case cases[] = {
            { "the person passes the check", true, false, 1, 1, {} },
            { "the person closes the dialog", false, false, 0, 1, Google::VerifySignInMessage() },
            { "an unattended job shows nobody the check", true, true, 0, 0, Google::VerifySignInMessage() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            CController controller;
            controller.unattended = c.unattended;
            CPersonAtTheDialog person;
            person.passes = c.passes;
            Login::CLoginServices services;
            services.controller = &controller;
            services.browserDialog = &person;
            Settings::CSettings settings;
            Engine::CActionRegistry registry;
            Google::RegisterActions(registry, settings.m_google, services);
            CFacebookView view(registry, controller, settings, nullptr, nullptr);
            ASSERT_TRUE(view.CreateView());
            controller.view = &view;
            person.view = &view;

            CUser user;
            user.m_orgName = QStringLiteral("Google+");
            user.m_id = kCheckedId;
            user.m_email = QString::fromLatin1(GoogleTest::kAccountEmail);
            user.m_password = QString::fromLatin1(GoogleTest::kAccountPassword);
            view.StartLogin(user, 1);
            EXPECT_TRUE(GoogleTest::RunUntil([&] { return controller.loginFinished != -1; }, 120000));
            EXPECT_EQ(controller.loginFinished, c.finished);
            EXPECT_EQ(person.shown, c.shown);
            EXPECT_EQ(controller.failure, c.failure);
            EXPECT_EQ(controller.loggedInId, c.finished == 1 ? kCheckedId : QString());
            view.Abort();
        }
    }
    Platform::RegistryResetForTesting();
}

} // namespace
