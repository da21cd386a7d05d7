/*
 * Recognises the host program by the internal name in a file's version note, compared without
 * regard to case, and finds its running processes by walking /proc. Each numeric entry's exe link
 * is resolved and checked through a cache keyed by path, which rereads the note only when the size
 * or modification time changes. Each match is reported with its owner's uid and its
 * XDG_SESSION_ID. RunsIn then matches those processes to a session.
 */
#include "service/HostProgram.h"

#include "service/ProcessEnvironment.h"

#include "common/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Service {

namespace {

bool NamesHostProgram(const QString& path)
{
    CVersionInfoEx info;
    return info.Load(path)
        && info.GetString(QStringLiteral("InternalName")).compare(QLatin1String(kHostInternalName), Qt::CaseInsensitive)
        == 0;
}

} // namespace

QString FindHostProgram(const QString& folder)
{
    // Only regular executable files are considered, in name order, so the first match by name is
    // returned.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Executable, QDir::Name);
    for (const QFileInfo& file : files) {
        if (NamesHostProgram(file.absoluteFilePath()))
            return file.absoluteFilePath();
    }
    return {};
}

bool CHostProcessScan::IsHostProgramFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // host starts false and is set below only when the cache misses.
    const Known now { info.size(), info.lastModified().toMSecsSinceEpoch(), false };
    const auto it = m_known.constFind(path);
    // A cached answer holds only while both size and modification time still match.
    if (it != m_known.constEnd() && it->size == now.size && it->modified == now.modified)
        return it->host;
    Known known = now;
    known.host = NamesHostProgram(path);
    m_known.insert(path, known);
    return known.host;
}

QList<HostProcess> CHostProcessScan::Running()
{
    QList<HostProcess> running;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString procDir = QStringLiteral("/proc/") + entry;
        QString program = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
        // A program replaced by an update still runs from its old, deleted file.
        if (program.endsWith(QLatin1String(" (deleted)")))
            program.chop(10);
        // Chopping 10 characters removes exactly " (deleted)". An exe link that cannot be read
        // gives an empty path and is skipped.
        if (program.isEmpty() || !IsHostProgramFile(program))
            continue;
        struct stat info { };
        // The owner uid is taken from the /proc/<pid> directory; a process that exits between the
        // steps fails stat and is skipped.
        if (::stat(QFile::encodeName(procDir).constData(), &info) != 0)
            continue;
        running.append({ pid, info.st_uid, ProcessEnvironment(procDir).value(QStringLiteral("XDG_SESSION_ID")) });
    }
    return running;
}

bool CHostProcessScan::RunsIn(const QList<HostProcess>& running, const GraphicalSession& session)
{
    for (const HostProcess& process : running) {
        if (process.uid == session.uid && (process.sessionId.isEmpty() || process.sessionId == session.id))
            return true;
    }
    return false;
}

} // namespace Service
