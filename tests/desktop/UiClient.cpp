/*
 * Drives the agent's windows over a local socket that speaks one compact JSON object per line.
 * Connect waits for the socket file to appear and stops early if the program ends, then ConnectTo
 * attaches. Ask writes a request and reads back exactly one answer line. m_buffer keeps any bytes
 * after that line for the next Ask. Do adds slack over the request's own time limit and builds a
 * readable failure text from the request and the reply.
 */
#include "UiClient.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

namespace DesktopTest {

bool CUiClient::Connect(const QString& path, const QProcess& program, int timeoutMs, QString* error)
{
    // The socket appears in its folder when the agent has started the driver: the folder's
    // change wakes the wait.
    QFileSystemWatcher watcher({ QFileInfo(path).absolutePath() });
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
    QObject::connect(&program, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // Each wake-up, whether a folder change, the program's end or the timer, checks the path
    // again, so unrelated changes in the folder only cost another pass.
    while (!QFileInfo::exists(path)) {
        if (program.state() == QProcess::NotRunning) {
            *error = QStringLiteral("the program ended before its driver listened");
            return false;
        }
        // The single-shot timer is inactive once it has fired, so this detects the deadline.
        if (!limit.isActive()) {
            *error = QStringLiteral("the program made no driver socket at %1").arg(path);
            return false;
        }
        loop.exec();
    }
    return ConnectTo(path, timeoutMs, error);
}

bool CUiClient::ConnectTo(const QString& path, int timeoutMs, QString* error)
{
    m_socket.connectToServer(path);
    if (!m_socket.waitForConnected(timeoutMs)) {
        *error = QStringLiteral("cannot connect to %1: %2").arg(path, m_socket.errorString());
        return false;
    }
    return true;
}

QJsonObject CUiClient::Ask(const QJsonObject& request, int timeoutMs)
{
    m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
    QDeadlineTimer deadline(timeoutMs);
    // One read may bring more than one line; the bytes after the first newline stay buffered.
    while (!m_buffer.contains('\n')) {
        if (m_socket.bytesAvailable() == 0) {
            if (m_socket.state() != QLocalSocket::ConnectedState)
                return QJsonObject { { "ok", false }, { "error", "the driver's connection is gone" } };
            const qint64 left = deadline.remainingTime();
            if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
                return QJsonObject { { "ok", false }, { "error", "no answer in time" } };
        }
        m_buffer += m_socket.readAll();
    }
    const int end = int(m_buffer.indexOf('\n'));
    const QByteArray line = m_buffer.left(end);
    // Drops the answer and its newline, keeping the next line's bytes.
    m_buffer.remove(0, end + 1);
    // A line that is not a JSON object gives an empty object, and Do then reports a failure
    // because "ok" is missing.
    return QJsonDocument::fromJson(line).object();
}

bool CUiClient::Do(const QJsonObject& request, QString* failure, QJsonObject* answer, int timeoutMs)
{
    // The driver's own time limit comes first; the read waits a little longer.
    const int requestLimit = request.value(QStringLiteral("timeoutMs")).toInt(0);
    // For example, a request with timeoutMs 3000 and an argument of 1000 is read for max(1000,
    // 8000) = 8000 ms.
    const QJsonObject reply = Ask(request, std::max(timeoutMs, requestLimit + 5000));
    if (answer)
        *answer = reply;
    if (reply.value(QStringLiteral("ok")).toBool())
        return true;
    if (failure)
        *failure = Text(request) + QStringLiteral(" -> ") + Text(reply);
    return false;
}

QString Text(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace DesktopTest
