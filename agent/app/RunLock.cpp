/*
 * Keeps the single-run lock as an exclusive, non-blocking flock on a file in the runtime folder.
 * TryAcquire creates the file if needed, takes the lock and writes a process-id and program-name
 * record. Release empties that record before unlocking. When the lock is taken, ReadHolder turns
 * the holder's record into text for the caller.
 */
#include "agent/app/RunLock.h"

#include "platform/paths/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace App {

namespace {

QString ReadHolder(int fd)
{
    char buffer[256] = {};
    // Reads at most 255 bytes from offset 0, so the zeroed last byte stays. A result below 1 gives
    // an empty text.
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    const QStringList fields = QString::fromLocal8Bit(buffer, n > 0 ? int(n) : 0).split(QLatin1Char('\n'));
    bool numeric = false;
    const qint64 pid = fields.value(0).toLongLong(&numeric);
    if (!numeric)
        return QStringLiteral("another process");
    const QString name = fields.value(1).trimmed();
    // "4321\nlumiveilctl\n" gives "process 4321 (lumiveilctl)". Without a name line it gives
    // "process 4321".
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid) : QStringLiteral("process %1 (%2)").arg(pid).arg(name);
}

QString OwnProgramName()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
}

} // namespace

CRunLock::~CRunLock()
{
    Release();
}

QString CRunLock::LockPath()
{
    return Platform::RuntimeFolder() + QStringLiteral("/vantorel-run.lock");
}

bool CRunLock::TryAcquire(QString* holder)
{
    if (m_fd >= 0)
        return true;
    const QString path = LockPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_NOFOLLOW makes the open fail when the lock path is a symbolic link. O_CLOEXEC keeps the
    // descriptor out of programs this process starts.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (holder)
            *holder = QStringLiteral("the run lock %1 cannot be opened: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // LOCK_NB makes a taken lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (holder)
            *holder = ReadHolder(fd);
        ::close(fd);
        return false;
    }
    const QByteArray record = QByteArray::number(qint64(::getpid())) + '\n' + OwnProgramName().toLocal8Bit() + '\n';
    // Truncating first keeps a shorter record from leaving old bytes behind. A failed write still
    // keeps the lock.
    if (::ftruncate(fd, 0) == 0)
        (void)::pwrite(fd, record.constData(), size_t(record.size()), 0);
    m_fd = fd;
    return true;
}

void CRunLock::Release()
{
    if (m_fd < 0)
        return;
    // The record goes first: a reader that finds the lock free must not name a stale holder.
    (void)::ftruncate(m_fd, 0);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace App
