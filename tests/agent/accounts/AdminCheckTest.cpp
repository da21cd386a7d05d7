/*
 * Tests the administrator lock against a registry fixture: CheckAdministrator, password changes,
 * validation and the stored e-mail. ScriptedPrompts plays the user: each prompt takes the next
 * queued answer, records the login form shown or counts the call, and fails the test when asked
 * with no answer left. One helper stores a profile through CAdmin and another reads the raw stored
 * value, so a test can prove that a failed or cancelled step left the stored bytes untouched.
 */
#include "agent/accounts/AdminCheck.h"
#include "common/Admin.h"
#include "common/EncryptedRegKey.h"

#include "common/CryptRegistryFixture.h"

#include <deque>

using namespace Platform;
using LoginForm = IAdminPrompts::LoginForm;

namespace {

// Answers the prompts from a script and records which were shown.
class ScriptedPrompts : public IAdminPrompts {
public:
    // ok is what the prompt returns, text is the password typed, and second is read only by
    // DefineProfile, as the e-mail.
    struct Answer {
        Answer(bool ok, QString text, QString second = QString())
            : ok(ok)
            , text(std::move(text))
            , second(std::move(second))
        {
        }
        bool ok;
        QString text;
        QString second;
    };

    // Returned by IsModalDialogShown; when true, the check passes without any prompt.
    bool modal = false;
    std::deque<Answer> answers;
    // The form passed to each AskPassword call, in order, one entry per prompt.
    std::vector<LoginForm> loginForms;
    int defineCount = 0;
    int changeCount = 0;
    int corruptedCount = 0;
    QString changeSawPassword;

