#include "browserhost/Keeper.h"

#include "browserhost/CdpConnection.h"
#include "browserhost/ChromiumLauncher.h"
#include "platform/com/Peer.h"
#include "platform/paths/Paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BrowserHost {

using Platform::Com::EnsurePrivateFolder;

QString KeeperSocketPath(QString* error)
{
    const QString runtime = Platform::Com::RuntimeFolder(error);
    if (runtime.isEmpty())
        return QString();
    const QString folder = runtime + QStringLiteral("/lumiveil-browser");
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return folder + QStringLiteral("/keeper");
}

bool BrowserRunsHeadless()
{
    return qEnvironmentVariableIsEmpty("LUMIVEIL_BROWSER_VISIBLE")
        || (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

QString BrowserProfileFolder(QString* error)
{
    const QString data = Platform::DataFolder();
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("no data folder");
        return QString();
    }
    const QString folder = data + QStringLiteral("/BrowserProfile");
    if (!EnsurePrivateFolder(folder, error))
        return QString();
    return folder;
}

QString KeeperProgram()
{
    const QByteArray configured = qgetenv("LUMIVEIL_BROWSER_KEEPER");
    if (!configured.isEmpty())
        return QFile::decodeName(configured);
    const QString exe = Platform::ExecutablePath();
    return exe.left(exe.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/LumiveilBrowserKeeper");
}

namespace {

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(fd, data, size_t(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd, data, size_t(left));
            if (w <= 0)
                return false;
            data += w;
            left -= w;
            continue;
        }
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

QByteArray frame(const QJsonObject& message)
{
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    return bytes;
}

struct Client {
    int fd = -1;
    CMessageSplitter input;
    std::set<QString> targets;
    // Spare tabs handed to this client with the keeper's ready session: target -> session.
    std::map<QString, QString> readySessions;
};

struct PendingCommand {
    int client = -1; // -1: the keeper's own command
    QJsonValue originalId;
    QString method;
};

class CKeeper {
public:
    CKeeper(const KeeperOptions& options, ChromiumProcess browser, int listenFd)
        : m_options(options)
        , m_browser(browser)
        , m_listenFd(listenFd)
    {
    }

    int run()
    {
        makeSpare();
        using Clock = std::chrono::steady_clock;
        auto idleSince = Clock::now();
        for (;;) {
            int timeout = -1;
            if (m_clients.empty()) {
                const auto left = std::chrono::milliseconds(m_options.idleMs)
                    - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - idleSince);
                if (left.count() <= 0)
                    break;
                timeout = int(left.count());
            }
            if (m_spareDue) {
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(*m_spareDue - Clock::now()).count();
                if (left <= 0) {
                    m_spareDue.reset();
                    makeSpare();
                } else {
                    timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));
                }
            }
            std::vector<pollfd> fds { { m_listenFd, POLLIN, 0 }, { m_browser.replyFd, POLLIN, 0 } };
            std::vector<int> ids;
            for (const auto& [id, client] : m_clients) {
                fds.push_back({ client->fd, POLLIN, 0 });
                ids.push_back(id);
            }
            const int n = ::poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR)
                break;
            if (n <= 0)
                continue;
            if (fds[1].revents && !fromBrowser())
                break; // the browser is gone: so is the reason to keep running
            for (size_t i = 0; i < ids.size(); ++i) {
                if (fds[i + 2].revents && !fromClient(ids[i]))
                    dropClient(ids[i]);
            }
            if (fds[0].revents & POLLIN)
                accept();
            if (m_clients.empty() && m_hadClients) {
                idleSince = Clock::now();
                m_hadClients = false;
            }
        }
        sendOwn(QStringLiteral("Browser.close"), {});
        return 0;
    }

