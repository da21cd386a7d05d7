// Twitter's login through the agent's run controller, against the sandbox in headless Chromium:
// a stored account signs in and takes its user name from the site (its full name, else its
// screen name); a refused password ends the login with the account recorded as the failed one;
// another account signed in is signed out first; a new account takes whoever Twitter signs in;
// the security check is answered through the security-check dialog, ends the login when the
// person cancels, and fails at once with the reason when nobody can be asked.

#include "SandboxCaptchaAnswerer.h"
#include "TwitterSuite.h"

#include "agent/accounts/User.h"
#include "agent/engine/CaptchaImage.h"

namespace TwitterTest {
namespace {

// Only the login runs: no settings action has this name.
const QStringList kLoginOnly { QStringLiteral("NoSettingsAction") };

struct LoginCase {
    const char* label;
    QString id;
    QString email;
    QString password;
    bool failed;
    // The user name the site gives the account, when it signs in.
    QString userName;
    // The account the site refused (id), when the login was refused.
    QString refusedId;
    // Why the job failed, when more than the report says.
    QString reason;
};

// Runs each case's job for its stored account (stored with a user name the site must replace)
// and checks how the login ended and what the agent then holds.
void RunLoginCases(CTwitterRunner& runner, const std::vector<LoginCase>& cases)
{
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(runner.StoreAccount(c.id, c.email, c.password));
        CUser stale;
        ASSERT_TRUE(stale.Load(kNetwork, c.id, true));
        stale.m_userName = QStringLiteral("Old Name");
        ASSERT_TRUE(stale.Save());

        ASSERT_TRUE(runner.Run(kLoginOnly, 1, c.id));
        EXPECT_EQ(runner.LastJob().failed, c.failed ? 1 : 0);
        EXPECT_EQ(runner.LastJob().failureReason, c.reason);
        EXPECT_EQ(runner.FailedLoginId(), c.refusedId);
        EXPECT_EQ(runner.FailedLoginEmail(), c.refusedId.isEmpty() ? QString() : c.email);
        // A login that ends itself as failed is aborted by the run controller, not logged.
        EXPECT_EQ(runner.results, c.failed ? QStringList() : QStringList { QStringLiteral("CTwitterLogin:1:") });

        CUser stored;
        ASSERT_TRUE(stored.Load(kNetwork, c.id, true));
        EXPECT_EQ(stored.m_userName, c.failed ? QStringLiteral("Old Name") : c.userName);
    }
    // The usual account as the other tests expect it.
    ASSERT_TRUE(runner.StoreAccount(kTessaId));
}

// Each stored account's job, one after the other in the same browser: the right password signs
// in; the next account finds the previous one signed in and signs it out first; an account
// without a full name is named by its screen name; a refused password ends the login.
TEST_F(TwitterBrowser, StoredAccountsSignIn)
{
    RunLoginCases(*runner,
        {
            { "the right password signs in", kTessaId, kTessaEmail, kTessaPassword, false,
                QString::fromLatin1(kAccountName), {}, {} },
            { "another account is signed out first", kOwenId, kOwenEmail, kTessaPassword, false,
                QStringLiteral("Owen Other"), {}, {} },
            { "no full name: the screen name", kNinaId, kNinaEmail, kTessaPassword, false,
                QStringLiteral("nameless_nina"), {}, {} },
            { "a refused password ends the login", kOwenId, kOwenEmail, QStringLiteral("wrong-password"), true, {},
                kOwenId, {} },
        });
}

// Twitter's security check: nobody to ask fails at once with the reason; a person who cancels
// ends the login as refused; the code typed in the dialog (shown the check's own picture) signs
// in, and the check is not asked again.
TEST_F(TwitterBrowser, TheSecurityCheckIsAnsweredInTheDialog)
{
    using Answerer = LumiveilTest::CSandboxCaptchaAnswerer;
    struct CheckCase {
        const char* label;
        bool dialog;
        Answerer::Answer answer;
        int asked;
        LoginCase login;
    };
    const QString wrongPassword = QStringLiteral("wrong-password");
    const CheckCase cases[] = {
        { "nobody can be asked", false, Answerer::Answer::Code, 0,
            { "", kCaraId, kCaraEmail, kTessaPassword, true, {}, {}, Engine::CaptchaNeedsPersonMessage(kNetwork) } },
        { "the person cancels", true, Answerer::Answer::Cancel, 1,
            { "", kCaraId, kCaraEmail, kTessaPassword, true, {}, kCaraId, {} } },
        { "the code is typed", true, Answerer::Answer::Code, 1,
            { "", kCaraId, kCaraEmail, kTessaPassword, false, QStringLiteral("Cara Checked"), {}, {} } },
        { "once passed, no check", true, Answerer::Answer::Code, 0,
            { "", kCaraId, kCaraEmail, kTessaPassword, false, QStringLiteral("Cara Checked"), {}, {} } },
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.label);
        Answerer answerer(runner->Sandbox(), kNetwork, kCaraId);
        answerer.answer = c.answer;
        runner->captcha = c.dialog ? &answerer : nullptr;
        ASSERT_NO_FATAL_FAILURE(RunLoginCases(*runner, { c.login }));
        EXPECT_EQ(answerer.asked, c.asked);
        if (c.asked) {
            EXPECT_EQ(answerer.askedNetwork, kNetwork);
            EXPECT_TRUE(LumiveilTest::IsPng(answerer.image)) << "the dialog shows the page's own picture";
        }
    }
    EXPECT_FALSE(runner->ServerAccount(kCaraId).value(QStringLiteral("captcha")).toBool());
}

// A new account (no id yet) takes whichever Twitter account signs in, with its id and full name;
// a refused password brings the chooser back with the e-mail.
TEST_F(TwitterBrowser, ANewAccountTakesWhoeverSignsIn)
{
    CTwitterRunner::CAddResult result;
    ASSERT_TRUE(runner->AddAccount(kAdaEmail, QStringLiteral("wrong-password"), &result));
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.refusedEmail, kAdaEmail);
    EXPECT_FALSE(result.policyDialog);

    ASSERT_TRUE(runner->AddAccount(kAdaEmail, kTessaPassword, &result));
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.error, QString());
    EXPECT_TRUE(result.policyDialog);
    EXPECT_EQ(result.currentId, kAdaId);
    EXPECT_EQ(result.currentUserName, QStringLiteral("Ada New"));
    EXPECT_TRUE(result.stored);
}

} // namespace
} // namespace TwitterTest