    bool IsModalDialogShown() override { return modal; }
    bool AskPassword(LoginForm form, QString* password) override
    {
        loginForms.push_back(form);
        const Answer answer = next();
        *password = answer.text;
        return answer.ok;
    }
    bool DefineProfile(QString* email, QString* password) override
    {
        ++defineCount;
        const Answer answer = next();
        *password = answer.text;
        *email = answer.second;
        return answer.ok;
    }
    bool ChangePassword(const CAdmin& profile, QString* newPassword) override
    {
        ++changeCount;
        // Records the stored password that the change prompt received with the profile.
        changeSawPassword = profile.m_password;
        const Answer answer = next();
        *newPassword = answer.text;
        return answer.ok;
    }
    void ShowProfileCorrupted() override { ++corruptedCount; }

private:
    // An empty script reports a failure and answers with a cancel, so an unexpected prompt ends
    // the check instead of asking again forever.
    Answer next()
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected prompt";
            return { false, {}, {} };
        }
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class AdminCheckTest : public LumiveilTest::CryptRegistryTest {
protected:
    static void storeProfile(const QString& password, const QString& email = QString())
    {
        CAdmin admin;
        admin.m_password = password;
        admin.m_email = email;
        ASSERT_TRUE(admin.Save());
    }
    // The raw stored value; empty when the key or the value is missing, which lets tests check
    // that nothing was written.
    static QByteArray storedBytes()
    {
        CRegKey raw;
        QByteArray data;
        if (raw.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil"), KEY_READ) == ERROR_SUCCESS)
            raw.QueryBinaryValue(QStringLiteral("Admin"), &data);
        return data;
    }
    ScriptedPrompts m_prompts;
};

// An empty stored password means there is no lock, so no prompt is shown.
TEST_F(AdminCheckTest, EmptyPasswordNeverPrompts)
{
    storeProfile(QString(), QStringLiteral("admin@example.org"));
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_TRUE(m_prompts.loginForms.empty());
}

// The comparison is case-sensitive, so "right1" is refused, and an empty answer is wrong too;
// after the first miss every prompt uses WrongPassword, which gives four answers and four forms.
TEST_F(AdminCheckTest, AsksUntilTheRightPasswordAndSwitchesToTheErrorForm)
{
    storeProfile(QStringLiteral("Right1"));
    m_prompts.answers = { { true, QStringLiteral("wrong") }, { true, QStringLiteral("right1") }, { true, QString() },
        { true, QStringLiteral("Right1") } };
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_EQ(m_prompts.loginForms,
        (std::vector<LoginForm> {
            LoginForm::First, LoginForm::WrongPassword, LoginForm::WrongPassword, LoginForm::WrongPassword }));
    EXPECT_TRUE(m_prompts.answers.empty());

    // A right answer is not remembered.
    m_prompts.loginForms.clear();
    // A new call starts again from the First form.
    m_prompts.answers = { { true, QStringLiteral("Right1") } };
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_EQ(m_prompts.loginForms, (std::vector<LoginForm> { LoginForm::First }));
}

// Cancelling (ok false) fails even though the text typed matches, and the stored bytes stay as
// they were.
TEST_F(AdminCheckTest, CancelAfterWrongPasswordsFails)
{
    storeProfile(QStringLiteral("pw"));
    const QByteArray before = storedBytes();
    m_prompts.answers = { { true, QStringLiteral("no") }, { false, QStringLiteral("pw") } };
    EXPECT_FALSE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_EQ(m_prompts.loginForms.size(), 2u);
    EXPECT_EQ(storedBytes(), before);
}

// With a modal dialog shown, a set lock is passed without asking.
TEST_F(AdminCheckTest, PassesWithoutPromptWhileAModalDialogIsShown)
{
    storeProfile(QStringLiteral("pw"));
    m_prompts.modal = true;
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_TRUE(m_prompts.loginForms.empty());
}

// Two rounds: no stored value, then a value written with m_renamedKey, which this user cannot
// read; both lead straight to DefineProfile, and the new profile replaces the old one.
TEST_F(AdminCheckTest, MissingOrUnreadableProfileIsDefinedAgain)
{
    CSidGlobalCryptKey* writers[] = { nullptr, &m_renamedKey };
    for (CSidGlobalCryptKey* writer : writers) {
        if (writer) {
            CAdmin foreign(*writer);
            foreign.m_password = QStringLiteral("old");
            ASSERT_TRUE(foreign.Save());
        }
        ScriptedPrompts prompts;
        prompts.answers = { { true, QStringLiteral("new pw"), QStringLiteral("a@b.c") } };
        EXPECT_TRUE(AdminLock::CheckAdministrator(prompts));
        EXPECT_EQ(prompts.defineCount, 1);
        EXPECT_TRUE(prompts.loginForms.empty());
        CAdmin admin;
        ASSERT_TRUE(admin.Load());
        EXPECT_TRUE(admin.m_password == QStringLiteral("new pw"));
        EXPECT_EQ(admin.m_email, QStringLiteral("a@b.c"));
        // Clean slate for the next round.
        CRegKey product;
        ASSERT_EQ(product.Open(HKEY_CURRENT_USER, QStringLiteral("Software\\Vantorel\\Lumiveil")), ERROR_SUCCESS);
        // Deleting the value brings the next round back to having no stored profile.
        ASSERT_EQ(product.DeleteValue(QStringLiteral("Admin")), ERROR_SUCCESS);
    }
}

// The headless prompts define an empty profile only when none exists; a set or unreadable lock
// makes them fail, and the unreadable bytes stay untouched.
TEST_F(AdminCheckTest, HeadlessPromptsDefineOnlyAMissingProfile)
{
    using AdminLock::LockState;
    CHeadlessAdminPrompts headless;
    EXPECT_EQ(AdminLock::ReadLockState(), LockState::None);
    EXPECT_TRUE(AdminLock::CheckAdministrator(headless));
    CAdmin defined;
    ASSERT_TRUE(defined.Load());
    EXPECT_TRUE(defined.m_password.isEmpty());

    storeProfile(QStringLiteral("pw"));
    EXPECT_EQ(AdminLock::ReadLockState(), LockState::Set);
    EXPECT_FALSE(AdminLock::CheckAdministrator(headless));

    // A stored profile this user cannot read: nobody at a script may lift that lock.
    CAdmin foreign(m_renamedKey);
    foreign.m_password = QStringLiteral("pw");
    ASSERT_TRUE(foreign.Save());
    const QByteArray unreadable = storedBytes();
    EXPECT_EQ(AdminLock::ReadLockState(), LockState::Unreadable);
    EXPECT_FALSE(AdminLock::CheckAdministrator(headless));
    EXPECT_EQ(storedBytes(), unreadable);
}

TEST_F(AdminCheckTest, CancellingTheDefinitionFailsAndStoresNothing)
{
    // A cancelled definition stores nothing.
    m_prompts.answers = { { false, QStringLiteral("pw"), QString() } };
    EXPECT_FALSE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_TRUE(storedBytes().isEmpty());
}

// The empty profile is stored, so the second call finds it and does not ask again; defineCount
// stays at 1.
TEST_F(AdminCheckTest, EmptyDefinitionStoresAProfileWithoutLock)
{
    m_prompts.answers = { { true, QString(), QString() } };
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts));
    EXPECT_TRUE(AdminLock::CheckAdministrator(m_prompts)); // no further prompt
    EXPECT_EQ(m_prompts.defineCount, 1);
}

