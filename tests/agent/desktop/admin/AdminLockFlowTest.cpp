// The administrator lock as the desktop program runs it: the agent is created the way the
// library's class object creates it inside a widgets application, so the prompts are the
// desktop's and each window is the real one, answered by a script. Covered: the right and the
// wrong password with the login window's two forms, cancelling, an unreadable profile defined
// again (with its confirm check), the change of password with each of its checks, the settings
// editor's "Password..." button, and "Forgot My Password...".

#include "../DesktopTestSupport.h"
#include "AdminDialogScript.h"

#include "agent/desktop/DesktopShell.h"
#include "agent/desktop/admin/AdminDialogs.h"
#include "agent/desktop/admin/DesktopAdminPrompts.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/AppInterfaces.h"
#include "agent/app/RunPrompts.h"
#include "agent/app/ServiceQueries.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/MessageBox.h"

#include "common/Admin.h"
#include "common/ProfileKeys.h"

#include "platform/com/ClassFactory.h"
#include "platform/registry/Registry.h"
#include "support/ServiceEndpoint.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace Platform::Com;
using namespace AdminTest;
using Step = CDialogScript::Step;
using Desktop::AdminIds::kCancel;
using Desktop::AdminIds::kConfirm;
using Desktop::AdminIds::kEmail;
using Desktop::AdminIds::kHeader;
using Desktop::AdminIds::kOk;
using Desktop::AdminIds::kPassword;
using Desktop::AdminIds::kPasswordLabel;

const QString kRight = QStringLiteral("Right-1");

// What a step saw of a window.
struct Seen {
    QString className;
    bool headerVisible = false;
    QString headerText;
};

class AdminLockFlowTest : public ::testing::Test {
protected:
    // The registry hives and the runtime folder are this case's own (m_env, made first): CTest
    // runs the cases side by side, each in its own process, and a profile made unreadable by one
    // case must never be what another one reads.
    AdminLockFlowTest()
    {
        Platform::RegistryResetForTesting();
        Look::ClearScriptedAnswers();
        App::CAgent& agent = App::CAgent::Instance();
        agent.Application() = CFacebookApp();
        agent.SettingsObject().ClearAccount();
        agent.SettingsObject().m_orgName.clear();
        // An account exists, so creating the agent opens nothing by itself.
        DesktopTest::SaveAccount(QStringLiteral("Facebook"), QStringLiteral("1001"));
    }
    ~AdminLockFlowTest() override
    {
        m_app.Reset();
        App::CAgent::Instance().SetObjectOptions({});
        Look::ClearScriptedAnswers();
        Platform::RegistryResetForTesting();
    }

    // What the library's DllGetClassObject does, then the class factory's creation.
    void Create()
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(Desktop::GetClassObject(App::CLSID_SocialPrivacyApp, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ASSERT_EQ(factory->CreateInstance(nullptr, App::IID_IVTRSocialPrivacyApp, m_app.ReceiveVoid()), S_OK);
        ASSERT_TRUE(App::CAgent::Instance().IsCreated());
        m_prompts = dynamic_cast<Desktop::CDesktopAdminPrompts*>(App::CAgent::Instance().ObjectOptions().adminPrompts);
        ASSERT_NE(m_prompts, nullptr) << "the agent got the desktop's administrator prompts";
    }

    static void StoreProfile(const QString& password, const QString& email = QString())
    {
        CAdmin admin;
        admin.m_password = password;
        admin.m_email = email;
        ASSERT_TRUE(admin.Save());
    }
    // A value that does not decrypt to a profile.
    static void StoreUnreadableProfile()
    {
        Platform::CRegKey key;
        ASSERT_EQ(key.Create(Platform::HKEY_CURRENT_USER, ProfileKeys::ProductKey()), Platform::ERROR_SUCCESS);
        ASSERT_EQ(key.SetBinaryValue(CAdmin::ValueName(), QByteArray("not a profile")), Platform::ERROR_SUCCESS);
        ASSERT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Unreadable);
    }

