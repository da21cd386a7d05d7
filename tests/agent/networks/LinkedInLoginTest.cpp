// LinkedIn's login through the agent's run controller, against the sandbox in headless Chromium:
// a stored account signs in and takes its user name from the account menu; a refused password
// ends the login with the account recorded as the failed one; the security check is shown
// through the login's dialog (its image read from the page) and answered, answered wrongly
// first, cancelled, or cannot be shown at all; another signed-in account is signed out; a new
// account takes whoever signs in; an account whose id is not the one LinkedIn signs in never
// succeeds.
//
// One sandbox serves every test of the binary; each account is used by one test only, so the
// checks the seed asks for are still pending when its test runs.

#include "LinkedInRunner.h"
#include "QtPrinters.h"
#include "RunnerSuite.h"
#include "SandboxCaptchaAnswerer.h"

#include "agent/accounts/User.h"
#include "agent/engine/CaptchaImage.h"

#include <gtest/gtest.h>

namespace {

using LinkedInTest::CLinkedInRunner;
using LumiveilTest::CSandboxCaptchaAnswerer;

const QString kNetwork = QStringLiteral("LinkedIn");
const QString kLinaId = QString::fromLatin1(LinkedInTest::kAccountId);
const QString kLinaEmail = QString::fromLatin1(LinkedInTest::kAccountEmail);
const QString kPassword = QString::fromLatin1(LinkedInTest::kAccountPassword);
const QString kLinaName = QString::fromLatin1(LinkedInTest::kAccountName);
// Only the login runs: no settings action has this name.
const QStringList kLoginOnly { QStringLiteral("NoSettingsAction") };

struct SeedAccount {
    const char* id;
    const char* email;
    const char* name;
    bool captcha;
};
// Every account of the sandbox; the checked ones ask for the security check at their next sign-in.
const SeedAccount kAccounts[] = {
    { "20054321", "otto@example.com", "Otto Other", false },
    { "20023456", "cara@example.com", "Cara Checked", true },
    { "20034567", "cody@example.com", "Cody Cancels", true },
    { "20045678", "cid@example.com", "Cid Console", true },
    { "20089012", "una@example.com", "Una Unattended", true },
    { "20067890", "rex@example.com", "Rex Refused", false },
    { "20078901", "nia@example.com", "Nia New", false },
};

const SeedAccount& Seeded(const char* email)
{
    for (const SeedAccount& account : kAccounts) {
        if (QLatin1String(account.email) == QLatin1String(email))
            return account;
    }
    static const SeedAccount none { "", "", "", false };
    return none;
}

class LinkedInLogin : public LumiveilTest::CRunnerSuite<CLinkedInRunner> {
protected:
    static void SetUpTestSuite()
    {
        QJsonArray accounts { LinkedInTest::Account() };
        for (const SeedAccount& account : kAccounts) {
            accounts.append(LinkedInTest::Account({},
                { { "id", account.id }, { "email", account.email }, { "name", account.name },
                    { "captcha", account.captcha } }));
        }
        OpenSuite(LinkedInTest::Seed(accounts));
    }
    // These logins run with the automatic-test switch off.
    bool AutomaticTest() const override { return false; }

