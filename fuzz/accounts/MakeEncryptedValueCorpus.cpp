// Writes the seed corpus of fuzz_encrypted_value: values as the product stores them in the
// registry, under the fuzzer's identity. Each value goes through the product's own writers
// (CAdmin, CEncryptedRegKey, CProtectedRegKey) into a scratch registry and its raw bytes are
// read back, so a seed is exactly what a reader finds in a hive.
//
// usage: fuzz_encrypted_value_corpus OUTPUT_FOLDER

#include "fuzz/CorpusWriter.h"
#include "fuzz/accounts/FuzzCryptIdentity.h"

#include "agent/policy/Settings.h"
#include "common/Admin.h"
#include "common/EncryptedRegKey.h"
#include "common/ProfileKeys.h"
#include "common/ProtectedRegKey.h"
#include "common/UserData.h"
#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

using namespace Platform;

// Accounts, policies and protected values go below this key. Only the administrator profile is
// read from the product key itself.
const QString kScratchKey = ProfileKeys::ProductKey() + QStringLiteral("\\FuzzCorpus");

const char kProgram[] = "fuzz_encrypted_value_corpus";

bool fail(const QString& text)
{
    return FuzzCorpus::Fail(kProgram, text);
}

// The raw bytes of a value below the product key.
bool readRaw(const QString& keyPath, const QString& name, QByteArray* bytes)
{
    HKEY key = nullptr;
    // Uses the same view flag as the writers, so it reads the registry view the values were
    // written to.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath, 0, KEY_READ | ProfileKeys::kViewFlag, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query passes no buffer and only learns the size; the second fills the buffer. The
    // type is ignored, so plain text values come back as their raw bytes too.
    bool ok = RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS;
    if (ok) {
        bytes->resize(static_cast<qsizetype>(size));
        ok = RegQueryValueEx(key, name, &type, bytes->data(), &size) == ERROR_SUCCESS;
        // Trims the buffer to the size the second query reports.
        bytes->truncate(static_cast<qsizetype>(size));
    }
    // Reached on both outcomes once the key is open, so the handle is closed either way.
    RegCloseKey(key);
    return ok;
}

// value names the registry value. A missing value is reported by that name and ends the run.
bool writeSeed(const QString& folder, const QString& fileName, const QString& keyPath, const QString& value)
{
    QByteArray bytes;
    if (!readRaw(keyPath, value, &bytes))
        return fail(QStringLiteral("the value %1 was not stored").arg(value));
    return FuzzCorpus::WriteSeed(kProgram, QDir(folder).filePath(fileName), bytes);
}

// An account record as CUser::Save writes it.
bool storeAccount(CEncryptedRegKey& key, const QString& value, const CUserData& user)
{
    // Uses the same Build(…, true) form that the fuzzer parses back with true first.
    return key.SetValue(value, UserRecord::Build(user, true));
}

// Fills only the five fields that the fuzzer's round-trip check compares.
CUserData account(const char16_t* id, const char16_t* name, const char16_t* email, const char16_t* password,
    const char16_t* network)
{
    CUserData user;
    user.m_id = QString::fromUtf16(id);
    user.m_userName = QString::fromUtf16(name);
    user.m_email = QString::fromUtf16(email);
    user.m_password = QString::fromUtf16(password);
    user.m_orgName = QString::fromUtf16(network);
    return user;
}

// The policy document SavePolicy stores for a new account of a network with default values.
QString defaultPolicy(const QString& network)
{
    // A default settings object with only the network name set.
    Settings::CSettings settings;
    settings.m_orgName = network;
    return settings.BuildPolicyDocument();
}