    // A step that records the window, types into the fields and presses a button.
    Step Answer(std::vector<std::pair<int, QString>> typed, int button = kOk)
    {
        return [this, typed, button](QWidget* dialog) {
            Seen seen;
            seen.className = QString::fromLatin1(dialog->metaObject()->className());
            if (auto* header = Look::FindControl<QLabel>(dialog, kHeader)) {
                seen.headerVisible = !header->isHidden();
                seen.headerText = header->text();
            }
            m_seen.push_back(seen);
            for (const auto& [id, text] : typed)
                Type(dialog, id, text);
            Click(dialog, button);
        };
    }
    Step Login(const QString& password) { return Answer({ { kPassword, password } }); }

    bool Check() { return AdminLock::CheckAdministrator(*m_prompts); }

    LumiveilTest::TestEnvironment m_env;
    ComPtr<App::IVTRSocialPrivacyApp> m_app;
    Desktop::CDesktopAdminPrompts* m_prompts = nullptr;
    std::vector<Seen> m_seen;
};

TEST_F(AdminLockFlowTest, TheRightPasswordOpensTheLock)
{
    StoreProfile(kRight);
    Create();
    CDialogScript script;
    script.Add(Login(kRight));
    EXPECT_TRUE(Check());
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("Desktop::CAdminLoginDlg"));
    EXPECT_FALSE(m_seen[0].headerVisible) << "the first form has no header";
}

TEST_F(AdminLockFlowTest, AWrongPasswordAsksAgainUnderTheErrorHeader)
{
    StoreProfile(kRight);
    Create();
    CDialogScript script;
    script.Add(Login(QStringLiteral("right-1"))); // the comparison keeps letter case
    script.Add(Login(kRight));
    EXPECT_TRUE(Check());
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_FALSE(m_seen[0].headerVisible);
    EXPECT_TRUE(m_seen[1].headerVisible);
    EXPECT_EQ(m_seen[1].headerText, QStringLiteral("Wrong administrator password!"));
}

TEST_F(AdminLockFlowTest, ThreeWrongPasswordsThenTheRightOne)
{
    StoreProfile(kRight);
    Create();
    CDialogScript script;
    for (const QString& wrong : { QStringLiteral("a"), QString(), QStringLiteral("Right-2") })
        script.Add(Login(wrong));
    script.Add(Login(kRight));
    EXPECT_TRUE(Check());
    ASSERT_EQ(m_seen.size(), 4u);
    EXPECT_FALSE(m_seen[0].headerVisible);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(m_seen[i].headerVisible) << "try " << i + 1 << " shows the error form";
}

TEST_F(AdminLockFlowTest, CancelKeepsTheLockAndTheGuardedCommandDoesNotRun)
{
    StoreProfile(kRight);
    Create();
    {
        CDialogScript script;
        script.Add(Login(QStringLiteral("wrong")));
        script.Add(Answer({ { kPassword, kRight } }, kCancel));
        EXPECT_FALSE(Check()) << "Cancel fails the check even with the right password typed";
    }
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Set);

    // The icon's "Settings..." asks first; cancelled, the account chooser does not open.
    App::CAgent& agent = App::CAgent::Instance();
    agent.Application().ReviewFlag() = 0;
    m_seen.clear();
    CDialogScript script;
    script.Add(Answer({}, kCancel));
    agent.RunCommand(App::kCmdSettings);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("Desktop::CAdminLoginDlg"));
    EXPECT_EQ(agent.Application().ReviewFlag(), 0) << "the guarded command did not run";
}

