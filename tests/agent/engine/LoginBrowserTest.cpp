// The Facebook login against the sandbox in headless Chromium: the first login of a new
// account, another account in the browser, a refused password, checkpoint pages (continue
// button, new password through the dialogs, a code a person reads off the page and types into it
// through the browser's screen) and the page readers; and the password kept to
// the Facebook site: a login, a checkpoint or a password re-prompt that turns up on another
// origin (a redirect, a forged document.URL) gets nothing and fails with the reason.

#include "ControlsRig.h"
#include "PageServer.h"

#include "agent/engine/BrowserScreen.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"

#include "platform/registry/Registry.h"

#include <QElapsedTimer>
#include <QJsonArray>

#include <functional>

#include <gtest/gtest.h>

// Readable lists in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using ControlsTest::CRig;
using ControlsTest::ProbeStep;
using ControlsTest::RunUntil;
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
            Person("100008", "hank@example.com", "Hank Coded", "hank.coded",
                { { "faults",
                    QJsonArray { QJsonObject { { "kind", "checkpoint" }, { "variant", "code" }, { "times", 1 } } } } }),
        };
        s_rig = new CRig(QJsonObject { { "accounts", accounts } });
        s_rig->services.browserDialog = &s_browserDialog;
        s_rig->services.newPasswordDialog = &s_newPassword;
    }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
        delete s_site;
        s_site = nullptr;
        delete s_elsewhere;
        s_elsewhere = nullptr;
    }
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_rig->Ready(&why)) << why.toStdString();
        s_rig->controller.events.clear();
        s_rig->controller.loggedIn = CUser();
        s_rig->facebook.m_profileAddress.clear();
        s_browserDialog.shown = 0;
        s_browserDialog.onShow = {};
        s_newPassword.shown = 0;
    }
    static std::string Events() { return s_rig->controller.events.join(QLatin1Char(' ')).toStdString(); }

    // Two loopback servers of the off-site tests, made by the first test that needs them: a
    // stand-in for the site that redirects, and the other origin the password must not reach.
    static void StartOffSiteServers()
    {
        if (!s_site) {
            s_site = new EngineTest::CPageServer;
            s_elsewhere = new EngineTest::CPageServer;
        }
    }
    static inline EngineTest::CPageServer* s_site = nullptr;
    static inline EngineTest::CPageServer* s_elsewhere = nullptr;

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

namespace {

// One key as a keyboard sends it into the page: down with the character it types, then up.
bool PressKey(
    Engine::IBrowserScreen& screen, const QString& key, const QString& code, int virtualKey, const QString& text)
{
    QJsonObject down { { "type", "keyDown" }, { "key", key }, { "code", code }, { "windowsVirtualKeyCode", virtualKey },
        { "text", text }, { "unmodifiedText", text } };
    QJsonObject up { { "type", "keyUp" }, { "key", key }, { "code", code }, { "windowsVirtualKeyCode", virtualKey } };
    return screen.DispatchInput(QStringLiteral("Input.dispatchKeyEvent"), down)
        && screen.DispatchInput(QStringLiteral("Input.dispatchKeyEvent"), up);
}

// Types digits and presses Enter, in the field that has the focus.
bool TypeCodeAndEnter(Engine::IBrowserScreen& screen, const QString& digits)
{
    for (const QChar digit : digits) {
        if (!PressKey(screen, digit, QStringLiteral("Digit") + digit, digit.unicode(), digit))
            return false;
    }
    return PressKey(screen, QStringLiteral("Enter"), QStringLiteral("Enter"), 13, QStringLiteral("\r"));
}

} // namespace

