// Google+'s login through the agent's run controller, against the sandbox in headless Chromium:
// a stored account signs in and its user name is taken from the site; a new account takes
// whoever Google signs in, with its numeric id; a refused password, an account without a
// Google+ profile and a security check nobody can pass here end the login at once; another
// Google account than the stored one never counts as signed in.

#include "GoogleRunner.h"
#include "QtPrinters.h"

#include "agent/accounts/User.h"
#include "agent/networks/google/GoogleLogin.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using GoogleTest::CGoogleRunner;

const QString kNetwork = QStringLiteral("Google+");
const QString kGinaId = QString::fromLatin1(GoogleTest::kAccountId);
const QString kGinaEmail = QString::fromLatin1(GoogleTest::kAccountEmail);
const QString kGinaPassword = QString::fromLatin1(GoogleTest::kAccountPassword);
const QString kNoProfileId = QStringLiteral("223344556677889900");
const QString kCheckedId = QStringLiteral("334455667788990011");
// Only the login runs: no settings action has this name.
const QStringList kLoginOnly { QStringLiteral("NoSettingsAction") };

QJsonObject Other(const QString& id, const char* email, const char* name, const QJsonObject& more)
{
    QJsonObject account = GoogleTest::Account({}, more);
    account.insert(QStringLiteral("id"), id);
    account.insert(QStringLiteral("email"), QString::fromLatin1(email));
    account.insert(QStringLiteral("name"), QString::fromLatin1(name));
    return account;
}

class GoogleLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        runner = std::make_unique<CGoogleRunner>();
    }
    // The sandbox with its Google accounts: the usual one, one without a Google+ profile and one
    // whose sign-in Google wants a person to verify; more: the seed's other keys.
    void Open(const QJsonObject& more = {})
    {
        const QJsonArray accounts {
            GoogleTest::Account(),
            Other(kNoProfileId, "nora@example.com", "Nora Noprofile", { { "hasProfile", false } }),
            Other(kCheckedId, "sam@example.com", "Sam Checked", { { "securityCheck", true } }),
        };
        QString error;
        ASSERT_TRUE(runner->Open(GoogleTest::Seed(accounts, more), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        runner.reset();
        Platform::RegistryResetForTesting();
    }

    LumiveilTest::TestEnvironment env;
    std::unique_ptr<CGoogleRunner> runner;
};

// Each stored account's queued job, as the scheduler or a person starts it: how its login ends
// and what the run controller then knows.
TEST_F(GoogleLogin, StoredAccountsThroughTheRunController)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    struct Case {
        const char* label;
        QString id;
        QString email;
        QString password;
        bool failed;
        // The account the site refused (id and e-mail), when the login was refused.
        QString refusedId;
        // Why the job failed, when more than the report says.
        QString reason;
    };
    const Case cases[] = {
        { "the right password signs in", kGinaId, kGinaEmail, kGinaPassword, false, {}, {} },
        { "a refused password ends the login", kGinaId, kGinaEmail, QStringLiteral("wrong-password"), true, kGinaId,
            {} },
        { "no Google+ profile ends the login", kNoProfileId, QStringLiteral("nora@example.com"), kGinaPassword, true,
            kNoProfileId, {} },
        { "a security check nobody can pass here", kCheckedId, QStringLiteral("sam@example.com"), kGinaPassword, true,
            {}, Google::VerifySignInMessage() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CUser stale;
        ASSERT_TRUE(runner->StoreAccount(c.id, c.email, c.password));
        // The name the site shows replaces whatever the account had.
        ASSERT_TRUE(stale.Load(kNetwork, c.id, true));
        stale.m_userName = QStringLiteral("Old Name");
        ASSERT_TRUE(stale.Save());

        ASSERT_TRUE(runner->Run(kLoginOnly, 1, c.id));
        EXPECT_EQ(runner->LastJob().failed, c.failed ? 1 : 0);
        EXPECT_EQ(runner->LastJob().failureReason, c.reason);
        EXPECT_EQ(runner->FailedLoginId(), c.refusedId);
        EXPECT_EQ(runner->FailedLoginEmail(), c.refusedId.isEmpty() ? QString() : c.email);
        // A login that ends itself as failed is aborted by the run controller, not logged.
        EXPECT_EQ(runner->results, c.failed ? QStringList() : QStringList { QStringLiteral("CGoogleLogin:1:") });

        CUser stored;
        ASSERT_TRUE(stored.Load(kNetwork, c.id, true));
        EXPECT_EQ(
            stored.m_userName, c.failed ? QStringLiteral("Old Name") : QString::fromLatin1(GoogleTest::kAccountName));
    }
}

// A new account (no id yet) takes whichever Google account signs in, with the numeric id and
// the user name of its Google+ row; a refused password brings the chooser back with the e-mail.
TEST_F(GoogleLogin, ANewAccountTakesWhoeverSignsIn)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    CGoogleRunner::CAddResult result;
    ASSERT_TRUE(runner->AddAccount(kGinaEmail, QStringLiteral("wrong-password"), &result));
    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.refusedEmail, kGinaEmail);
    EXPECT_FALSE(result.policyDialog);

    ASSERT_TRUE(runner->AddAccount(kGinaEmail, kGinaPassword, &result));
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.error, QString());
    EXPECT_TRUE(result.policyDialog);
    EXPECT_EQ(result.currentId, kGinaId);
    EXPECT_EQ(result.currentUserName, QString::fromLatin1(GoogleTest::kAccountName));
    EXPECT_TRUE(result.stored);
}

