// What lumiveilctl refuses to do: change a policy or a site under the administrator lock (or a
// lock record it cannot read), create account keys while looking up an id, or report a policy
// as saved when the registry refused it.

#include "CtlFixture.h"

#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"

#include "common/Admin.h"
#include "common/CryptKey.h"
#include "common/CryptTestIdentity.h"
#include "common/ProfileKeys.h"

#include "platform/registry/HiveFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using CtlRun::Ctl;
using CtlRun::Result;
using namespace Platform;

// The network name used as the account's key and in expected error texts.
const QString kFacebook = QStringLiteral("Facebook");
// The id of the account SaveAccount stores. Commands naming any other id must find no account.
const QString kStoredId = QStringLiteral("100001");

// Returns "type:data" for the stored record, or an empty array when the key or value is absent.
// Comparing before and after therefore also treats two absent records as equal.
QByteArray StoredAdminRecord()
{
    CRegKey product;
    if (product.Open(HKEY_CURRENT_USER, ProfileKeys::ProductKey(), KEY_READ) != ERROR_SUCCESS)
        return QByteArray();
    DWORD type = REG_NONE;
    QByteArray data;
    if (product.QueryValue(CAdmin::ValueName(), &type, &data) != ERROR_SUCCESS)
        return QByteArray();
    return QByteArray::number(type) + ':' + data;
}

// Saves through CAdmin. With an empty password this yields a record that kLockCases expects to
// mean no lock.
void StoreAdmin(const QString& password)
{
    CAdmin admin;
    admin.m_email = QStringLiteral("admin@example.org");
    admin.m_password = password;
    ASSERT_TRUE(admin.Save());
}

// Writes the bytes exactly as given, bypassing CAdmin, to produce records that CAdmin cannot
// parse.
void StoreRawAdmin(DWORD type, const QByteArray& bytes)
{
    CRegKey product;
    ASSERT_EQ(product.Create(HKEY_CURRENT_USER, ProfileKeys::ProductKey()), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(product, CAdmin::ValueName(), type, bytes.constData(), DWORD(bytes.size())), ERROR_SUCCESS);
}

// A profile with a password, encrypted as another user of this machine would have it: a real
// record that this user cannot read.
void StoreForeignAdmin()
{
    // Only the user name differs from this process's identity; the SID is the current user's own.
    LumiveilTest::FixedCryptIdentity other(QStringLiteral("someone-else"), CurrentUserSid());
    CSidGlobalCryptKey otherKey(&other);
    CAdmin admin(otherKey);
    admin.m_password = QStringLiteral("secret");
    ASSERT_TRUE(admin.Save());
}

// None lets guarded commands run. Set refuses them with the password sentence. Unreadable refuses
// them with the cannot-be-read sentence.
enum class Lock { None, Set, Unreadable };

struct LockCase {
    const char* name;
    std::function<void()> store;
    Lock lock;
};

// Each case's store function runs on a freshly reset registry, before any account is saved.
const LockCase kLockCases[] = {
    { "no record", [] {}, Lock::None },
    { "record without a password", [] { StoreAdmin(QString()); }, Lock::None },
    { "password set", [] { StoreAdmin(QStringLiteral("secret")); }, Lock::Set },
    { "record of random bytes", [] { StoreRawAdmin(REG_BINARY, QByteArray("\x01\x02not a record", 14)); },
        Lock::Unreadable },
    { "record of the wrong type", [] { StoreRawAdmin(REG_SZ, QByteArray("F\0I\0D\0:\0\0\0", 10)); }, Lock::Unreadable },
    { "record of another user", StoreForeignAdmin, Lock::Unreadable },
};

// Exports the named preset through the ctl, e.g. to maximum.fbpolicy in dir. EXPECT rather than
// ASSERT because this helper returns a value.
QString ExportedPreset(const QTemporaryDir& dir, const char* level = "maximum")
{
    const QString file = dir.filePath(QStringLiteral("%1.fbpolicy").arg(QLatin1String(level)));
    EXPECT_EQ(Ctl({ "presets", "Facebook", level, "--export", file }).code, Ctl::kExitOk);
    return file;
}