// A check only a person passes: the page shows a code that they type into its field. The
// person here works the page as the browser dialog lets them, through the browser's screen:
// they wait for its picture, type a wrong code first (each key shows in a new picture; the page
// comes back with an error), then the code the page shows, with Enter. The dialog's callback
// sees the check gone and the login goes on to the right account.
TEST_F(LoginBrowser, ACheckpointWithACodeIsPassedByAPersonTypingIt)
{
    ASSERT_TRUE(s_rig->Sandbox().LogEveryoneOut());
    Engine::IBrowserScreen* screen = s_rig->View().BrowserScreen();
    ASSERT_NE(screen, nullptr);
    Engine::ScreenFrame frame;
    bool wrongShown = false;
    bool typed = false;
    bool newerPicture = false;
    s_browserDialog.onShow = [&] {
        if (!screen->StartScreencast(1024, 768))
            return;
        RunUntil([&] { return screen->NextFrame(0, &frame); }, 20000);
        // A key typed into the page shows in its next picture.
        if (!PressKey(*screen, QStringLiteral("9"), QStringLiteral("Digit9"), '9', QStringLiteral("9")))
            return;
        Engine::ScreenFrame typedPicture;
        newerPicture = RunUntil([&] { return screen->NextFrame(frame.sequence, &typedPicture); }, 5000);
        const auto pageUrl = [] { return s_rig->View().GetDocument().GetString(QStringLiteral("URL")); };
        if (!TypeCodeAndEnter(*screen, QStringLiteral("99")))
            return;
        wrongShown = RunUntil([&] { return pageUrl().contains(QLatin1String("wrong=1")); }, 20000);
        const QString code = s_rig->Sandbox().Account(QStringLiteral("100008")).value("checkpointCode").toString();
        // The page that came back has its field focused again.
        RunUntil([] { return s_rig->View().BrowserReadyState() == QLatin1String("complete"); }, 20000);
        typed = !code.isEmpty() && TypeCodeAndEnter(*screen, code);
        screen->StopScreencast();
    };
    ASSERT_TRUE(s_rig->RunLogin(User("100008", "hank@example.com", "100008-pw")));
    EXPECT_EQ(s_browserDialog.shown, 1);
    EXPECT_GT(frame.sequence, 0) << "no picture of the page came";
    EXPECT_TRUE(frame.jpeg.startsWith("\xFF\xD8")) << "the picture is a JPEG";
    EXPECT_GT(frame.cssWidth, 0);
    EXPECT_TRUE(newerPicture) << "the typed key did not show in a new picture";
    EXPECT_TRUE(wrongShown) << "a wrong code brings the page back with an error";
    EXPECT_TRUE(typed);
    EXPECT_EQ(s_rig->controller.loginFinished, 1) << Events();
    EXPECT_EQ(s_rig->controller.loggedIn.m_id, QStringLiteral("100008"));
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
    EXPECT_TRUE(
        s_rig->controller.events.contains(QStringLiteral("LoginFailure:") + Login::CheckpointNeedsPersonMessage()))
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

// The Facebook site address setting for one test; the sandbox's again afterwards.
class CSiteSetting {
public:
    CSiteSetting(const QString& base, const QString& restore)
        : m_restore(restore)
    {
        Set(base);
    }
    ~CSiteSetting() { Set(m_restore); }

private:
    static void Set(const QString& base)
    {
        Platform::CRegKey sites;
        sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites"));
        sites.SetStringValue(QStringLiteral("Facebook"), base);
    }
    QString m_restore;
};

// A login page anywhere but on the site, whose script makes document.URL (and, through the
// history API, the part of the address it may change) say the page is the site's home page. The
// form sends what is typed into it back to its own server.
std::string ForgedPage(const QString& site, const char* body)
{
    return QStringLiteral("<!DOCTYPE html><html id=\"facebook\"><head><script>"
                          "Object.defineProperty(document, 'URL', { get: function () { return '%1/'; } });"
                          "history.replaceState(null, '', '/');</script></head><body>%2</body></html>")
        .arg(site, QString::fromLatin1(body))
        .toStdString();
}

const char kLoginForm[] = "<form id=\"login_form\" action=\"/collect\" method=\"get\"><input name=\"email\" "
                          "type=\"text\"><input name=\"pass\" type=\"password\"><input id=\"persist_box\" "
                          "type=\"checkbox\"><input type=\"submit\" value=\"Log In\"></form>";
const char kNewPasswordCheckpoint[]
    = "<div id=\"checkpointBottomBar\"><button type=\"button\">This was me</button></div><form action=\"/collect\" "
      "method=\"get\"><input id=\"new_pass\" name=\"new_pass\" type=\"password\"><input id=\"confirm_pass\" "
      "name=\"confirm_pass\" type=\"password\"><button id=\"checkpointSubmitButton\" type=\"submit\">Continue</button>"
      "</form>";
const char kReprompt[] = "<form action=\"%1\" method=\"get\"><input type=\"password\" id=\"ajax_password\" "
                         "name=\"ajax_password\"><label class=\"uiButton uiButtonConfirm\"><input type=\"submit\" "
                         "value=\"Submit\"></label></form>";

// What reached the loopback servers carrying a password (a submitted form).
QStringList Leaks(const EngineTest::CPageServer& a, const EngineTest::CPageServer& b, const QString& password)
{
    QStringList leaks;
    for (const QString& request : a.Requests() + b.Requests()) {
        if (request.contains(QStringLiteral("/collect")) || request.contains(password))
            leaks << request;
    }
    return leaks;
}

QString OffSitePage(const QString& page, const QString& site)
{
    return QStringLiteral("The Facebook password was not filled in: the page asking for it is at %1, not on the "
                          "Facebook site %2")
        .arg(page, site);
}

struct RedirectCase {
    const char* label;
    // The site's address, the address its home page sends the browser to, the origin that is.
    std::function<QString(const EngineTest::CPageServer& site, const EngineTest::CPageServer& elsewhere)> base;
    std::function<QString(const EngineTest::CPageServer& site, const EngineTest::CPageServer& elsewhere)> target;
};

// The site's home page redirects the login to another origin (another port; another host on
// the same port) that shows Facebook's login form and claims, through document.URL, to be the
// site: nothing is typed or sent, and the login fails at once with the reason.
TEST_F(LoginBrowser, ALoginRedirectedOffTheSiteGetsNoPassword)
{
    StartOffSiteServers();
    const RedirectCase cases[] = {
        { "another port", [](const auto& site, const auto&) { return site.Origin(); },
            [](const auto&, const auto& elsewhere) { return elsewhere.Origin(); } },
        { "another host, same port",
            [](const auto& site, const auto&) { return QStringLiteral("http://site.localhost:%1").arg(site.Port()); },
            [](const auto& site, const auto&) { return site.Origin(); } },
    };
    const QString password = QStringLiteral("offsite-secret");
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.label);
        const QString base = c.base(*s_site, *s_elsewhere);
        const QString target = c.target(*s_site, *s_elsewhere);
        s_site->Redirect("/", (target + QStringLiteral("/login")).toStdString());
        s_site->Add("/login", ForgedPage(base, kLoginForm));
        s_elsewhere->Add("/login", ForgedPage(base, kLoginForm));
        CSiteSetting setting(base, s_rig->Sandbox().FacebookBase());
        s_rig->controller.events.clear();
        // Bounded in case the page were filled: an unattended job's three short attempts.
        s_rig->controller.unattended = true;
        CRig::SetAutomaticTest(true, 20000, 3000);
        const bool ended = s_rig->RunLogin(User("100001", "alice@example.com", password));
        CRig::SetAutomaticTest(false);
        s_rig->controller.unattended = false;
        ASSERT_TRUE(ended);
        EXPECT_EQ(Leaks(*s_site, *s_elsewhere, password), QStringList());
        EXPECT_EQ(s_rig->controller.loginFinished, 0) << Events();
        EXPECT_EQ(s_rig->controller.events,
            (QStringList { QStringLiteral("LoginFailure:") + OffSitePage(target, base), "LoginFinished:0" }));
    }
}