// The stored account's id is not the one Google signs in with (another Google account holds
// the e-mail now): the login never succeeds, and an unattended job gives up after its attempts
// without touching either account.
TEST_F(GoogleLogin, AnotherGoogleAccountNeverSucceeds)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const QString storedId = QStringLiteral("998877");
    ASSERT_TRUE(runner->StoreAccount(storedId, kGinaEmail, kGinaPassword));
    runner->SetAutomaticTest(true, 20000, 3000);
    runner->unattended = true;
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, storedId));
    EXPECT_EQ(runner->LastJob().failed, 1);
    ASSERT_FALSE(runner->results.isEmpty());
    for (const QString& attempt : runner->results)
        EXPECT_EQ(attempt, QStringLiteral("CGoogleLogin:0:"));
    CUser stored;
    ASSERT_TRUE(stored.Load(kNetwork, storedId, true));
    EXPECT_EQ(stored.m_id, storedId);
    CUser other;
    EXPECT_FALSE(other.LoadExisting(kNetwork, kGinaId, false)) << "the signed-in account was not stored";
    runner->SetAutomaticTest(false);
}

// Google's other sign-in pages: the sign-out that shows the account chooser instead of going
// on, and the e-mail and the password asked on two pages one after the other.
TEST_F(GoogleLogin, TheChooserAndTheTwoPageSignIn)
{
    ASSERT_NO_FATAL_FAILURE(
        Open({ { "googleSignIn", QJsonObject { { "flow", "twoPage" }, { "afterLogout", "chooser" } } } }));
    ASSERT_TRUE(runner->StoreAccount(kGinaId, kGinaEmail, kGinaPassword));
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, kGinaId));
    EXPECT_EQ(runner->LastJob().failed, 0);
    EXPECT_EQ(runner->results, QStringList { QStringLiteral("CGoogleLogin:1:") });

    ASSERT_TRUE(runner->StoreAccount(kGinaId, kGinaEmail, QStringLiteral("wrong-password")));
    ASSERT_TRUE(runner->Run(kLoginOnly, 1, kGinaId));
    EXPECT_EQ(runner->LastJob().failed, 1);
    EXPECT_EQ(runner->FailedLoginEmail(), kGinaEmail);
}

} // namespace
