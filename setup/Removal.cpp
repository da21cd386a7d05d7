/*
 * Carries out the product's removal as a fixed sequence of best-effort steps over the registry,
 * processes and file system. RemovalEnvironment gathers every outside input once, and RunRemoval
 * reads only from it and the machine hive, so the same sequence can run against a made-up tree.
 * Trees are deleted through RemoveTreeBeneath with a parent and a name. Emptied maker folders go
 * through RemoveEmptyFolderBeneath. Apart from the product key, each helper returns quietly when
 * its key or folder cannot be opened, and no failure reaches the result code.
 */
#include "setup/Removal.h"

#include "setup/ComponentUnregistration.h"
#include "setup/ProductLayout.h"
#include "setup/TreeRemoval.h"

#include "platform/messages/CrossProcess.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QThread>

namespace Setup {

using namespace Platform;

namespace {

const QString kRemoveTrayIconMessage = QStringLiteral("F757128AF4318B487EAEA09920393A6B");
constexpr DWORD kTrayIconTimeoutMs = 5000;
// At most five attempts, each preceded by 100 ms and followed after a failure by 500 ms, so a
// folder that never goes costs about 3 s.
constexpr int kFolderAttempts = 5;
constexpr int kBeforeAttemptMs = 100;
constexpr int kAfterFailedAttemptMs = 500;
// Used both to create the product key in step 2 and to open the maker key in step 8.
constexpr REGSAM kReadCreateSet
    = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_CREATE_SUB_KEY | KEY_SET_VALUE | KEY_WOW64_64KEY;

// True only when the key opens and the value can be read. A value that exists but is empty still
// counts, so GetInstallFolder then returns an empty folder and step 3 is skipped.
bool ReadString(const QString& keyPath, const QString& name, QString* value)
{
    CRegKey key;
    return key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ | KEY_WOW64_64KEY) == ERROR_SUCCESS
        && key.QueryStringValue(name, value) == ERROR_SUCCESS;
}

void DeleteInstallFolder(const QString& installFolder)
{
    // Any folder whose last component is not the product's name is left alone, so a registry value
    // naming a folder such as /opt never leads to its deletion.
    if (!IsProductFolder(installFolder))
        return;
    // RemoveTreeBeneath needs a parent and a name: "/opt/Lumiveil" gives "/opt" and "Lumiveil". A
    // slash at index 0, or none at all, gives the parent "/".
    const QString clean = QDir::cleanPath(installFolder);
    const qsizetype slash = clean.lastIndexOf(u'/');
    const QString parent = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    const QString name = clean.mid(slash + 1);
    // Stops at the first attempt whose removal is complete; after five failures the folder stays
    // as it is.
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        QThread::msleep(kBeforeAttemptMs);
        if (RemoveTreeBeneath(parent, name).complete)
            return;
        QThread::msleep(kAfterFailedAttemptMs);
    }
}

void DeleteUninstallEntry()
{
    // When the uninstall root cannot be opened, step 4 does nothing.
    CRegKey uninstall;
    if (uninstall.Open(HKEY_LOCAL_MACHINE, UninstallRootPath(), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return;
    uninstall.RecurseDeleteKey(UninstallEntryName());
}

void DeletePaths(const QList<ProductPath>& paths)
{
    // Entries without a root are skipped, and each path is deleted once, in first-seen order.
    QList<ProductPath> done;
    for (const ProductPath& path : paths) {
        if (path.root.isEmpty() || done.contains(path))
            continue;
        done.append(path);
        RemoveTreeBeneath(path.root, path.relative);
    }
}

// Step 7: the product's keys in every user's hive. This registry has one view, so a second pass
// through a 32-bit view, as Windows needs, would find nothing more.
void DeleteUserKeys()
{
    // Walks HKEY_USERS by index until ERROR_NO_MORE_ITEMS; an index whose name cannot be read is
    // skipped rather than ending the walk.
    for (DWORD index = 0;; ++index) {
        CRegKey users(HKEY_USERS);
        QString sid;
        const LSTATUS status = users.EnumKey(index, &sid);
        // Detach hands the predefined root back, so the temporary key object does not close
        // HKEY_USERS when destroyed.
        users.Detach();
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS)
            continue;
        // Only the product's sub-tree under each maker key goes; a user lacking the key is passed
        // over.
        for (const QString& makerKey : UserMakerKeyPaths()) {
            CRegKey maker;
            if (maker.Open(HKEY_USERS, sid + QLatin1Char('\\') + makerKey, KEY_ALL_ACCESS | KEY_WOW64_64KEY)
                == ERROR_SUCCESS)
                maker.RecurseDeleteKey(ProductName());
        }
    }
}

// The users' hive files ("users/S-1-22-1-<uid>"), which hold nothing but the product's keys.
void DeleteUserHives(const QString& registryRoot)
{
    if (registryRoot.isEmpty())
        return;
    const QString users = registryRoot + QStringLiteral("/users");
    const QStringList entries = QDir(users).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& sid : entries) {
        // Entries in users/ of any other form stay.
        if (sid.startsWith(QStringLiteral("S-1-22-1-")))
            RemoveTreeBeneath(users, sid);
    }
}