// A checkpoint that asks for a new password on another origin: the user is not even asked for
// one, and the login fails with the reason.
TEST_F(LoginBrowser, ACheckpointOffTheSiteAsksForNoNewPassword)
{
    StartOffSiteServers();
    const QString base = s_site->Origin();
    s_site->Redirect("/", s_elsewhere->Url("/checkpoint/").toStdString());
    s_elsewhere->Add("/checkpoint/", ForgedPage(base, kNewPasswordCheckpoint));
    CSiteSetting setting(base, s_rig->Sandbox().FacebookBase());
    s_newPassword.password = QStringLiteral("new-offsite-secret");
    ASSERT_TRUE(s_rig->RunLogin(User("100001", "alice@example.com", "100001-pw")));
    EXPECT_EQ(Leaks(*s_site, *s_elsewhere, s_newPassword.password), QStringList());
    EXPECT_EQ(s_browserDialog.shown, 1);
    EXPECT_EQ(s_newPassword.shown, 0);
    EXPECT_EQ(s_rig->controller.loginFinished, 0) << Events();
    EXPECT_EQ(s_rig->controller.events,
        (QStringList {
            QStringLiteral("LoginFailure:") + OffSitePage(s_elsewhere->Origin(), base), "LoginFinished:0" }));
}

// A refused site address setting: nothing is loaded, and the login fails with the setting's
// error.
TEST_F(LoginBrowser, ARefusedSiteSettingFailsTheLoginWithItsError)
{
    CSiteSetting setting(QStringLiteral("http://www.facebook.com"), s_rig->Sandbox().FacebookBase());
    ASSERT_TRUE(s_rig->RunLogin(User("100001", "alice@example.com", "100001-pw")));
    EXPECT_EQ(s_rig->controller.loginFinished, 0) << Events();
    ASSERT_EQ(s_rig->controller.events.size(), 2) << Events();
    EXPECT_TRUE(s_rig->controller.events.front().startsWith(QStringLiteral("LoginFailure:The Facebook site address")))
        << Events();
    EXPECT_TRUE(s_rig->controller.events.front().contains(QStringLiteral("plain http"))) << Events();
}

