// The Facebook login against the sandbox in headless Chromium: the first login of a new
// account, another account in the browser, a refused password, checkpoint pages (continue
// button, new password through the dialogs) and the page readers.

#include "ControlsRig.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using ControlsTest::CRig;
using Mshtml::CDispatchDriver;

QJsonObject Person(
    const char* id, const char* email, const char* name, const char* username, const QJsonObject& more = {})
{
    QJsonObject account = ControlsTest::Account(
        QString::fromLatin1(id), QString::fromLatin1(email), QString::fromLatin1(name), QString::fromLatin1(username));
    for (auto it = more.begin(); it != more.end(); ++it)
        account.insert(it.key(), it.value());
    return account;
}

CUser User(const char* id, const char* email, const QString& password)
{
    CUser user;
    user.m_id = QString::fromLatin1(id);
    user.m_email = QString::fromLatin1(email);
    user.m_password = password;
    user.m_orgName = QStringLiteral("Facebook");
    return user;
}

class LoginBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QJsonArray accounts {
            Person("100001", "alice@example.com", "Alice Example", "alice.example"),
            Person("100002", "bob@example.com", "Bob Other", "bob.other"),
            Person("100003", "carol@example.com", "Carol Spaced", "carol.spaced", { { "idScriptSpaced", true } }),
            Person("100004", "dave@example.com", "Dave Checked", "dave.checked",
                { { "faults",
                    QJsonArray {
                        QJsonObject { { "kind", "checkpoint" }, { "variant", "continue" }, { "times", 1 } } } } }),
            Person("100007", "gina@example.com", "Gina Stuck", "gina.stuck",
                { { "faults", QJsonArray { QJsonObject { { "kind", "checkpoint" }, { "variant", "manual" } } } } }),
            Person("100006", "frank@example.com", "Frank Renewed", "frank.renewed",
                { { "faults",
                    QJsonArray {
                        QJsonObject { { "kind", "checkpoint" }, { "variant", "newPassword" }, { "times", 1 } } } } }),
        };
        s_rig = new CRig(QJsonObject { { "accounts", accounts } });
        s_rig->services.browserDialog = &s_browserDialog;
        s_rig->services.newPasswordDialog = &s_newPassword;
    }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
    }
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_rig->Ready(&why)) << why.toStdString();
        s_rig->controller.events.clear();
        s_rig->controller.loggedIn = CUser();
        s_rig->facebook.m_profileAddress.clear();
        s_browserDialog.shown = 0;
        s_newPassword.shown = 0;
    }
    static std::string Events() { return s_rig->controller.events.join(QLatin1Char(' ')).toStdString(); }

    static inline CRig* s_rig = nullptr;
    static inline ControlsTest::CScriptedBrowserDlg s_browserDialog;
    static inline ControlsTest::CScriptedNewPasswordDlg s_newPassword;
};

TEST_F(LoginBrowser, FirstLoginTakesTheAccountFacebookShowsAndItsProfile)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    ASSERT_TRUE(s_rig->RunLogin(User("", "alice@example.com", "100001-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100001"));
    EXPECT_EQ(s_rig->controller.loggedIn.m_userName, QStringLiteral("Alice Example"));
    EXPECT_EQ(s_rig->facebook.m_profileAddress,
        s_rig->Sandbox().FacebookBase() + QStringLiteral("/alice.example/about?ref=home_edit_profile"));
}