// The old password is checked first and with case: "OLD" fails even with matching new values, and
// an empty new pair is Ok.
TEST_F(AdminCheckTest, ValidationChecksOldPasswordFirst)
{
    CAdmin admin;
    admin.m_password = QStringLiteral("old");
    using AdminLock::Validation;
    EXPECT_EQ(AdminLock::ValidatePasswordChange(admin, QStringLiteral("bad"), QStringLiteral("a"), QStringLiteral("b")),
        Validation::WrongOldPassword);
    EXPECT_EQ(AdminLock::ValidatePasswordChange(admin, QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b")),
        Validation::NewConfirmMismatch);
    EXPECT_EQ(AdminLock::ValidatePasswordChange(admin, QStringLiteral("old"), QString(), QString()), Validation::Ok);
    EXPECT_EQ(AdminLock::ValidatePasswordChange(admin, QStringLiteral("OLD"), QStringLiteral("a"), QStringLiteral("a")),
        Validation::WrongOldPassword);
    EXPECT_EQ(
        AdminLock::ValidateProfileDefinition(QStringLiteral("a"), QStringLiteral("A")), Validation::ConfirmMismatch);
    EXPECT_EQ(AdminLock::ValidateProfileDefinition(QString(), QString()), Validation::Ok);
}

// The change prompt gets the stored profile, and the e-mail survives the change; a cancelled
// change keeps "new".
TEST_F(AdminCheckTest, ChangePasswordSavesTheNewOne)
{
    storeProfile(QStringLiteral("old"), QStringLiteral("keep@example.org"));
    m_prompts.answers = { { true, QStringLiteral("new") } };
    EXPECT_TRUE(AdminLock::ChangeAdministratorPassword(m_prompts));
    EXPECT_TRUE(m_prompts.changeSawPassword == QStringLiteral("old"));
    CAdmin admin;
    ASSERT_TRUE(admin.Load());
    EXPECT_TRUE(admin.m_password == QStringLiteral("new"));
    EXPECT_EQ(admin.m_email, QStringLiteral("keep@example.org"));

    m_prompts.answers = { { false, QStringLiteral("other") } };
    EXPECT_FALSE(AdminLock::ChangeAdministratorPassword(m_prompts));
    ASSERT_TRUE(admin.Load());
    EXPECT_TRUE(admin.m_password == QStringLiteral("new"));
}

// No profile is stored in this test, so the change reports it as corrupted and never asks for a
// new password.
TEST_F(AdminCheckTest, ChangePasswordOfAnUnreadableProfileOnlyReportsIt)
{
    EXPECT_FALSE(AdminLock::ChangeAdministratorPassword(m_prompts));
    EXPECT_EQ(m_prompts.corruptedCount, 1);
    EXPECT_EQ(m_prompts.changeCount, 0);
}

// Without a profile nothing is written; once one exists, each text, even an incomplete address, is
// saved and read back, and the password stays unchanged.
TEST_F(AdminCheckTest, EmailSavesOnEveryChangeOnlyWhenTheProfileLoads)
{
    EXPECT_FALSE(AdminLock::SetAdministratorEmail(QStringLiteral("a@b.c")));
    EXPECT_TRUE(storedBytes().isEmpty());

    storeProfile(QStringLiteral("pw"));
    for (const QString& text : { QStringLiteral("a"), QStringLiteral("a@"), QStringLiteral("a@b") }) {
        EXPECT_TRUE(AdminLock::SetAdministratorEmail(text));
        EXPECT_EQ(AdminLock::AdministratorEmail(), text);
    }
    CAdmin admin;
    ASSERT_TRUE(admin.Load());
    EXPECT_TRUE(admin.m_password == QStringLiteral("pw"));
}

} // namespace