TEST_F(AdminLockFlowTest, AnUnreadableProfileIsDefinedAgainWithItsConfirmCheck)
{
    StoreUnreadableProfile();
    Create();
    Look::SetNextAnswer(Look::kAnswerOk);
    CDialogScript script;
    QLineEdit* confirmAfterRefusal = nullptr;
    bool focusedConfirm = false;
    script.Add(Answer({ { kPassword, QStringLiteral("new-1") }, { kConfirm, QStringLiteral("new-2") },
        { kEmail, QStringLiteral("boss@example.org") } }));
    script.Add([&](QWidget* dialog) {
        // Still open after the refusal: the confirm field was emptied and has the focus.
        confirmAfterRefusal = Look::FindControl<QLineEdit>(dialog, kConfirm);
        focusedConfirm = confirmAfterRefusal && confirmAfterRefusal->hasFocus();
        EXPECT_TRUE(confirmAfterRefusal && confirmAfterRefusal->text().isEmpty());
        EXPECT_EQ(Look::FindControl<QLineEdit>(dialog, kPassword)->text(), QStringLiteral("new-1"));
        Type(dialog, kConfirm, QStringLiteral("new-1"));
        Click(dialog, kOk);
    });
    EXPECT_TRUE(Check());
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("Desktop::CAdminCorruptedDlg"));
    EXPECT_TRUE(m_seen[0].headerVisible);
    EXPECT_EQ(m_seen[0].headerText, QStringLiteral("Administrator profile is corrupted!\nPlease, define it again."));
    EXPECT_TRUE(focusedConfirm);
    EXPECT_EQ(
        Look::ScriptedBoxTexts(), QStringList { QStringLiteral("Password does not match the confirm password!") });

    CAdmin stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_password, QStringLiteral("new-1"));
    EXPECT_EQ(stored.m_email, QStringLiteral("boss@example.org"));
}

TEST_F(AdminLockFlowTest, AnUnreadableProfileCancelledOrDefinedEmpty)
{
    StoreUnreadableProfile();
    Create();
    {
        CDialogScript script;
        script.Add(Answer({ { kPassword, QStringLiteral("x") } }, kCancel));
        EXPECT_FALSE(Check());
    }
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Unreadable) << "Cancel leaves the value as it was";
    {
        CDialogScript script;
        script.Add(Answer({}));
        EXPECT_TRUE(Check()) << "an empty password with an empty confirm is accepted";
    }
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::None);
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
    m_seen.clear();
    EXPECT_TRUE(Check()) << "no lock: no window";
    EXPECT_TRUE(m_seen.empty());
}

// Each check of the change window, in the order it looks at them.
TEST_F(AdminLockFlowTest, ChangePasswordChecksTheOldPasswordThenTheConfirmation)
{
    StoreProfile(kRight, QStringLiteral("boss@example.org"));
    Create();
    struct Case {
        const char* label;
        QString oldPassword;
        QString newPassword;
        QString confirm;
        QString message; // empty: accepted
        int emptied; // the field emptied and focused after a refusal
    };
    const Case cases[] = {
        { "wrong old, mismatch", QStringLiteral("nope"), QStringLiteral("a"), QStringLiteral("b"),
            QStringLiteral("Old password is wrong!"), kPasswordLabel },
        { "wrong old only", QStringLiteral("right-1"), QStringLiteral("a"), QStringLiteral("a"),
            QStringLiteral("Old password is wrong!"), kPasswordLabel },
        { "mismatch", kRight, QStringLiteral("a"), QStringLiteral("b"),
            QStringLiteral("New password does not match the confirm password!"), kConfirm },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Look::ClearScriptedAnswers();
        Look::SetNextAnswer(Look::kAnswerOk);
        CDialogScript script;
        script.Add(
            Answer({ { kPasswordLabel, c.oldPassword }, { kPassword, c.newPassword }, { kConfirm, c.confirm } }));
        script.Add([&](QWidget* dialog) {
            auto* emptied = Look::FindControl<QLineEdit>(dialog, c.emptied);
            ASSERT_NE(emptied, nullptr);
            EXPECT_TRUE(emptied->text().isEmpty());
            EXPECT_TRUE(emptied->hasFocus());
            Click(dialog, kCancel);
        });
        EXPECT_FALSE(AdminLock::ChangeAdministratorPassword(*m_prompts));
        EXPECT_EQ(Look::ScriptedBoxTexts(), QStringList { c.message });
        CAdmin stored;
        ASSERT_TRUE(stored.Load());
        EXPECT_EQ(stored.m_password, kRight) << "nothing saved";
    }

    Look::ClearScriptedAnswers();
    m_seen.clear();
    CDialogScript script;
    script.Add(Answer({ { kPasswordLabel, kRight }, { kPassword, QString() }, { kConfirm, QString() } }));
    EXPECT_TRUE(AdminLock::ChangeAdministratorPassword(*m_prompts));
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("Desktop::CAdminChangePasswordDlg"));
    EXPECT_TRUE(Look::ScriptedBoxTexts().isEmpty());
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::None) << "an empty new password lifts the lock";
    EXPECT_EQ(AdminLock::AdministratorEmail(), QStringLiteral("boss@example.org"));
}