TEST_F(CtlFixture, AdministratorLockGuardsWhatChangesPoliciesOrSites)
{
    QTemporaryDir files;
    const QString policyFile = ExportedPreset(files);
    struct Command {
        QStringList args;
        bool guarded; // changes a policy or a site
        // Saves the stored account first, so the policy commands reach past the account lookup.
        bool needsAccount;
        int openCode; // the outcome without a lock: the command went past the check
        const char* openText;
    };
    // Each openCode and openText is the outcome these commands give once past the lock check. For
    // example, "add" with no standard input stops at the missing password.
    const Command commands[] = {
        { { "add", "Facebook", "new@example.com" }, true, false, Ctl::kExitError, "no password on standard input" },
        { { "update", "Facebook", "404" }, true, false, Ctl::kExitError, "no account Facebook 404" },
        { { "scan" }, true, false, Ctl::kExitOk, "no accounts to scan" },
        { { "policy", "Facebook", kStoredId, "--preset", "minimal" }, true, true, Ctl::kExitOk, "set to \"minimal\"" },
        { { "policy", "Facebook", kStoredId, "--import", policyFile }, true, true, Ctl::kExitOk, "imported from" },
        { { "review", "Facebook", "404" }, false, false, Ctl::kExitError, "no account Facebook 404" },
        { { "policy", "Facebook", kStoredId, "--show" }, false, true, Ctl::kExitError, "has no stored policy" },
        { { "accounts" }, false, false, Ctl::kExitOk, "no accounts" },
    };
    // Six lock cases times eight commands gives 48 runs, each in its own environment and registry.
    for (const LockCase& lockCase : kLockCases) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(lockCase.name) + ": " + command.args.join(' ').toStdString());
            LumiveilTest::TestEnvironment fresh;
            RegistryResetForTesting();
            lockCase.store();
            if (command.needsAccount)
                SaveAccount(kFacebook, kStoredId);
            // Taken after the account is saved, so the comparison below sees only what the command
            // itself did.
            const QByteArray recordBefore = StoredAdminRecord();

            const Result r = Ctl(command.args);
            if (command.guarded && lockCase.lock != Lock::None) {
                EXPECT_EQ(r.code, Ctl::kExitLocked);
                // A refusal is exactly one line on standard error.
                EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
                if (lockCase.lock == Lock::Set) {
                    EXPECT_TRUE(r.err.contains(QStringLiteral("an administrator password is set")))
                        << r.err.toStdString();
                } else {
                    EXPECT_TRUE(r.err.contains(QStringLiteral("the administrator password record cannot be read")))
                        << r.err.toStdString();
                    EXPECT_TRUE(r.err.contains(QStringLiteral("define it again")));
                }
                // The saved account has no policy, so any policy found here would have come from a
                // refused command.
                EXPECT_TRUE(Settings::CSettings::ReadStoredPolicy(kStoredId, kFacebook).isEmpty());
            } else {
                EXPECT_EQ(r.code, command.openCode) << r.err.toStdString();
                EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(command.openText)))
                    << r.out.toStdString() << r.err.toStdString();
            }
            // Neither a refusal nor a pass ever rewrites or removes the lock.
            EXPECT_EQ(StoredAdminRecord(), recordBefore);
        }
    }
    RegistryResetForTesting();
}

TEST_F(CtlFixture, MistypedIdIsNoAccountAndCreatesNoKey)
{
    // Checks that the constant still equals the number scripts depend on.
    EXPECT_EQ(Ctl::kExitError, 2); // the documented code
    QTemporaryDir files;
    const QString policyFile = ExportedPreset(files);
    SaveAccount(kFacebook, kStoredId);
    QStringList idsBefore;
    EnumAllUserIds(&idsBefore);
    // The baseline is exactly the one saved account.
    ASSERT_EQ(idsBefore, QStringList { kStoredId });
    const QString listingBefore = Ctl({ "accounts" }).out;

    // The expected network in the message is spelled "Facebook" even where the argument is
    // "facebook", so the message shows the network's canonical spelling.
    const struct {
        QStringList args;
        const char* network;
        const char* id;
    } cases[] = {
        { { "review", "Facebook", "12345" }, "Facebook", "12345" },
        { { "update", "facebook", "12345" }, "Facebook", "12345" },
        { { "update", "Facebook", "12345", "--only", "WhoCanFollowMe" }, "Facebook", "12345" },
        { { "policy", "Facebook", "12345" }, "Facebook", "12345" },
        { { "policy", "Facebook", "12345", "--preset", "minimal" }, "Facebook", "12345" },
        { { "policy", "Facebook", "12345", "--import", policyFile }, "Facebook", "12345" },
        { { "policy", "Facebook", "12345", "--export", files.filePath(QStringLiteral("out")) }, "Facebook", "12345" },
        // The id exists, under another network.
        { { "review", "Twitter", "100001" }, "Twitter", "100001" },
        { { "policy", "LinkedIn", "100001", "--preset", "maximum" }, "LinkedIn", "100001" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = Ctl(c.args);
        EXPECT_EQ(r.code, Ctl::kExitError);
        // The whole of standard error must be this one line, with nothing before or after it.
        EXPECT_EQ(r.err,
            QStringLiteral("lumiveilctl: no account %1 %2\n").arg(QLatin1String(c.network), QLatin1String(c.id)));
        QStringList ids;
        EnumAllUserIds(&ids);
        EXPECT_EQ(ids, idsBefore);
        CRegKey key;
        // The lookup must not leave behind a key for the network and id it looked up.
        EXPECT_EQ(
            key.Open(HKEY_CURRENT_USER, UserKeys::UserKey(QLatin1String(c.network), QLatin1String(c.id)), KEY_READ),
            ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(Ctl({ "accounts" }).out, listingBefore);
    // The export for an unknown id must not create the target file.
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("out"))));
}

