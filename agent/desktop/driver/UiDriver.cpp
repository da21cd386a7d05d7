#include "agent/desktop/driver/UiDriver.h"

#include "agent/desktop/driver/DriverCommands.h"
#include "agent/desktop/driver/SocketFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QQueue>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace Driver {

namespace {

// A request longer than this is not a driver's: the peer is dropped.
constexpr qint64 kLongestRequest = 1 << 20;

// One client: its requests run one after the other, in the order they came, each after the
// previous one has answered (a "wait" holds the ones behind it).
class CConnection : public QObject {
public:
    CConnection(QLocalSocket* socket, std::function<QSystemTrayIcon*()> trayIcon, QObject* parent)
        : QObject(parent)
        , m_socket(socket)
        , m_trayIcon(std::move(trayIcon))
    {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, &CConnection::Read);
        connect(socket, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    }

private:
    void Read()
    {
        while (m_socket && m_socket->canReadLine()) {
            const QByteArray line = m_socket->readLine(kLongestRequest + 1).trimmed();
            if (!line.isEmpty())
                m_pending.enqueue(line);
        }
        if (m_socket && m_socket->bytesAvailable() > kLongestRequest) {
            Drop("a request longer than the driver takes");
            return;
        }
        ScheduleNext();
    }

    // The next request runs from the event loop, behind what the previous one queued (the
    // click a person's action does), never inside the handler of the previous one.
    void ScheduleNext()
    {
        QPointer<CConnection> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->RunNext();
            },
            Qt::QueuedConnection);
    }

    void RunNext()
    {
        if (m_busy || m_pending.isEmpty() || !m_socket)
            return;
        const QByteArray line = m_pending.dequeue();
        QJsonParseError parseError {};
        const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
        if (!document.isObject()) {
            // Nonsense on the line: the answer says so and the peer goes.
            Drop(parseError.error != QJsonParseError::NoError ? parseError.errorString().toUtf8().constData()
                                                              : "a request that is not a JSON object");
            return;
        }
        m_busy = true;
        QPointer<CConnection> self(this);
        auto context = std::make_shared<CCommandContext>(
            document.object(),
            [self](const QJsonObject& answer) {
                if (!self)
                    return;
                self->Send(answer);
                self->m_busy = false;
                self->ScheduleNext();
            },
            m_trayIcon);
        RunCommand(context);
    }

    void Send(const QJsonObject& answer)
    {
        if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
            return;
        m_socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
        m_socket->flush();
    }

    void Drop(const char* reason)
    {
        Send(QJsonObject { { "ok", false }, { "error", QString::fromUtf8(reason) } });
        m_pending.clear();
        if (m_socket)
            m_socket->disconnectFromServer();
    }

    QPointer<QLocalSocket> m_socket;
    std::function<QSystemTrayIcon*()> m_trayIcon;
    QQueue<QByteArray> m_pending;
    bool m_busy = false;
};

} // namespace

CUiDriver::CUiDriver(std::function<QSystemTrayIcon*()> trayIcon, QObject* parent)
    : QObject(parent)
    , m_trayIcon(std::move(trayIcon))
{
}

CUiDriver::~CUiDriver()
{
    if (m_server) {
        m_server->close();
        // Only the socket this driver made; QLocalServer removes it on close as well.
        QFile::remove(m_path);
    }
}

bool CUiDriver::Listen(const QString& socketPath, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_server)
        return fail(QStringLiteral("the driver listens already"));
    const QString path = QFileInfo(socketPath).absoluteFilePath();
    if (!IsSafeSocketFolder(path, error))
        return false;
    // A socket left by an earlier run of the same user may go; any other file stays.
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
            return fail(QStringLiteral("%1 exists and is not a socket of this user").arg(path));
        QLocalServer::removeServer(path);
    }
    auto* server = new QLocalServer(this);
    // Made with the user's access only, then narrowed to read and write for the user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        const QString reason = server->errorString();
        delete server;
        return fail(QStringLiteral("cannot listen on %1: %2").arg(path, reason));
    }
    if (::chmod(QFile::encodeName(path).constData(), 0600) != 0) {
        server->close();
        delete server;
        return fail(QStringLiteral("cannot restrict %1 to its user").arg(path));
    }
    m_server = server;
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &CUiDriver::Accept);
    return true;
}

void CUiDriver::Accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
        new CConnection(socket, m_trayIcon, this);
}

CUiDriver* StartDriverFromEnvironment(std::function<QSystemTrayIcon*()> trayIcon)
{
    const QString path = qEnvironmentVariable(kDriverVariable);
    if (path.isEmpty() || !QCoreApplication::instance())
        return nullptr;
    auto* driver = new CUiDriver(std::move(trayIcon), QCoreApplication::instance());
    QString error;
    if (!driver->Listen(path, &error)) {
        std::fprintf(stderr, "Lumiveil: the UI driver stays off: %s.\n", qPrintable(error));
        delete driver;
        return nullptr;
    }
    return driver;
}

} // namespace Driver