void DeleteFacebookKey()
{
    CRegKey maker;
    // Only the Facebook sub-tree goes; the maker key's other sub-keys stay.
    if (maker.Open(HKEY_LOCAL_MACHINE, MakerKeyPath(), kReadCreateSet) == ERROR_SUCCESS)
        maker.RecurseDeleteKey(QStringLiteral("Facebook"));
}

} // namespace

RemovalEnvironment RemovalEnvironment::FromSystem()
{
    RemovalEnvironment environment;
    environment.fallbackInstallFolder = Platform::InstallFolder();
    for (const QString& home : SystemHomes())
        environment.users.append(UserFolders::BelowHome(home));
    // The running user comes after every home, so the same folders can be listed twice;
    // DeletePaths drops the repeats.
    environment.users.append(UserFolders::FromEnvironment());
    environment.systemDesktopEntries = SystemDesktopEntries();
    environment.registryRoot = Platform::SystemRoot();
    bool ok = false;
    // Taken only when the variable parses as a whole number above zero; otherwise processScope
    // stays default-constructed.
    const int ancestor = qEnvironmentVariableIntValue("LUMIVEIL_SETUP_PROCESS_ANCESTOR", &ok);
    if (ok && ancestor > 0)
        environment.processScope.ancestor = pid_t(ancestor);
    return environment;
}

QString GetInstallFolder(const QString& fallback)
{
    QString folder;
    // InstallPath wins. The uninstall entry is read only when InstallPath cannot be read, and
    // fallback only when both fail.
    if (ReadString(ProductKeyPath(), QStringLiteral("InstallPath"), &folder))
        return folder;
    if (ReadString(
            UninstallRootPath() + QLatin1Char('\\') + UninstallEntryName(), QStringLiteral("InstallLocation"), &folder))
        return folder;
    return fallback;
}

bool IsProductFolder(const QString& installFolder)
{
    // "/opt/lumiveil" gives "lumiveil", which matches in any case. "/opt/Lumiveil/" skips to the
    // earlier slash and gives "Lumiveil/", which does not match. A path without a slash is
    // compared whole.
    qsizetype slash = installFolder.lastIndexOf(u'/');
    if (slash >= 0 && slash == installFolder.size() - 1)
        slash = installFolder.lastIndexOf(u'/', slash - 1);
    const QString last = installFolder.mid(slash + 1);
    QString product = ProductName();
    product.remove(u' ');
    return !last.isEmpty() && last.compare(product, Qt::CaseInsensitive) == 0;
}

int RunRemoval(const RemovalEnvironment& environment)
{
    // Read first: step 3 needs it, and step 4 deletes the uninstall entry that is one of its
    // sources.
    const QString installFolder = GetInstallFolder(environment.fallbackInstallFolder);
    {
        // Step 2. The own scope closes the key before the later steps, and a failure here is the
        // only early return.
        CRegKey product;
        if (product.Create(HKEY_LOCAL_MACHINE, ProductKeyPath(), kReadCreateSet) != ERROR_SUCCESS)
            return kProductKeyFailed;
    }

    // An empty folder skips the whole of step 3: nothing is unregistered, and no tray icon or
    // process is touched.
    if (!installFolder.isEmpty()) {
        UnregisterComponents(installFolder);
        BroadcastToClass(ProductName() + QStringLiteral("Tray"), kRemoveTrayIconMessage, 0, 0, kTrayIconTimeoutMs);
        // Processes end in ProgramsToEnd's order and within processScope, before their folder is
        // deleted.
        EndProcesses(ProgramsToEnd(), environment.processScope);
        DeleteInstallFolder(installFolder);
    }

    DeleteUninstallEntry();

    // Every ".desktop" path joins the system's entries and is deleted before any user data.
    QList<ProductPath> shortcuts = environment.systemDesktopEntries;
    QList<ProductPath> data;
    for (const UserFolders& user : environment.users) {
        for (const ProductPath& path : UserProductPaths(user))
            (path.relative.endsWith(QStringLiteral(".desktop")) ? shortcuts : data).append(path);
    }
    DeletePaths(shortcuts);
    DeletePaths(data);
    // Tried only after the product data beneath the maker folders has been deleted.
    for (const UserFolders& user : environment.users) {
        for (const ProductPath& maker : UserMakerFolders(user))
            RemoveEmptyFolderBeneath(maker.root, maker.relative);
    }

    DeleteUserKeys();
    DeleteUserHives(environment.registryRoot);
    DeleteFacebookKey();
    return kRemovalSucceeded;
}

int RunRemoval()
{
    return RunRemoval(RemovalEnvironment::FromSystem());
}

} // namespace Setup
