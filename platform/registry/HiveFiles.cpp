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

bool makeFolder(const QString& path, mode_t mode)
{
    if (::mkdir(local(path).constData(), mode) != 0)
        return errno == EEXIST;
    // mkdir's mode is filtered by the umask; the folder's mode is part of its protection.
    return ::chmod(local(path).constData(), mode) == 0;
}

// Creates an empty file with exactly `mode`; true when the file exists afterwards.
bool createEmptyFile(const QString& path, mode_t mode)
{
    const int fd = ::open(local(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return errno == EEXIST;
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

// A hive may be written when its file is writable and SQLite can keep its WAL and index files.
bool hiveWritable(const QString& dbPath)
{
    if (!canAccess(dbPath, W_OK))
        return false;
    const QString wal = dbPath + QStringLiteral("-wal");
    if (QFileInfo::exists(wal))
        return canAccess(wal, W_OK) && canAccess(dbPath + QStringLiteral("-shm"), W_OK);
    return canAccess(parentOf(dbPath), W_OK);
}

LSTATUS prepareMachineHive(const HiveLocation& location, bool* writable)
{
    const QString folder = parentOf(location.dbPath);
    struct stat st { };
    if (::stat(local(location.dbPath).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return ERROR_BADDB;
        if (!canAccess(location.dbPath, R_OK))
            return ERROR_ACCESS_DENIED;
        *writable = hiveWritable(location.dbPath);
        return ERROR_SUCCESS;
    }
    if (errno == EACCES)
        return ERROR_ACCESS_DENIED;
    QDir().mkpath(folder);
    if (!canAccess(folder, W_OK) || !createEmptyFile(location.dbPath, kMachineFileMode))
        return ERROR_FILE_NOT_FOUND;
    *writable = hiveWritable(location.dbPath);
    return ERROR_SUCCESS;
}

LSTATUS prepareUserHive(const HiveLocation& location, bool* writable)
{
    const bool mine = ::geteuid() == location.owner;
    const QString folder = parentOf(location.dbPath);
    const QString users = parentOf(folder);
    struct stat st { };
    if (::lstat(local(folder).constData(), &st) != 0) {
        if (errno == EACCES)
            return ERROR_ACCESS_DENIED;
        if (errno != ENOENT || !mine)
            return ERROR_FILE_NOT_FOUND;
        QDir().mkpath(parentOf(users));
        if (!QFileInfo::exists(users) && !makeFolder(users, kUsersFolderMode))
            return ERROR_ACCESS_DENIED;
        if (!makeFolder(folder, kUserFolderMode) || ::lstat(local(folder).constData(), &st) != 0)
            return ERROR_ACCESS_DENIED;
    }
    // The folder must be a real folder of the hive's own user that nobody else can enter;
    // a folder someone else made under that name is refused rather than used.
    if (!S_ISDIR(st.st_mode) || st.st_uid != location.owner || (st.st_mode & 077) != 0)
        return ERROR_ACCESS_DENIED;
    if (!canAccess(folder, X_OK))
        return ERROR_ACCESS_DENIED;

    if (::lstat(local(location.dbPath).constData(), &st) != 0) {
        if (errno == EACCES)
            return ERROR_ACCESS_DENIED;
        if (errno != ENOENT || !mine)
            return ERROR_FILE_NOT_FOUND;
        if (!createEmptyFile(location.dbPath, kUserFileMode) || ::lstat(local(location.dbPath).constData(), &st) != 0)
            return ERROR_ACCESS_DENIED;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != location.owner)
        return ERROR_ACCESS_DENIED;
    if (!canAccess(location.dbPath, R_OK))
        return ERROR_ACCESS_DENIED;
    *writable = hiveWritable(location.dbPath);
    return ERROR_SUCCESS;
}

QByteArray readKeyFile(const QString& path, uid_t owner, bool checkOwner, LSTATUS* status)
{
    const int fd = ::open(local(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *status = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
        return {};
    }
    struct stat st { };
    char buffer[kKeyBytes * 2 + 2];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!checkOwner || st.st_uid == owner))
        got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    const QByteArray key = got == kKeyBytes * 2 ? QByteArray::fromHex(QByteArray(buffer, kKeyBytes * 2)) : QByteArray();
    if (key.size() != kKeyBytes) {
        *status = ERROR_BADDB;
        return {};
    }
    *status = ERROR_SUCCESS;
    return key;
}

} // namespace

QString ResolveSystemRoot()
{
    const QByteArray configured = qgetenv("LUMIVEIL_SYSTEM_ROOT");
    if (!configured.isEmpty())
        return QDir::cleanPath(QFile::decodeName(configured));
    const QString shared = QStringLiteral("/var/lib/vantorel");
    if (QFileInfo(shared).isDir() && canAccess(shared, W_OK | X_OK))
        return shared;
    QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/vantorel/system"));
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
    const bool checkOwner = !location.machine;
    QByteArray key = readKeyFile(location.keyPath, location.owner, checkOwner, status);
    if (*status != ERROR_FILE_NOT_FOUND)
        return key;

    // A key is only ever made for a database that holds nothing yet: a hive whose key went
    // missing stays unreadable rather than being silently replaced by an empty one.
    if (QFileInfo(location.dbPath).size() > 0) {
        // Keys are published before their database is first written, so a non-empty
        // database whose key we missed a moment ago may simply have been made meanwhile.
        key = readKeyFile(location.keyPath, location.owner, checkOwner, status);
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
    if (written)
        (void)::link(local(temp).constData(), local(location.keyPath).constData());
    ::unlink(local(temp).constData());
    return readKeyFile(location.keyPath, location.owner, checkOwner, status);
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