private:
    void accept()
    {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!Platform::Com::CheckPeer(fd)) {
            ::close(fd);
            return;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        m_clients[++m_nextClient] = std::move(client);
        m_hadClients = true;
    }

    void dropClient(int id)
    {
        auto it = m_clients.find(id);
        if (it == m_clients.end())
            return;
        // The host is gone (ended, or killed by the agent's clean-up): its tabs go too.
        for (const QString& target : it->second->targets)
            sendOwn(QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), target } });
        for (auto s = m_sessions.begin(); s != m_sessions.end();) {
            s = s->second == id ? m_sessions.erase(s) : std::next(s);
        }
        for (auto& [keeperId, pending] : m_pending) {
            if (pending.client == id)
                pending.client = -1;
        }
        ::close(it->second->fd);
        m_clients.erase(it);
        // A host that ended is usually followed by the next one soon.
        if (m_spareDue)
            m_spareDue = std::chrono::steady_clock::now();
    }

    // A new tab costs the browser a renderer start, and its first session the wait for that
    // renderer (Page.enable alone takes a couple of hundred milliseconds in a fresh tab). One
    // tab is kept ready, attached and with its page events on, so that a host's first tab is
    // there at once: the host gets the tab and, when it attaches, the ready session.
    void makeSpare()
    {
        forgetSpare();
        sendOwn(QStringLiteral("Target.createTarget"), { { QStringLiteral("url"), QStringLiteral("about:blank") } },
            kSpareTag);
    }

    // The keeper's own replies on the way to a ready spare tab.
    void spareStep(const QString& tag, const QJsonObject& message)
    {
        const QJsonObject result = message.value(QLatin1String("result")).toObject();
        if (tag == kSpareTag) {
            m_spareTarget = result.value(QLatin1String("targetId")).toString();
            if (!m_spareTarget.isEmpty())
                sendOwn(QStringLiteral("Target.attachToTarget"),
                    { { QStringLiteral("targetId"), m_spareTarget }, { QStringLiteral("flatten"), true } },
                    kSpareAttachTag);
        } else if (tag == kSpareAttachTag) {
            m_spareSession = result.value(QLatin1String("sessionId")).toString();
            if (!m_spareSession.isEmpty())
                sendOwn(QStringLiteral("Page.enable"), {}, kSpareEnableTag, m_spareSession);
        } else if (tag == kSpareEnableTag && !m_spareSession.isEmpty()) {
            m_spareReady = true;
        }
    }

    void forgetSpare()
    {
        m_spareReady = false;
        m_spareTarget.clear();
        m_spareSession.clear();
    }

    // Answers a client's command in the keeper's stead; a client that cannot take the answer
    // is dropped at its next poll.
    void answer(int fd, const QJsonValue& originalId, const QJsonObject& result)
    {
        if (!writeAll(fd, frame({ { QStringLiteral("id"), originalId }, { QStringLiteral("result"), result } })))
            ::shutdown(fd, SHUT_RDWR);
    }

    bool takeSpare(int id, const QJsonValue& originalId, const QJsonObject& params)
    {
        const QString url = params.value(QLatin1String("url")).toString();
        if (!m_spareReady || (url != QLatin1String("about:blank") && !url.isEmpty()))
            return false;
        Client& client = *m_clients[id];
        client.targets.insert(m_spareTarget);
        client.readySessions[m_spareTarget] = m_spareSession;
        answer(client.fd, originalId, { { QStringLiteral("targetId"), m_spareTarget } });
        forgetSpare();
        // The next tab is made a little later: starting its renderer now would compete with the
        // page this host is about to load.
        m_spareDue = std::chrono::steady_clock::now() + kSpareDelay;
        return true;
    }

    // A flat attach to a spare tab this client was given: the ready session becomes the
    // client's. Events of that session from before were the keeper's and went nowhere.
    bool takeReadySession(int id, const QJsonValue& originalId, const QJsonObject& params)
    {
        Client& client = *m_clients[id];
        const QString target = params.value(QLatin1String("targetId")).toString();
        auto ready = client.readySessions.find(target);
        if (ready == client.readySessions.end() || !params.value(QLatin1String("flatten")).toBool())
            return false;
        const QString session = ready->second;
        client.readySessions.erase(ready);
        m_sessions[session] = id;
        answer(client.fd, originalId, { { QStringLiteral("sessionId"), session } });
        return true;
    }

    void sendOwn(
        const QString& method, const QJsonObject& params, const QString& tag = QString(), const QString& session = {})
    {
        const std::uint64_t id = ++m_nextId;
        m_pending[id] = PendingCommand { -1, QJsonValue(), tag.isEmpty() ? method : tag };
        QJsonObject message { { QStringLiteral("id"), qint64(id) }, { QStringLiteral("method"), method } };
        if (!params.isEmpty())
            message.insert(QStringLiteral("params"), params);
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        writeAll(m_browser.commandFd, frame(message));
    }

    // false: the client broke the protocol or hung up.
    bool fromClient(int id)
    {
        Client& client = *m_clients[id];
        char buffer[65536];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            client.input.append(buffer, n);
        if (client.input.pending() > 64 * 1024 * 1024)
            return false;
        QByteArray bytes;
        while (client.input.next(&bytes)) {
            const QJsonDocument doc = QJsonDocument::fromJson(bytes);
            const QJsonObject message = doc.object();
            const QJsonValue originalId = message.value(QLatin1String("id"));
            const QString method = message.value(QLatin1String("method")).toString();
            if (!doc.isObject() || !originalId.isDouble() || method.isEmpty())
                return false;
            if (method == QLatin1String("Browser.close") || method == QLatin1String("Browser.crash")) {
                QJsonObject refusal { { QStringLiteral("id"), originalId },
                    { QStringLiteral("error"),
                        QJsonObject { { QStringLiteral("code"), -32000 },
                            { QStringLiteral("message"), QStringLiteral("not allowed") } } } };
                if (!writeAll(client.fd, frame(refusal)))
                    return false;
                continue;
            }
            const QString session = message.value(QLatin1String("sessionId")).toString();
            if (session.isEmpty() && method == QLatin1String("Target.createTarget")
                && takeSpare(id, originalId, message.value(QLatin1String("params")).toObject()))
                continue;
            if (session.isEmpty() && method == QLatin1String("Target.attachToTarget")
                && takeReadySession(id, originalId, message.value(QLatin1String("params")).toObject()))
                continue;
            if (!session.isEmpty()) {
                auto owner = m_sessions.find(session);
                if (owner == m_sessions.end() || owner->second != id)
                    return false; // another host's session, or one that never was
            }
            const std::uint64_t keeperId = ++m_nextId;
            m_pending[keeperId] = PendingCommand { id, originalId, method };
            QJsonObject forwarded = message;
            forwarded.insert(QStringLiteral("id"), qint64(keeperId));
            if (!writeAll(m_browser.commandFd, frame(forwarded)))
                return false;
        }
        return true;
    }

    bool fromBrowser()
    {
        char buffer[65536];
        const ssize_t n = ::read(m_browser.replyFd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            m_browserInput.append(buffer, n);
        QByteArray bytes;
        while (m_browserInput.next(&bytes))
            route(bytes);
        return true;
    }

    void sendTo(int client, const QJsonObject& message)
    {
        auto it = m_clients.find(client);
        if (it != m_clients.end() && !writeAll(it->second->fd, frame(message)))
            ::shutdown(it->second->fd, SHUT_RDWR); // dropped at its next poll
    }

    void route(const QByteArray& bytes)
    {
        QJsonObject message = QJsonDocument::fromJson(bytes).object();
        const QJsonValue id = message.value(QLatin1String("id"));
        if (!id.isUndefined()) {
            auto it = m_pending.find(std::uint64_t(id.toInteger()));
            if (it == m_pending.end())
                return;
            const PendingCommand pending = it->second;
            m_pending.erase(it);
            if (pending.client < 0) {
                spareStep(pending.method, message);
                return;
            }
            const QJsonObject result = message.value(QLatin1String("result")).toObject();
            auto client = m_clients.find(pending.client);
            if (client == m_clients.end())
                return;
            if (pending.method == QLatin1String("Target.createTarget"))
                client->second->targets.insert(result.value(QLatin1String("targetId")).toString());
            else if (pending.method == QLatin1String("Target.attachToTarget"))
                m_sessions[result.value(QLatin1String("sessionId")).toString()] = pending.client;
            message.insert(QStringLiteral("id"), pending.originalId);
            sendTo(pending.client, message);
            return;
        }
        QString session = message.value(QLatin1String("sessionId")).toString();
        const QString method = message.value(QLatin1String("method")).toString();
        if (session.isEmpty() && method == QLatin1String("Target.detachedFromTarget")) {
            // Browser-level news about a host's session.
            session = message.value(QLatin1String("params")).toObject().value(QLatin1String("sessionId")).toString();
            auto owner = m_sessions.find(session);
            if (owner != m_sessions.end()) {
                const int client = owner->second;
                m_sessions.erase(owner);
                sendTo(client, message);
            }
            return;
        }
        auto owner = m_sessions.find(session);
        if (!session.isEmpty() && owner != m_sessions.end())
            sendTo(owner->second, message);
    }

    KeeperOptions m_options;
    ChromiumProcess m_browser;
    int m_listenFd;
    CMessageSplitter m_browserInput;
    std::map<int, std::unique_ptr<Client>> m_clients;
    std::map<QString, int> m_sessions;
    std::map<std::uint64_t, PendingCommand> m_pending;
    std::uint64_t m_nextId = 0;
    int m_nextClient = 0;
    bool m_hadClients = false;
    std::optional<std::chrono::steady_clock::time_point> m_spareDue;
    static constexpr std::chrono::milliseconds kSpareDelay { 1500 };
    bool m_spareReady = false; // attached and with its page events on
    QString m_spareTarget;
    QString m_spareSession;
    static inline const QString kSpareTag = QStringLiteral("spare tab");
    static inline const QString kSpareAttachTag = QStringLiteral("spare tab attached");
    static inline const QString kSpareEnableTag = QStringLiteral("spare tab ready");
};

} // namespace

