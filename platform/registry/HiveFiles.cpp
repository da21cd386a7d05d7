#include "platform/registry/HiveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform::Detail {

namespace {

constexpr mode_t kMachineFileMode = 0644;
constexpr mode_t kUserFileMode = 0600;
constexpr mode_t kUserFolderMode = 0700;
// Every user makes their own folder in here; the sticky bit stops them removing each other's.
constexpr mode_t kUsersFolderMode = 01777;
// 32 bytes of database key and the 16-byte salt SQLCipher would otherwise pick at random for
// a new file. Giving the salt explicitly matters: a process that opens a still-empty database
// picks its own salt, and would then fail to read what another process wrote meanwhile.
constexpr int kKeyBytes = 48;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool canAccess(const QString& path, int mode)
{
    return ::access(local(path).constData(), mode) == 0;
}

// True when something (a link included) is at path.
bool present(const QString& path)
{
    struct stat st { };
    return ::lstat(local(path).constData(), &st) == 0;
}

bool makeFolder(const QString& path, mode_t mode)
{
    if (::mkdir(local(path).constData(), mode) != 0)
        return errno == EEXIST;
    // mkdir's mode is filtered by the umask; the folder's mode is part of its protection.
    return ::chmod(local(path).constData(), mode) == 0;
}

// Creates an empty file with exactly `mode`; true when the file exists afterwards (its owner
// and mode are checked by the caller either way).
bool createEmptyFile(const QString& path, mode_t mode)
{
    const int fd = ::open(local(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST;
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

// Makes the folder's entries (a file just linked in) survive a crash.
bool syncFolder(const QString& path)
{
    const int fd = ::open(local(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A hive may be written when its file is writable and SQLite can keep its WAL and index files.
bool hiveWritable(const QString& dbPath)
{
    if (!canAccess(dbPath, W_OK))
        return false;
    const QString wal = dbPath + QStringLiteral("-wal");
    if (present(wal))
        return canAccess(wal, W_OK) && canAccess(dbPath + QStringLiteral("-shm"), W_OK);
    return canAccess(parentOf(dbPath), W_OK);
}

// The database file, made empty (with `mode`) when it is missing and mayCreate, and the WAL
// and index files SQLite keeps beside it: each, where it exists, must belong to the hive's
// owner. Nobody else can add them later, as the folder is writable only by that owner (or
// root).
LSTATUS checkDatabaseFiles(const HiveLocation& location, bool mayCreate, mode_t mode)
{
    LSTATUS status = CheckStoreFile(location.dbPath, location.owner);
    if (status == ERROR_FILE_NOT_FOUND && mayCreate) {
        if (!createEmptyFile(location.dbPath, mode))
            return ERROR_ACCESS_DENIED;
        status = CheckStoreFile(location.dbPath, location.owner);
    }
    if (status != ERROR_SUCCESS)
        return status;
    for (const char* suffix : { "-wal", "-shm" }) {
        status = CheckStoreFile(location.dbPath + QLatin1String(suffix), location.owner);
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return status;
    }
    return canAccess(location.dbPath, R_OK) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS prepareMachineHive(const HiveLocation& location, bool* writable)
{
    // Only the root's administrator makes machine hives; to anyone else a missing one is
    // simply not there yet.
    const LSTATUS status = checkDatabaseFiles(location, location.root.callerAdministers, kMachineFileMode);
    if (status != ERROR_SUCCESS)
        return status;
    *writable = location.root.callerAdministers && hiveWritable(location.dbPath);
    return ERROR_SUCCESS;
}

LSTATUS prepareUserHive(const HiveLocation& location, bool* writable)
{
    const bool mine = ::geteuid() == location.owner;
    const QString folder = parentOf(location.dbPath);
    const QString users = parentOf(folder);
    LSTATUS status = CheckUsersFolder(users, location.root);
    if (status == ERROR_FILE_NOT_FOUND) {
        if (!mine)
            return ERROR_FILE_NOT_FOUND;
        // Every user makes their own folder in a shared root's users folder; in a per-user
        // root it is the owner's alone.
        if (!makeFolder(users, location.root.shared() ? kUsersFolderMode : kUserFolderMode))
            return ERROR_ACCESS_DENIED;
        status = CheckUsersFolder(users, location.root);
    }
    if (status != ERROR_SUCCESS)
        return status;

    struct stat st { };
    if (::lstat(local(folder).constData(), &st) != 0) {
        if (errno == EACCES)
            return ERROR_ACCESS_DENIED;
        if (errno != ENOENT || !mine)
            return ERROR_FILE_NOT_FOUND;
        if (!makeFolder(folder, kUserFolderMode) || ::lstat(local(folder).constData(), &st) != 0)
            return ERROR_ACCESS_DENIED;
    }
    // The folder must be a real folder of the hive's own user that nobody else can enter;
    // a folder someone else made under that name is refused rather than used.
    if (!S_ISDIR(st.st_mode) || st.st_uid != location.owner || (st.st_mode & 077) != 0) {
        ReportRefusedStorePath(folder, QStringLiteral("a user's hive folder must be a private folder of that user"));
        return ERROR_ACCESS_DENIED;
    }
    if (!canAccess(folder, X_OK))
        return ERROR_ACCESS_DENIED;

    if ((status = checkDatabaseFiles(location, mine, kUserFileMode)) != ERROR_SUCCESS)
        return status;
    *writable = hiveWritable(location.dbPath);
    return ERROR_SUCCESS;
}

QByteArray readKeyFile(const QString& path, uid_t owner, LSTATUS* status)
{
    // O_NONBLOCK: a pipe planted under the key's name must not stall the open.
    const int fd = ::open(local(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            ReportRefusedStorePath(path, QStringLiteral("it is a symbolic link"));
        *status = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return {};
    }
    char buffer[kKeyBytes * 2 + 2];
    ssize_t got = -1;
    *status = CheckOpenedStoreFile(fd, path, owner);
    if (*status == ERROR_SUCCESS)
        got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (*status != ERROR_SUCCESS)
        return {};
    const QByteArray key = got == kKeyBytes * 2 ? QByteArray::fromHex(QByteArray(buffer, kKeyBytes * 2)) : QByteArray();
    if (key.size() != kKeyBytes) {
        *status = ERROR_BADDB;
        return {};
    }
    return key;
}

bool databaseHasContent(const QString& dbPath)
{
    struct stat st { };
    return ::lstat(local(dbPath).constData(), &st) == 0 && st.st_size > 0;
}

} // namespace

QString ChooseSystemRoot(const QString& configured, const QString& installed, const QString& dataHome)
{
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    // Anything at the installed root's name, a link or a folder we cannot reach included,
    // makes it the root: it is then accepted or refused, and never silently passed over for
    // a root the caller could fill in themselves.
    struct stat st { };
    if (::lstat(local(installed).constData(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR))
        return installed;
    QString data = dataHome;
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/vantorel/system"));
}

QString ResolveSystemRoot()
{
    return ChooseSystemRoot(QFile::decodeName(qgetenv("LUMIVEIL_SYSTEM_ROOT")), QStringLiteral("/var/lib/vantorel"),
        QFile::decodeName(qgetenv("XDG_DATA_HOME")));
}

std::optional<uid_t> UidFromSid(const QString& sid)
{
    static const QString prefix = QStringLiteral("S-1-22-1-");
    if (!sid.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = QStringView(sid).mid(prefix.size());
    if (digits.isEmpty() || digits.size() > 10 || (digits.size() > 1 && digits.front() == u'0'))
        return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const qulonglong uid = digits.toULongLong(&ok);
    if (!ok || uid > 0xFFFFFFFEull)
        return std::nullopt;
    return static_cast<uid_t>(uid);
}

QString UsersFolder(const QString& root)
{
    return root + QStringLiteral("/users");
}

HiveLocation MachineHiveLocation(const QString& root, const QString& name)
{
    HiveLocation location;
    location.dbPath = root + QLatin1Char('/') + name + QStringLiteral(".db");
    location.keyPath = root + QLatin1Char('/') + name + QStringLiteral(".key");
    location.machine = true;
    return location;
}

HiveLocation UserHiveLocation(const QString& root, uid_t uid)
{
    const QString folder = UsersFolder(root) + QLatin1Char('/') + UserSid(uid);
    HiveLocation location;
    location.dbPath = folder + QStringLiteral("/NTUSER.db");
    location.keyPath = folder + QStringLiteral("/NTUSER.key");
    location.owner = uid;
    return location;
}

LSTATUS PrepareHiveFiles(const HiveLocation& location, bool* writable)
{
    *writable = false;
    return location.machine ? prepareMachineHive(location, writable) : prepareUserHive(location, writable);
}

QByteArray LoadOrCreateHiveKey(const HiveLocation& location, bool writable, LSTATUS* status)
{
    QByteArray key = readKeyFile(location.keyPath, location.owner, status);
    if (*status != ERROR_FILE_NOT_FOUND)
        return key;

    // A key is only ever made for a database that holds nothing yet: a hive whose key went
    // missing stays unreadable rather than being silently replaced by an empty one.
    if (databaseHasContent(location.dbPath)) {
        // Keys are published before their database is first written, so a non-empty
        // database whose key we missed a moment ago may simply have been made meanwhile.
        key = readKeyFile(location.keyPath, location.owner, status);
        if (*status == ERROR_FILE_NOT_FOUND)
            *status = ERROR_BADDB;
        return key;
    }
    if (!writable) {
        *status = ERROR_FILE_NOT_FOUND;
        return {};
    }
    const mode_t mode = location.machine ? kMachineFileMode : kUserFileMode;
    QByteArray fresh(kKeyBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(
        reinterpret_cast<quint32*>(fresh.data()), reinterpret_cast<quint32*>(fresh.data() + fresh.size()));
    const QByteArray hex = fresh.toHex();
    const QString temp = location.keyPath
        + QStringLiteral(".tmp-%1-%2")
              .arg(::getpid())
              .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const int fd = ::open(local(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        *status = ERROR_ACCESS_DENIED;
        return {};
    }
    const bool written
        = ::fchmod(fd, mode) == 0 && ::write(fd, hex.constData(), hex.size()) == hex.size() && ::fsync(fd) == 0;
    ::close(fd);
    // link() publishes the complete file under its final name, or fails when another process
    // got there first; either way every process ends up using the same key.
    const bool linked
        = written && (::link(local(temp).constData(), local(location.keyPath).constData()) == 0 || errno == EEXIST);
    ::unlink(local(temp).constData());
    // The database is written as soon as this returns, so its key's name must be on disk
    // first: a crash must never leave a database without the key that reads it. This holds
    // for a key another process linked a moment ago too, which may not have synced yet.
    if (!linked || !syncFolder(parentOf(location.keyPath))) {
        ReportRefusedStorePath(location.keyPath, QStringLiteral("the new key could not be stored durably"));
        *status = ERROR_ACCESS_DENIED;
        return {};
    }
    return readKeyFile(location.keyPath, location.owner, status);
}

QStringList ExistingUserSids(const QString& root)
{
    std::vector<std::pair<uid_t, QString>> found;
    const QStringList entries = QDir(UsersFolder(root)).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        const auto uid = UidFromSid(entry);
        if (uid && entry == UserSid(*uid))
            found.emplace_back(*uid, entry);
    }
    std::sort(found.begin(), found.end());
    QStringList sids;
    for (const auto& item : found)
        sids << item.second;
    return sids;
}

} // namespace Platform::Detail