// Saves a policy on the writable hive, then tries both policy changes on the same hive made
// read-only: each fails with a sentence and the saved policy stays. (The writable run comes
// first: once this process has opened a hive read-only, it does not write that hive again.)
// Returns a mask of what went wrong (0: nothing).
int PolicyChangesOnAReadOnlyHive(const QString& policyFile)
{
    // A bitmask whose bits are listed in the failure message of
    // PolicyTheRegistryRefusesIsAFailure. It also travels back as a child's exit status, so every
    // bit must fit in 8 bits.
    int wrong = 0;
    RegistryResetForTesting();
    // Without an account nothing else can be checked, so the function returns only bit 1.
    if (!CtlFixture::StoreAccount(kFacebook, kStoredId))
        return 1;
    if (Ctl({ "policy", "Facebook", kStoredId, "--preset", "maximum" }).code != Ctl::kExitOk)
        wrong |= 2;
    const QString saved = Settings::CSettings::ReadStoredPolicy(kStoredId, kFacebook);
    // An empty stored policy would make the unchanged-policy check below meaningless, so it counts
    // as a failure of the writable run.
    if (saved.isEmpty())
        wrong |= 2;

    // The file that holds the current user's registry hive, the one being made read-only.
    const QByteArray hive = QFile::encodeName(HiveFilePath(CurrentUserSid()));
    RegistryResetForTesting(); // the next connection opens the hive as it is now
    // Mode 0400 leaves the hive readable by its owner, so the stored policy can still be read, but
    // not writable.
    if (::chmod(hive.constData(), 0400) != 0)
        return wrong | 4;
    // The second reset drops any connection opened between the first reset and the mode change.
    RegistryResetForTesting();
    const QStringList changes[] = { { "policy", "Facebook", kStoredId, "--preset", "minimal" },
        { "policy", "Facebook", kStoredId, "--import", policyFile } };
    for (const QStringList& args : changes) {
        const Result r = Ctl(args);
        if (r.code != Ctl::kExitError)
            wrong |= 8;
        // The sentence must name the network and id.
        if (!r.err.startsWith(QStringLiteral("lumiveilctl: the policy of Facebook 100001 could not be saved")))
            wrong |= 16;
        if (!r.out.isEmpty())
            wrong |= 32;
        // The policy saved on the writable hive must survive both refused changes.
        if (Settings::CSettings::ReadStoredPolicy(kStoredId, kFacebook) != saved)
            wrong |= 64;
    }
    // Restores the hive's writable mode so that the later registry reset and cleanup can write it.
    RegistryResetForTesting();
    ::chmod(hive.constData(), 0600);
    return wrong;
}

TEST_F(CtlFixture, PolicyTheRegistryRefusesIsAFailure)
{
    QTemporaryDir files;
    const QString policyFile = ExportedPreset(files, "minimal");
    int wrong = 0;
    // As root the mode change would not stop writes, so the check runs in a child switched to uid
    // and gid 65534.
    if (::geteuid() != 0) {
        wrong = PolicyChangesOnAReadOnlyHive(policyFile);
    } else {
        // Root writes files whatever their mode, so an unprivileged user tries it, in a child
        // that can reach this test's system root.
        constexpr uid_t kNobody = 65534;
        ::chmod(QFile::encodeName(m_env.root()).constData(), 0755);
        ::chmod(QFile::encodeName(m_env.systemRoot()).constData(), 0755);
        ::chmod(QFile::encodeName(files.path()).constData(), 0755);
        // The users folder is created world-writable with the sticky bit, so the child can create
        // entries there without write access to the parent folders.
        const QString users = Platform::Detail::UsersFolder(m_env.systemRoot());
        ASSERT_TRUE(QDir().mkpath(users));
        ::chmod(QFile::encodeName(users).constData(), 01777);
        RegistryResetForTesting(); // no hive connection may cross the fork
        // The child's registry state starts empty after the reset above.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1);
        // setgid comes before setuid, because after dropping to an unprivileged uid the process
        // can no longer change its gid. A failure on either sets bit 128.
        if (child == 0) {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(128);
            ::_exit(PolicyChangesOnAReadOnlyHive(policyFile));
        }
        // The child's exit status carries the mask, which fits in 0 to 255.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        wrong = WEXITSTATUS(status);
    }
    // The message decodes the mask for whichever path produced it.
    EXPECT_EQ(wrong, 0) << "1: account not saved, 2: the writable hive did not save, 4: hive not made read-only, "
                           "8: wrong exit code, 16: no sentence, 32: success printed, 64: the stored policy changed, "
                           "128: could not switch users";
}

} // namespace