int RunKeeper(const KeeperOptions& options)
{
    ::signal(SIGPIPE, SIG_IGN);
    QString error;
    const QString socketPath = KeeperSocketPath(&error);
    const QString profile = BrowserProfileFolder(&error);
    if (socketPath.isEmpty() || profile.isEmpty())
        return 1;
    // One browser per profile: a second keeper (a start race) gives way to the first.
    const int lockFd
        = ::open(QFile::encodeName(profile + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0)
        return 1;
    const int listenFd = Platform::Com::ListenUnix(socketPath, &error);
    if (listenFd < 0)
        return 1;
    ChromiumOptions chromium;
    chromium.profileFolder = profile;
    chromium.headless = options.headless;
    ChromiumProcess browser;
    if (!LaunchChromium(chromium, &browser, &error)) {
        ::unlink(QFile::encodeName(socketPath).constData());
        return 1;
    }
    Platform::Com::SignalReady();
    CKeeper keeper(options, browser, listenFd);
    const int code = keeper.run();
    ::unlink(QFile::encodeName(socketPath).constData());
    ::close(listenFd);
    ::close(browser.commandFd);
    // Give the browser a moment to close its profile cleanly before the lock goes.
    for (int i = 0; i < 50 && ::waitpid(browser.pid, nullptr, WNOHANG) == 0; ++i)
        ::usleep(100 * 1000);
    ::kill(browser.pid, SIGKILL);
    ::waitpid(browser.pid, nullptr, 0);
    ::close(browser.replyFd);
    ::close(lockFd);
    return code;
}

int ConnectKeeper(QString* error)
{
    const QString socketPath = KeeperSocketPath(error);
    if (socketPath.isEmpty())
        return -1;
    int fd = Platform::Com::ConnectUnix(socketPath);
    if (fd >= 0)
        return fd;
    const int lockFd = ::open(
        QFile::encodeName(socketPath + QStringLiteral(".start")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    fd = Platform::Com::ConnectUnix(socketPath);
    if (fd < 0) {
        int readyFd = -1;
        if (Platform::Com::SpawnDetached(KeeperProgram(), {}, {}, &readyFd, error)) {
            if (Platform::Com::WaitReady(readyFd, 20000))
                fd = Platform::Com::ConnectUnix(socketPath);
            ::close(readyFd);
        }
    }
    if (lockFd >= 0)
        ::close(lockFd);
    if (fd < 0 && error && error->isEmpty())
        *error = QStringLiteral("the browser keeper did not start");
    return fd;
}

} // namespace BrowserHost