    // Stores the account as a person added it, with a user name the site must replace.
    void Store(const QString& id, const QString& email, const QString& password = kPassword)
    {
        ASSERT_TRUE(runner->StoreAccount(id, email, password));
        CUser stale;
        ASSERT_TRUE(stale.Load(kNetwork, id, true));
        stale.m_userName = QStringLiteral("Old Name");
        ASSERT_TRUE(stale.Save());
    }
    QString StoredUserName(const QString& id)
    {
        CUser stored;
        return stored.Load(kNetwork, id, false) ? stored.m_userName : QStringLiteral("<not stored>");
    }
};

// The stored account signs in (from the signed-out home page through the sign-in page) and the
// name of the account menu's picture replaces the stored one; a refused password ends the
// login at once with the account as the failed one and the name left alone.
TEST_F(LinkedInLogin, StoredAccountsSignInOrAreRefused)
{
    struct Case {
        const char* label;
        QString id;
        QString email;
        QString password;
        bool failed;
        QString userName;
    };
    const SeedAccount& rex = Seeded("rex@example.com");
    const Case cases[] = {
        { "the right password signs in", kLinaId, kLinaEmail, kPassword, false, kLinaName },
        { "a refused password ends the login", QLatin1String(rex.id), QLatin1String(rex.email),
            QStringLiteral("wrong-password"), true, QStringLiteral("Old Name") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(Store(c.id, c.email, c.password));
        ASSERT_TRUE(runner->Run(kLoginOnly, 1, c.id));
        EXPECT_EQ(runner->LastJob().failed, c.failed ? 1 : 0);
        EXPECT_EQ(runner->LastJob().failureReason, QString());
        EXPECT_EQ(runner->FailedLoginId(), c.failed ? c.id : QString());
        EXPECT_EQ(runner->FailedLoginEmail(), c.failed ? c.email : QString());
        // A login that ends itself as failed is aborted by the run controller, not logged.
        EXPECT_EQ(runner->results, c.failed ? QStringList() : QStringList { QStringLiteral("CLinkedInLogin:1:") });
        EXPECT_EQ(StoredUserName(c.id), c.userName);
    }
}

// The security check: its image is read from the page (a PNG, which the sandbox serves only to
// the browser that was given the check) and shown through the dialog; a wrong answer brings a new
// check, which is shown again; the right answer signs in.
TEST_F(LinkedInLogin, TheSecurityCheckIsAnsweredThroughTheDialog)
{
    const SeedAccount& cara = Seeded("cara@example.com");
    const QString id = QLatin1String(cara.id);
    ASSERT_NO_FATAL_FAILURE(Store(id, QLatin1String(cara.email)));
    CSandboxCaptchaAnswerer answerer(runner->Sandbox(), kNetwork, id);
    answerer.wrongFirst = 1;
    runner->captcha = &answerer;
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, id));
    EXPECT_EQ(answerer.asked, 2) << "a wrong answer brings a new check";
    EXPECT_EQ(answerer.askedNetwork, kNetwork);
    EXPECT_TRUE(LumiveilTest::IsPng(answerer.image)) << "the image as the page holds it";
    EXPECT_EQ(runner->LastJob().failed, 0) << runner->LastJob().failureReason.toStdString();
    EXPECT_EQ(runner->results, QStringList { QStringLiteral("CLinkedInLogin:1:") });
    EXPECT_EQ(StoredUserName(id), QLatin1String(cara.name));
}

// A check the person cancels ends the login as refused (the chooser comes back with the
// account); a check nobody can be shown (lumiveilctl: no dialog; a job nobody watches, even
// with a dialog) ends it at once with the reason.
TEST_F(LinkedInLogin, ACancelledOrUnanswerableCheckEndsTheLogin)
{
    const SeedAccount& cody = Seeded("cody@example.com");
    const SeedAccount& cid = Seeded("cid@example.com");
    const SeedAccount& una = Seeded("una@example.com");
    CSandboxCaptchaAnswerer cancelling(runner->Sandbox(), kNetwork, QLatin1String(cody.id));
    cancelling.answer = CSandboxCaptchaAnswerer::Answer::Cancel;
    CSandboxCaptchaAnswerer unasked(runner->Sandbox(), kNetwork, QLatin1String(una.id));
    struct Case {
        const SeedAccount& account;
        Login::ICaptchaDlg* dialog;
        bool unattended;
        QString refusedId;
        QString reason;
    };
    const Case cases[] = {
        { cody, &cancelling, false, QLatin1String(cody.id), {} },
        { cid, nullptr, false, {}, Engine::CaptchaNeedsPersonMessage(kNetwork) },
        { una, &unasked, true, {}, Engine::CaptchaNeedsPersonMessage(kNetwork) },
    };
    for (const Case& c : cases) {
        const QString id = QLatin1String(c.account.id);
        SCOPED_TRACE(id.toStdString());
        ASSERT_NO_FATAL_FAILURE(Store(id, QLatin1String(c.account.email)));
        runner->captcha = c.dialog;
        runner->unattended = c.unattended;
        ASSERT_TRUE(runner->Run(kLoginOnly, 1, id));
        EXPECT_EQ(runner->LastJob().failed, 1);
        EXPECT_EQ(runner->LastJob().failureReason, c.reason);
        EXPECT_EQ(runner->FailedLoginId(), c.refusedId);
        EXPECT_EQ(runner->results, QStringList());
        EXPECT_EQ(StoredUserName(id), QStringLiteral("Old Name"));
    }
    EXPECT_EQ(cancelling.asked, 1);
    EXPECT_EQ(unasked.asked, 0) << "nobody watches an unattended job";
}