// "Password..." in the settings editor the run controller opens: the sheet got the desktop's
// prompts, and the change window sets the new password.
TEST_F(AdminLockFlowTest, TheSettingsEditorsPasswordButtonChangesThePassword)
{
    StoreProfile(kRight);
    Create();
    App::CAgent& agent = App::CAgent::Instance();
    agent.SettingsObject().m_orgName = QStringLiteral("Facebook");
    bool buttonEnabled = false;
    CDialogScript script;
    script.Add([&](QWidget* sheet) {
        auto* button = Look::FindControl<QPushButton>(sheet, 1097);
        ASSERT_NE(button, nullptr) << sheet->metaObject()->className();
        buttonEnabled = button->isEnabled();
        button->click(); // opens the change window; the next step answers it
        auto* cancel = Look::FindControl<QPushButton>(sheet, kCancel);
        if (cancel && cancel->isVisible())
            cancel->click();
        else
            static_cast<QDialog*>(sheet)->reject();
    });
    script.Add(Answer({ { kPasswordLabel, kRight }, { kPassword, QStringLiteral("Next-2") },
        { kConfirm, QStringLiteral("Next-2") } }));
    auto* prompts = dynamic_cast<Desktop::CDesktopPrompts*>(agent.ObjectOptions().prompts);
    ASSERT_NE(prompts, nullptr);
    prompts->ShowSettingsEditor(QStringLiteral("Facebook"));
    EXPECT_TRUE(buttonEnabled);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].className, QStringLiteral("Desktop::CAdminChangePasswordDlg"));
    CAdmin stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.m_password, QStringLiteral("Next-2"));
}

TEST_F(AdminLockFlowTest, PasswordButtonWithAnUnreadableProfileSaysSo)
{
    StoreUnreadableProfile();
    Create();
    Look::SetNextAnswer(Look::kAnswerOk);
    EXPECT_FALSE(AdminLock::ChangeAdministratorPassword(*m_prompts));
    EXPECT_EQ(Look::ScriptedBoxTexts(), QStringList { QStringLiteral("Administrator profile is corrupted!") });
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Unreadable);
}

// "Forgot My Password..." starts the reminder and keeps the window open under the wait cursor
// until the reminder's answer has come.
TEST_F(AdminLockFlowTest, ForgotMyPasswordStartsTheReminderAndWaits)
{
    StoreProfile(kRight);
    int started = 0;
    Desktop::AdminPromptsHost host;
    host.startReminder = [&] {
        ++started;
        return true;
    };
    Desktop::CDesktopAdminPrompts prompts(host);
    bool waitCursor = false;
    bool stillOpen = false;
    bool cursorBack = false;
    CDialogScript script;
    script.Add([&](QWidget* dialog) {
        Click(dialog, Desktop::AdminIds::kForgot);
        stillOpen = dialog->isVisible();
        waitCursor = dialog->cursor().shape() == Qt::WaitCursor;
        prompts.ReminderFinished();
        cursorBack = dialog->cursor().shape() != Qt::WaitCursor;
        Type(dialog, kPassword, kRight);
        Click(dialog, kOk);
    });
    EXPECT_TRUE(AdminLock::CheckAdministrator(prompts));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(cursorBack);
    EXPECT_FALSE(prompts.ReminderRunning());
}