TEST_F(LoginBrowser, AnotherAccountInTheBrowserIsLoggedOutFirst)
{
    ASSERT_TRUE(s_rig->RunLogin(User("100001", "alice@example.com", "100001-pw")));
    ASSERT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100001")) << Events();
    s_rig->controller.events.clear();
    ASSERT_TRUE(s_rig->RunLogin(User("100002", "bob@example.com", "100002-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_TRUE(s_rig->controller.events.contains(QStringLiteral("LockRunState"))) << Events();
    EXPECT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100002"));
}

TEST_F(LoginBrowser, RefusedPasswordEndsTheRunOnce)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    ASSERT_TRUE(s_rig->RunLogin(User("100002", "bob@example.com", "not-the-password")));
    EXPECT_EQ(s_rig->controller.loginFinished, 0);
    EXPECT_EQ(s_rig->controller.events, (QStringList { "SetFailedLogin:100002:bob@example.com", "LoginFinished:0" }));
}

TEST_F(LoginBrowser, CheckpointWithAContinueButtonIsPassedWithoutTheUser)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    ASSERT_TRUE(s_rig->RunLogin(User("100004", "dave@example.com", "100004-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100004"));
    EXPECT_EQ(s_browserDialog.shown, 0);
}

TEST_F(LoginBrowser, CheckpointAskingANewPasswordGoesThroughTheDialogs)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    s_newPassword.password = QStringLiteral("frank-new-pw");
    ASSERT_TRUE(s_rig->RunLogin(User("100006", "frank@example.com", "100006-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_EQ(s_browserDialog.shown, 1);
    EXPECT_EQ(s_newPassword.shown, 1);
    EXPECT_EQ(s_newPassword.askedFor, QStringLiteral("frank@example.com"));
    // The new password is the account's from now on, on the site and in the run state.
    EXPECT_EQ(s_rig->controller.loggedIn.m_password, QStringLiteral("frank-new-pw"));
    EXPECT_EQ(s_rig->Sandbox().Account(QStringLiteral("100006")).value("password").toString(),
        QStringLiteral("frank-new-pw"));
}

TEST_F(LoginBrowser, UserIdReadFromAScriptWithBlanks)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    ASSERT_TRUE(s_rig->RunLogin(User("100003", "carol@example.com", "100003-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100003"));
    EXPECT_FALSE(s_rig->controller.events.contains(QStringLiteral("LockRunState"))) << Events();
}

// A checkpoint only a person can pass, in an unattended job: nobody is shown the page; every
// attempt runs into the step time-out and the third failure ends the run.
TEST_F(LoginBrowser, UnattendedJobDoesNotShowTheCheckpoint)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    s_rig->controller.unattended = true;
    s_rig->log.results.clear();
    CRig::SetAutomaticTest(true, 20000, 2000);
    const bool ended = s_rig->RunLogin(User("100007", "gina@example.com", "100007-pw"));
    CRig::SetAutomaticTest(false);
    s_rig->controller.unattended = false;
    ASSERT_TRUE(ended);
    EXPECT_EQ(s_rig->controller.lastPhase, 0) << Events();
    EXPECT_EQ(s_rig->controller.loginFinished, -1) << Events();
    EXPECT_EQ(s_rig->log.results, (QStringList { "CLogin:0:", "CLogin:0:", "CLogin:0:" }));
    EXPECT_EQ(s_browserDialog.shown, 0);
}

// The same checkpoint when a person asked for the run but nothing can show them the page (no
// display, the command line): the login fails at once and says why, instead of waiting for
// time-outs and trying again for ever.
TEST_F(LoginBrowser, ACheckpointNobodyCanBeShownFailsTheLoginAtOnce)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    s_rig->log.results.clear();
    s_rig->services.browserDialog = nullptr;
    QElapsedTimer elapsed;
    elapsed.start();
    const bool ended = s_rig->RunLogin(User("100007", "gina@example.com", "100007-pw"));
    s_rig->services.browserDialog = &s_browserDialog;
    ASSERT_TRUE(ended);
    EXPECT_EQ(s_rig->controller.loginFinished, 0) << Events();
    EXPECT_TRUE(s_rig->controller.events.contains(
        QStringLiteral("LoginFailure:") + Login::CheckpointNeedsPersonMessage()))
        << Events();
    EXPECT_TRUE(s_rig->log.results.isEmpty()) << "no attempt ran into a time-out";
    EXPECT_LT(elapsed.elapsed(), qint64(Engine::kStepTimeoutMs));
}

struct ReaderCase {
    const char* label;
    const char* head;
    const char* body;
    const char* id;
    const char* name;
};

TEST_F(LoginBrowser, PageReaders)
{
    const ReaderCase cases[] = {
        { "blanks and tabs around the key", "<script>var Env = {\"USER\" :\t \"4242\", \"x\":1};</script>", "", "4242",
            "" },
        { "not all digits: the targetid field", "<script>{\"user\":\"12ab\"}</script>",
            "<input name=\"targetid\" value=\"777\">", "777", "" },
        { "only the head's scripts count", "", "<script>{\"user\":\"555\"}</script>", "", "" },
        { "the name needs the blue bar", "<script>{\"user\":\"1\"}</script>",
            "<div id=\"pagelet_bluebar\"><a id=\"navTimeline\"> Nav Name </a></div>", "1", "Nav Name" },
        { "tiny name before the welcome box", "",
            "<div id=\"pagehead\"><span class=\"fbxWelcomeBoxName\">Box</span><span class=\" headerTinymanName "
            "\">Tiny</span></div>",
            "", "Tiny" },
    };
    int n = 0;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QStringLiteral("readers%1").arg(n++);
        ASSERT_TRUE(s_rig->Sandbox().PutFixture(name,
            QStringLiteral("<!DOCTYPE html><html id=\"facebook\"><head>%1</head><body>%2</body></html>")
                .arg(QString::fromUtf8(c.head), QString::fromUtf8(c.body))));
        QString id = QStringLiteral("<not run>");
        QString userName;
        ASSERT_TRUE(s_rig->RunProbe(QStringLiteral("/__sandbox/fixtures/") + name, 1, [&](CDispatchDriver& document) {
            id = Login::GetUserId(document);
            userName = Login::GetUserName(document);
            return 1;
        }));
        EXPECT_EQ(id, QString::fromLatin1(c.id));
        EXPECT_EQ(userName, QString::fromLatin1(c.name));
    }
}

} // namespace