// Another account signed in in the browser is signed out through its sign-out link before the
// account asked for signs in.
TEST_F(LinkedInLogin, AnotherSignedInAccountIsSignedOut)
{
    const SeedAccount& otto = Seeded("otto@example.com");
    ASSERT_NO_FATAL_FAILURE(Store(kLinaId, kLinaEmail));
    ASSERT_NO_FATAL_FAILURE(Store(QLatin1String(otto.id), QLatin1String(otto.email)));
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, kLinaId));
    ASSERT_EQ(runner->LastJob().failed, 0);
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, QLatin1String(otto.id)));
    EXPECT_EQ(runner->LastJob().failed, 0);
    EXPECT_EQ(runner->results, QStringList { QStringLiteral("CLinkedInLogin:1:") });
    EXPECT_EQ(StoredUserName(QLatin1String(otto.id)), QLatin1String(otto.name));
}

// A new account (no id yet) takes whichever LinkedIn account signs in, with the digits of the
// menu link's "?id=" and the name of its picture; a refused password brings the chooser back
// with the e-mail.
TEST_F(LinkedInLogin, ANewAccountTakesWhoeverSignsIn)
{
    const SeedAccount& nia = Seeded("nia@example.com");
    CLinkedInRunner::CAddResult result;
    ASSERT_TRUE(runner->AddAccount(QLatin1String(nia.email), QStringLiteral("wrong-password"), &result));
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.refusedEmail, QLatin1String(nia.email));
    EXPECT_FALSE(result.policyDialog);

    ASSERT_TRUE(runner->AddAccount(QLatin1String(nia.email), kPassword, &result));
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.policyDialog);
    EXPECT_EQ(result.currentId, QLatin1String(nia.id));
    EXPECT_EQ(result.currentUserName, QLatin1String(nia.name));
    EXPECT_TRUE(result.stored);
}

// The stored id is not the one LinkedIn signs the e-mail in with: the account read is taken for
// another one and signed out, again and again, and an unattended job gives up after its attempts
// without storing either account.
TEST_F(LinkedInLogin, AnAccountOfAnotherIdNeverSucceeds)
{
    const QString storedId = QStringLiteral("998877");
    ASSERT_NO_FATAL_FAILURE(Store(storedId, kLinaEmail));
    runner->SetAutomaticTest(true, 20000, 3000);
    runner->unattended = true;
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, storedId));
    EXPECT_EQ(runner->LastJob().failed, 1);
    ASSERT_FALSE(runner->results.isEmpty());
    for (const QString& attempt : runner->results)
        EXPECT_TRUE(attempt.startsWith(QStringLiteral("CLinkedInLogin:0:"))) << attempt.toStdString();
    EXPECT_EQ(StoredUserName(storedId), QStringLiteral("Old Name"));
}

} // namespace
