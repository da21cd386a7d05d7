// lumiveilctl admin and the administrator password asked where a command is guarded: set,
// change and clear the lock and its e-mail with the desktop windows' checks (the current
// password first, then the new one against its confirmation), a record that cannot be read
// defined again, and guarded commands that go on with the right password on standard input.

#include "CtlFixture.h"

#include "agent/accounts/AdminCheck.h"
#include "agent/policy/Settings.h"

#include "common/Admin.h"
#include "common/ProfileKeys.h"

#include "platform/registry/Registry.h"

namespace {

using CtlRun::Ctl;
using CtlRun::Result;
using namespace Platform;

// Writes a readable administrator record through CAdmin::Save; an empty e-mail is the default.
// ASSERT_TRUE in a void helper ends only this helper on failure, so the calling test keeps
// running.
void StoreAdmin(const QString& password, const QString& email = QString())
{
    CAdmin admin;
    admin.m_password = password;
    admin.m_email = email;
    ASSERT_TRUE(admin.Save());
}

// Puts bytes that are no valid record under the administrator value, so the lock reads as present
// but unreadable rather than absent.
void StoreUnreadableAdmin()
{
    CRegKey product;
    ASSERT_EQ(product.Create(HKEY_CURRENT_USER, ProfileKeys::ProductKey()), ERROR_SUCCESS);
    ASSERT_EQ(product.SetBinaryValue(CAdmin::ValueName(), QByteArray("not a record")), ERROR_SUCCESS);
    // Checks the precondition the calling test relies on: the lock state is Unreadable, not none.
    ASSERT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Unreadable);
}

// The stored password; "<unreadable>" when there is no readable profile.
QString StoredPassword()
{
    CAdmin admin;
    return admin.Load() ? admin.m_password : QStringLiteral("<unreadable>");
}

TEST_F(CtlFixture, AdminSetChangeAndClearCheckLikeTheDesktopWindows)
{
    // One lumiveilctl run: its arguments, the lines fed to standard input, the expected exit code,
    // a fragment expected in the output, and the stored password after it.
    struct Step {
        const char* label;
        QStringList args;
        const char* input;
        int code;
        const char* text; // in the output or the error
        const char* storedAfter; // the password stored afterwards
    };
    // The steps share one store and run in order, so each step's storedAfter follows from the ones
    // before. For example, "change" can type pw-1 first only because "define" stored it. Defining
    // reads the new password and its confirmation. Changing reads the current password, then new,
    // then confirm. Clearing and e-mail read the current password only.
    const Step steps[] = {
        { "status without a record", { "admin" }, "", Ctl::kExitOk, "administrator lock: none", "<unreadable>" },
        { "define: mismatch", { "admin", "set" }, "one\ntwo\n", Ctl::kExitError,
            "Password does not match the confirm password!", "<unreadable>" },
        { "define", { "admin", "set" }, "pw-1\npw-1\n", Ctl::kExitOk, "administrator password set", "pw-1" },
        { "status with a lock", { "admin", "status" }, "", Ctl::kExitOk, "administrator lock: set", "pw-1" },
        { "change: wrong old password first", { "admin", "set" }, "PW-1\na\nb\n", Ctl::kExitLocked,
            "Old password is wrong!", "pw-1" },
        { "change: no current password given", { "admin", "set" }, "", Ctl::kExitLocked, "Old password is wrong!",
            "pw-1" },
        { "change: mismatch", { "admin", "set" }, "pw-1\na\nb\n", Ctl::kExitError,
            "New password does not match the confirm password!", "pw-1" },
        { "change", { "admin", "set" }, "pw-1\npw-2\npw-2\n", Ctl::kExitOk, "administrator password set", "pw-2" },
        { "e-mail: wrong password", { "admin", "email", "boss@example.org" }, "pw-1\n", Ctl::kExitLocked,
            "Old password is wrong!", "pw-2" },
        { "e-mail", { "admin", "email", "boss@example.org" }, "pw-2\n", Ctl::kExitOk, "administrator e-mail set",
            "pw-2" },
        { "clear: wrong password", { "admin", "clear" }, "pw-1\n", Ctl::kExitLocked, "Old password is wrong!", "pw-2" },
        { "clear", { "admin", "clear" }, "pw-2\n", Ctl::kExitOk, "administrator lock removed", "" },
        { "status after clear", { "admin" }, "", Ctl::kExitOk, "administrator e-mail: boss@example.org", "" },
        { "bad usage", { "admin", "unlock" }, "", Ctl::kExitError, "usage: lumiveilctl admin", "" },
    };
    // A failed step stops nothing; the next step still runs against whatever the store then holds,
    // which can cascade failures.
    for (const Step& step : steps) {
        // Labels every failure below with the step it came from.
        SCOPED_TRACE(step.label);
        const Result r = Ctl(step.args, QString::fromLatin1(step.input));
        EXPECT_EQ(r.code, step.code) << r.out.toStdString() << r.err.toStdString();
        // Output and error text are joined, since a step's message may be on either stream.
        EXPECT_TRUE((r.out + r.err).contains(QString::fromLatin1(step.text)))
            << r.out.toStdString() << r.err.toStdString();
        // Checking the stored password after every step shows that a refused or mismatched step
        // left the record as it was.
        EXPECT_EQ(StoredPassword(), QString::fromLatin1(step.storedAfter));
        // Every password in the table begins with "pw-", so any echo of one in either stream fails
        // the step.
        EXPECT_FALSE((r.out + r.err).contains(QStringLiteral("pw-"))) << "no password is ever printed";
    }
    // The e-mail set before the clear is still readable after it, as the status step also shows.
    EXPECT_EQ(AdminLock::AdministratorEmail(), QStringLiteral("boss@example.org"));
}

