#include "agent/server/NamedMutex.h"

#include "platform/paths/Paths.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Names may carry characters a file name may not; those become '_'.
QString FileNameOf(const QString& name)
{
    QString fileName = name;
    for (QChar& c : fileName) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    return fileName;
}

} // namespace

QString NamedMutexPath(const QString& name)
{
    const QString folder = Platform::RuntimeFolder();
    if (folder.isEmpty())
        return {};
    return folder + u'/' + FileNameOf(name) + QStringLiteral(".lock");
}

CNamedMutexLock::CNamedMutexLock(const QString& name)
    : CNamedMutexLock(name, true)
{
}

CNamedMutexLock::CNamedMutexLock(const QString& name, bool wait)
{
    const QString path = NamedMutexPath(name);
    if (path.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CNamedMutexLock::~CNamedMutexLock()
{
    Release();
}

bool CNamedMutexLock::IsLocked() const
{
    return m_fd >= 0;
}

void CNamedMutexLock::Release()
{
    if (m_fd < 0)
        return;
    // The file stays: removing it would let a waiter lock an unlinked file while a newcomer
    // locks a fresh one under the same name.
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

CNoWaitNamedMutexLock::CNoWaitNamedMutexLock(const QString& name)
    : CNamedMutexLock(name, false)
{
}