bool run(const QString& folder)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));

    // Saved under the fuzzer's SID-bound key, so its stored bytes decode in the fuzzer.
    CAdmin admin(FuzzSidKey());
    admin.m_userName = QStringLiteral("Office Admin");
    admin.m_email = QStringLiteral("admin@example.org");
    admin.m_password = QStringLiteral("s3cret-Pa55");
    if (!admin.Save())
        return fail(QStringLiteral("the administrator profile was not saved"));

    CEncryptedRegKey encrypted(FuzzSidKey());
    if (!encrypted.Open(HKEY_CURRENT_USER, kScratchKey, true, ProfileKeys::kViewFlag))
        return fail(QStringLiteral("cannot create the scratch key"));
    // The && chain stops at the first failed write. The values include non-ASCII names, ':' and
    // '=' inside a password, two policy documents and an empty string.
    const bool stored
        = storeAccount(encrypted, QStringLiteral("FacebookAccount"),
              account(u"100004211234567", u"Ana Souza", u"ana.souza@example.org", u"correct horse", u"Facebook"))
        && storeAccount(encrypted, QStringLiteral("LinkedInAccount"),
            account(u"ACoAAB1x2y3", u"Zoë Ångström-Łukasz", u"zoe@example.net", u"p:w=d\u00e9", u"LinkedIn"))
        && encrypted.SetValue(QStringLiteral("TwitterPolicy"), defaultPolicy(QStringLiteral("Twitter")))
        && encrypted.SetValue(QStringLiteral("LinkedInPolicy"), defaultPolicy(QStringLiteral("LinkedIn")))
        && encrypted.SetValue(QStringLiteral("Empty"), QString());
    if (!stored)
        return fail(QStringLiteral("an encrypted value was not stored"));

    // Protected values use the user key, the same one the fuzzer passes to DecodeProtectedInPlace.
    CProtectedRegKey protectedKey(FuzzUserKey());
    HKEY handle = nullptr;
    // A raw handle with set-value rights is created here and then attached, because this key type
    // is given a handle instead of opening the key path itself.
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kScratchKey, 0, KEY_READ | KEY_SET_VALUE | ProfileKeys::kViewFlag, &handle)
        != ERROR_SUCCESS)
        return fail(QStringLiteral("cannot open the scratch key"));
    protectedKey.Attach(handle);
    // One field per line in the record format; the fuzzer parses the same text both decrypted and
    // as plain UTF-16.
    const QString checkIn = QStringLiteral("FID:Admin\nUSR:Office Admin\nEML:admin@example.org\n");
    bool written = protectedKey.SetValue(checkIn, QStringLiteral("ProtectedRecord"))
        && protectedKey.SetValue(QStringLiteral("proxy.example.org:3128"), QStringLiteral("ProtectedProxy"));
    // The same key writes plain REG_SZ text when its encryption is off.
    protectedKey.m_encrypt = false;
    // Seeds the fuzzer's raw UTF-16 path with text that parses to a real record.
    written = written && protectedKey.SetValue(checkIn, QStringLiteral("PlainRecord"));
    if (!written)
        return fail(QStringLiteral("a protected value was not stored"));

    // Each seed holds exactly the bytes read back from the registry, and the chain stops at the
    // first failure.
    return writeSeed(folder, QStringLiteral("encrypted-admin-profile"), ProfileKeys::ProductKey(), CAdmin::ValueName())
        && writeSeed(folder, QStringLiteral("encrypted-facebook-account"), kScratchKey, QStringLiteral("FacebookAccount"))
        && writeSeed(folder, QStringLiteral("encrypted-linkedin-account"), kScratchKey, QStringLiteral("LinkedInAccount"))
        && writeSeed(folder, QStringLiteral("encrypted-twitter-policy"), kScratchKey, QStringLiteral("TwitterPolicy"))
        && writeSeed(folder, QStringLiteral("encrypted-linkedin-policy"), kScratchKey, QStringLiteral("LinkedInPolicy"))
        && writeSeed(folder, QStringLiteral("encrypted-empty"), kScratchKey, QStringLiteral("Empty"))
        && writeSeed(folder, QStringLiteral("protected-record"), kScratchKey, QStringLiteral("ProtectedRecord"))
        && writeSeed(folder, QStringLiteral("protected-proxy"), kScratchKey, QStringLiteral("ProtectedProxy"))
        && writeSeed(folder, QStringLiteral("plain-record"), kScratchKey, QStringLiteral("PlainRecord"));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return FuzzCorpus::Usage(kProgram);
    const QString folder = FuzzCorpus::OutputFolder(argv[1]);
    // A registry of its own, so that nothing of the user's profile is touched or read.
    QTemporaryDir root;
    // The variable is set before any registry access so every writer uses the scratch root.
    // QTemporaryDir removes that root when main returns.
    if (!root.isValid() || !qputenv("LUMIVEIL_SYSTEM_ROOT", QFile::encodeName(root.path()))) {
        fail(QStringLiteral("cannot make a scratch registry"));
        return 1;
    }
    return run(folder) ? 0 : 1;
}