// The password re-prompt of the settings pages: on a page of another origin, or on the site's
// page whose form would send it elsewhere, the stored password is not filled in; the attempt
// fails at once with the reason (no retry in a job someone asked for).
TEST_F(LoginBrowser, APasswordRepromptOffTheSiteGetsNoPassword)
{
    StartOffSiteServers();
    const QString password = QStringLiteral("reprompt-secret");
    CUser stored = User("100099", "rita@example.com", password);
    stored.m_orgName = QStringLiteral("Twitter");
    stored.m_userName = QStringLiteral("Rita");
    ASSERT_TRUE(stored.Save());
    s_elsewhere->Add("/reprompt", QString::fromLatin1(kReprompt).arg(QStringLiteral("/collect")).toStdString());
    ASSERT_TRUE(s_rig->Sandbox().PutFixture(
        QStringLiteral("reprompt-away"), QString::fromLatin1(kReprompt).arg(s_elsewhere->Url("/collect"))));
    const QString site = s_rig->Sandbox().FacebookBase();
    struct Case {
        const char* label;
        std::function<bool(ProbeStep)> run;
        QString reason;
    };
    const Case cases[] = {
        { "the page is elsewhere",
            [&](ProbeStep step) { return s_rig->RunProbeAt(s_elsewhere->Url("/reprompt"), 1, std::move(step)); },
            OffSitePage(s_elsewhere->Origin(), site) },
        { "the form sends elsewhere",
            [&](ProbeStep step) {
                return s_rig->RunProbe(QStringLiteral("/__sandbox/fixtures/reprompt-away"), 1, std::move(step));
            },
            QStringLiteral("The Facebook password was not filled in: the page's form would send it to %1, not to "
                           "the Facebook site %2")
                .arg(s_elsewhere->Origin(), site) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        s_rig->log.results.clear();
        s_rig->controller.loggedIn.m_id = stored.m_id;
        int stepRan = 0;
        ASSERT_TRUE(c.run([&](CDispatchDriver&) {
            ++stepRan;
            return 1;
        }));
        EXPECT_EQ(Leaks(*s_site, *s_elsewhere, password), QStringList());
        EXPECT_EQ(stepRan, 0);
        EXPECT_EQ(s_rig->log.results, QStringList { QStringLiteral("CProbe:0:") + c.reason });
    }
}

} // namespace