// An unreadable record blocks clear and e-mail, but set replaces it without asking for a current
// password.
TEST_F(CtlFixture, AdminDefinesAnUnreadableRecordAgainOnlyWithSet)
{
    StoreUnreadableAdmin();
    Result r = Ctl({ "admin", "clear" }, QStringLiteral("x\n"));
    EXPECT_EQ(r.code, Ctl::kExitLocked);
    EXPECT_TRUE(r.err.contains(QStringLiteral("cannot be read"))) << r.err.toStdString();
    // With nothing on standard input the e-mail command is refused too, and the record stays
    // unreadable.
    r = Ctl({ "admin", "email", "a@example.org" });
    EXPECT_EQ(r.code, Ctl::kExitLocked);
    EXPECT_EQ(AdminLock::ReadLockState(), AdminLock::LockState::Unreadable);

    // Only the new password and its confirmation are read, because there is no readable current
    // password to check.
    r = Ctl({ "admin", "set" }, QStringLiteral("fresh\nfresh\n"));
    EXPECT_EQ(r.code, Ctl::kExitOk) << r.err.toStdString();
    EXPECT_EQ(StoredPassword(), QStringLiteral("fresh"));
}

TEST_F(CtlFixture, GuardedCommandsTakeTheAdministratorPasswordFromStandardInput)
{
    StoreAdmin(QStringLiteral("secret"));
    SaveAccount(QStringLiteral("Facebook"), QStringLiteral("100001"));
    struct Case {
        const char* label;
        QStringList args;
        const char* input;
        int code;
        const char* text;
    };
    // The first line of standard input is taken as the administrator password. An empty input and
    // a case-changed "Secret" both give kExitLocked.
    const Case cases[] = {
        { "no password", { "scan" }, "", Ctl::kExitLocked, "an administrator password is set" },
        { "wrong password", { "scan" }, "Secret\n", Ctl::kExitLocked, "wrong administrator password" },
        { "right password", { "policy", "Facebook", "100001", "--preset", "minimal" }, "secret\n", Ctl::kExitOk,
            "set to \"minimal\"" },
        // The administrator password comes first; add's account password would be the next line.
        { "add after the right password", { "add", "Facebook", "new@example.com" }, "secret\n", Ctl::kExitError,
            "no password on standard input" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result r = Ctl(c.args, QString::fromLatin1(c.input));
        EXPECT_EQ(r.code, c.code) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromLatin1(c.text)))
            << r.out.toStdString() << r.err.toStdString();
    }
    // After the cases a policy is stored for the account.
    EXPECT_FALSE(Settings::CSettings::ReadStoredPolicy(QStringLiteral("100001"), QStringLiteral("Facebook")).isEmpty());
    // Running guarded commands with the right password leaves the administrator record unchanged.
    EXPECT_EQ(StoredPassword(), QStringLiteral("secret")) << "the lock stays";
}

} // namespace