// The same through the desktop's wiring: the agent's reminder query runs against a service
// that refuses the connection (nothing leaves the machine), and its answer, the message that it
// could not be done, comes while the login window stays open; the wait cursor goes with it.
TEST_F(AdminLockFlowTest, ForgotMyPasswordRunsTheAgentsReminderQuery)
{
    Platform::CRegKey service;
    ASSERT_TRUE(LumiveilTest::SetServiceEndpoint(QStringLiteral("http://127.0.0.1:1/lumiveil/Service.asmx")));
    ASSERT_EQ(service.Open(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(
        service.SetStringValue(QStringLiteral("DefaultHost"), QStringLiteral("127.0.0.1")), Platform::ERROR_SUCCESS);
    StoreProfile(kRight);
    Create();
    bool waitCursor = false;
    bool queryBusy = false;
    QString message;
    bool cursorBack = false;
    CDialogScript script;
    script.Add([&](QWidget* dialog) {
        Click(dialog, Desktop::AdminIds::kForgot);
        waitCursor = dialog->cursor().shape() == Qt::WaitCursor;
        queryBusy = App::CAgent::Instance().ServiceQueries()->RemindPassword().State() == QueryState::Busy;
        // The window stays open; the reminder's message comes over it.
    });
    const auto isMessageBox = [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; };
    script.AddFor(isMessageBox, [&](QWidget* box) {
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(messageBox, nullptr) << box->metaObject()->className();
        message = messageBox->text();
        messageBox->accept();
    });
    script.AddFor([&](QWidget* window) { return !isMessageBox(window); },
        [&](QWidget* dialog) {
            cursorBack = dialog->cursor().shape() != Qt::WaitCursor;
            Type(dialog, kPassword, kRight);
            Click(dialog, kOk);
        });
    EXPECT_TRUE(Check());
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(queryBusy);
    EXPECT_TRUE(message.startsWith(QStringLiteral("We are sorry but we could not determine the password")))
        << message.toStdString();
    EXPECT_TRUE(cursorBack);
    EXPECT_FALSE(m_prompts->ReminderRunning());
}

TEST_F(AdminLockFlowTest, TheWindowsCarryTheirTexts)
{
    Desktop::CAdminLoginDlg login(IAdminPrompts::LoginForm::First);
    EXPECT_EQ(Look::FindControl<QLabel>(&login, kPasswordLabel)->text(), QStringLiteral("Password:"));
    EXPECT_EQ(Look::FindControl<QPushButton>(&login, Desktop::AdminIds::kForgot)->text(),
        QStringLiteral("Forgot My Password..."));
    EXPECT_EQ(Look::FindControl<QLineEdit>(&login, kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(login.windowTitle().contains(QLatin1Char('[')));
    EXPECT_TRUE(Desktop::CAdminLoginDlg::CaptionText().endsWith(QStringLiteral(" Administrator Login")));
    Desktop::CAdminCorruptedDlg corrupted;
    EXPECT_EQ(Look::FindControl<QLabel>(&corrupted, kPasswordLabel)->text(), QStringLiteral("Administrator password:"));
    EXPECT_EQ(Look::FindControl<QLabel>(&corrupted, Desktop::AdminIds::kConfirmLabel)->text(),
        QStringLiteral("Confirm password:"));
    CAdmin profile;
    Desktop::CAdminChangePasswordDlg change(profile);
    EXPECT_TRUE(Desktop::CAdminChangePasswordDlg::CaptionText().startsWith(QStringLiteral("Change ")));
    for (int id : { kPasswordLabel, kPassword, kConfirm })
        EXPECT_EQ(Look::FindControl<QLineEdit>(&change, id)->echoMode(), QLineEdit::Password);

    // Pictures of the windows for a person to look at, next to the build's programs.
    const QString bin = qEnvironmentVariable("LUMIVEIL_BUILD_BIN");
    if (!bin.isEmpty()) {
        const QString folder = QDir(bin + QStringLiteral("/../screenshots/admin")).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        Desktop::CAdminLoginDlg wrong(IAdminPrompts::LoginForm::WrongPassword);
        const std::pair<QWidget*, const char*> windows[] = { { &login, "141-login" }, { &wrong, "142-login-wrong" },
            { &corrupted, "143-corrupted" }, { &change, "145-change-password" } };
        for (const auto& [window, name] : windows) {
            window->show();
            QApplication::processEvents();
            EXPECT_TRUE(window->grab().save(QStringLiteral("%1/%2.png").arg(folder, QLatin1String(name))));
            window->hide();
        }
    }
}

} // namespace
