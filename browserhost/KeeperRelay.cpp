#include "browserhost/KeeperRelay.h"

#include "browserhost/CdpConnection.h"
#include "browserhost/KeeperProtocol.h"
#include "platform/com/Peer.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BrowserHost {

namespace {

using Clock = std::chrono::steady_clock;

QByteArray frame(const QJsonObject& message)
{
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    return bytes;
}

// Bytes on their way to a descriptor that must never block the keeper: written as far as the
// descriptor takes them, the rest when it is writable again.
class COutbox {
public:
    void push(QByteArray bytes)
    {
        m_size += bytes.size();
        m_frames.push_back(std::move(bytes));
    }
    qsizetype size() const { return m_size; }
    bool empty() const { return m_frames.empty(); }

    // false: the descriptor is broken.
    bool flush(int fd)
    {
        while (!m_frames.empty()) {
            const QByteArray& front = m_frames.front();
            const char* data = front.constData() + m_offset;
            const size_t left = size_t(front.size() - m_offset);
            ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == ENOTSOCK)
                n = ::write(fd, data, left); // the browser's pipe (non-blocking)
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0)
                return false;
            m_offset += n;
            m_size -= n;
            if (m_offset == front.size()) {
                m_frames.pop_front();
                m_offset = 0;
            }
        }
        return true;
    }

private:
    std::deque<QByteArray> m_frames;
    qsizetype m_offset = 0;
    qsizetype m_size = 0;
};

struct Host {
    int fd = -1;
    CMessageSplitter input;
    COutbox output;
    HostHoldings holdings;
    // Spare tabs handed to this host with the keeper's ready session: target -> session.
    std::map<QString, QString> readySessions;
};

struct PendingCommand {
    int host = -1; // -1: the keeper's own command
    QJsonValue originalId;
    QString method; // or the keeper's tag for its own
    bool orphaned = false; // its host is gone
};

const QString kSpareTag = QStringLiteral("spare tab");
const QString kSpareAttachTag = QStringLiteral("spare tab attached");
const QString kSpareEnableTag = QStringLiteral("spare tab ready");

// While this much waits for the browser, hosts are not read: they wait, the keeper does not
// grow.
constexpr qsizetype kMaxQueuedForBrowser = 16 * 1024 * 1024;
constexpr std::chrono::milliseconds kSpareDelay { 1500 };
constexpr std::chrono::milliseconds kLastWordsWait { 2000 };

} // namespace

struct CKeeperRelay::Impl {
    KeeperOptions options;
    int commandFd;
    int replyFd;
    int listenFd;
    QString socketPath;
    struct stat bound { };

    COutbox toBrowser;
    CMessageSplitter browserInput;
    std::map<int, std::unique_ptr<Host>> hosts;
    std::set<int> doomed; // hosts to drop once the current step is done
    std::map<QString, int> sessionOwner;
    std::map<QString, int> targetOwner;
    // Tabs being closed because their host went: a tab their page opens meanwhile goes too.
    std::set<QString> closing;
    std::map<std::uint64_t, PendingCommand> pending;
    std::uint64_t nextId = 0;
    int nextHost = 0;
    bool hadHosts = false;

    std::optional<Clock::time_point> spareDue;
    bool spareReady = false; // attached and with its page events on
    QString spareTarget;
    QString spareSession;

    void run()
    {
        // Tabs that hosts' pages open are announced with their opener: they become the host's.
        sendOwn(QStringLiteral("Target.setDiscoverTargets"), { { QStringLiteral("discover"), true } });
        makeSpare();
        auto idleSince = Clock::now();
        for (;;) {
            int timeout = -1;
            if (hosts.empty()) {
                const auto left = std::chrono::milliseconds(options.idleMs)
                    - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - idleSince);
                if (left.count() <= 0)
                    break;
                timeout = int(left.count());
            }
            if (spareDue) {
                const auto left
                    = std::chrono::duration_cast<std::chrono::milliseconds>(*spareDue - Clock::now()).count();
                if (left <= 0) {
                    spareDue.reset();
                    makeSpare();
                } else {
                    timeout = timeout < 0 ? int(left) : std::min(timeout, int(left));
                }
            }
            const bool readHosts = toBrowser.size() < kMaxQueuedForBrowser;
            std::vector<pollfd> fds { { listenFd, POLLIN, 0 }, { replyFd, POLLIN, 0 },
                { commandFd, short(toBrowser.empty() ? 0 : POLLOUT), 0 } };
            std::vector<int> ids;
            for (const auto& [id, host] : hosts) {
                const short events = short((readHosts ? POLLIN : 0) | (host->output.empty() ? 0 : POLLOUT));
                fds.push_back({ host->fd, events, 0 });
                ids.push_back(id);
            }
            const int n = ::poll(fds.data(), fds.size(), timeout);
            if (n < 0 && errno != EINTR)
                break;
            if (n <= 0)
                continue;
            if (fds[1].revents && !fromBrowser())
                break; // the browser is gone: so is the reason to keep running
            if ((fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) || (fds[2].revents && !toBrowser.flush(commandFd)))
                break;
            for (size_t i = 0; i < ids.size(); ++i) {
                const short revents = fds[i + 3].revents;
                if (!revents || doomed.contains(ids[i]))
                    continue;
                Host& host = *hosts[ids[i]];
                if ((revents & POLLOUT) && !host.output.flush(host.fd))
                    doomed.insert(ids[i]);
                const bool readable = revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL);
                if (!doomed.contains(ids[i]) && readable && !fromHost(ids[i]))
                    doomed.insert(ids[i]);
            }
            dropDoomed();
            if (fds[0].revents & POLLIN)
                accept();
            if (hosts.empty() && hadHosts) {
                idleSince = Clock::now();
                hadHosts = false;
            }
        }
        end();
    }

    void end()
    {
        if (options.onIdleEnd)
            options.onIdleEnd();
        // The socket file goes first (while it is still ours): from now on a new host finds no
        // keeper and starts the next one, which waits for this one's profile. Hosts that
        // connected before are in the listen queue; closing it turns them away unanswered, and
        // their retry reaches the next keeper.
        struct stat now { };
        const QByteArray path = QFile::encodeName(socketPath);
        if (::stat(path.constData(), &now) == 0 && now.st_ino == bound.st_ino && now.st_dev == bound.st_dev)
            ::unlink(path.constData());
        ::close(listenFd);
        listenFd = -1;
        for (const auto& [id, host] : hosts)
            ::close(host->fd);
        hosts.clear();
        sendOwn(QStringLiteral("Browser.close"), {});
        // The last words to the browser may wait a little: nothing else is left to do. A
        // browser that does not take them is killed after the keeper's wait for its exit.
        const auto deadline = Clock::now() + kLastWordsWait;
        while (toBrowser.flush(commandFd) && !toBrowser.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p { commandFd, POLLOUT, 0 };
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                break;
        }
    }

    void accept()
    {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!Platform::Com::CheckPeer(fd)) {
            ::close(fd);
            return;
        }
        auto host = std::make_unique<Host>();
        host->fd = fd;
        hosts[++nextHost] = std::move(host);
        hadHosts = true;
    }

    void dropDoomed()
    {
        for (int id : doomed)
            dropHost(id);
        doomed.clear();
    }

    void closeTab(const QString& target)
    {
        closing.insert(target);
        sendOwn(QStringLiteral("Target.closeTarget"), { { QStringLiteral("targetId"), target } });
    }

    void dropHost(int id)
    {
        auto it = hosts.find(id);
        if (it == hosts.end())
            return;
        // The host is gone (ended, killed by the agent's clean-up, or dropped): its tabs go too.
        const HostHoldings& holdings = it->second->holdings;
        for (const QString& target : holdings.targets) {
            targetOwner.erase(target);
            closeTab(target);
        }
        for (const QString& session : holdings.sessions)
            sessionOwner.erase(session);
        for (auto& [keeperId, command] : pending) {
            if (command.host == id)
                command.orphaned = true;
        }
        ::close(it->second->fd);
        hosts.erase(it);
        // A host that ended is usually followed by the next one soon.
        if (spareDue)
            spareDue = Clock::now();
    }

    // Queues bytes for a host; one that lets too much wait is dropped.
    void sendToHost(int id, QByteArray bytes)
    {
        auto it = hosts.find(id);
        if (it == hosts.end() || doomed.contains(id))
            return;
        Host& host = *it->second;
        host.output.push(std::move(bytes));
        if (!host.output.flush(host.fd) || host.output.size() > kMaxQueuedForHost)
            doomed.insert(id);
    }

    void answer(int id, const QJsonValue& originalId, const QJsonObject& result)
    {
        sendToHost(id, frame({ { QStringLiteral("id"), originalId }, { QStringLiteral("result"), result } }));
    }

    void sendOwn(
        const QString& method, const QJsonObject& params, const QString& tag = QString(), const QString& session = {})
    {
        const std::uint64_t id = ++nextId;
        pending[id] = PendingCommand { -1, QJsonValue(), tag.isEmpty() ? method : tag };
        QJsonObject message { { QStringLiteral("id"), qint64(id) }, { QStringLiteral("method"), method } };
        if (!params.isEmpty())
            message.insert(QStringLiteral("params"), params);
        if (!session.isEmpty())
            message.insert(QStringLiteral("sessionId"), session);
        toBrowser.push(frame(message));
        toBrowser.flush(commandFd);
    }

    // A new tab costs the browser a renderer start, and its first session the wait for that
    // renderer (Page.enable alone takes a couple of hundred milliseconds in a fresh tab). One
    // tab is kept ready, attached and with its page events on, so that a host's first tab is
    // there at once: the host gets the tab and, when it attaches, the ready session.
    void makeSpare()
    {
        forgetSpare();
        // In the background: the front tab stays visible (a hidden page paints nothing, and a
        // person may be looking at it through a screencast).
        sendOwn(QStringLiteral("Target.createTarget"),
            { { QStringLiteral("url"), QStringLiteral("about:blank") }, { QStringLiteral("background"), true } },
            kSpareTag);
    }

    void forgetSpare()
    {
        spareReady = false;
        spareTarget.clear();
        spareSession.clear();
    }

    // The keeper's own replies on the way to a ready spare tab.
    void spareStep(const QString& tag, const QJsonObject& message)
    {
        const QJsonObject result = message.value(QLatin1String("result")).toObject();
        if (tag == kSpareTag) {
            spareTarget = result.value(QLatin1String("targetId")).toString();
            if (!spareTarget.isEmpty())
                sendOwn(QStringLiteral("Target.attachToTarget"),
                    { { QStringLiteral("targetId"), spareTarget }, { QStringLiteral("flatten"), true } },
                    kSpareAttachTag);
        } else if (tag == kSpareAttachTag) {
            spareSession = result.value(QLatin1String("sessionId")).toString();
            if (!spareSession.isEmpty())
                sendOwn(QStringLiteral("Page.enable"), {}, kSpareEnableTag, spareSession);
        } else if (tag == kSpareEnableTag && !spareSession.isEmpty()) {
            spareReady = true;
        }
    }

    bool takeSpare(int id, Host& host, const QJsonValue& originalId)
    {
        if (!spareReady)
            return false;
        host.holdings.targets.insert(spareTarget);
        targetOwner[spareTarget] = id;
        host.readySessions[spareTarget] = spareSession;
        answer(id, originalId, { { QStringLiteral("targetId"), spareTarget } });
        forgetSpare();
        // The next tab is made a little later: starting its renderer now would compete with the
        // page this host is about to load.
        spareDue = Clock::now() + kSpareDelay;
        return true;
    }

    // A flat attach to a spare tab this host was given: the ready session becomes the host's.
    // Events of that session from before were the keeper's and went nowhere.
    bool takeReadySession(int id, Host& host, const QJsonValue& originalId, const QJsonObject& params)
    {
        auto ready = host.readySessions.find(params.value(QLatin1String("targetId")).toString());
        if (ready == host.readySessions.end())
            return false;
        const QString session = ready->second;
        host.readySessions.erase(ready);
        host.holdings.sessions.insert(session);
        sessionOwner[session] = id;
        answer(id, originalId, { { QStringLiteral("sessionId"), session } });
        return true;
    }

    // false: the host broke the protocol or hung up.
    bool fromHost(int id)
    {
        Host& host = *hosts[id];
        char buffer[65536];
        const ssize_t n = ::recv(host.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        if (n > 0)
            host.input.append(buffer, n);
        QByteArray bytes;
        while (host.input.next(&bytes)) {
            HostCommand command;
            if (!ReadHostCommand(bytes, &command))
                return false;
            if (!relayCommand(id, host, command))
                return false;
        }
        // What is left is one unfinished command.
        return host.input.pending() <= kMaxHostCommandBytes;
    }

    bool relayCommand(int id, Host& host, const HostCommand& command)
    {
        const QString refusal = RefusalReason(command, host.holdings);
        if (!refusal.isEmpty()) {
            sendToHost(id, RefusalFrame(command.id, refusal));
            return !doomed.contains(id);
        }
        if (command.method == QLatin1String("Target.createTarget") && takeSpare(id, host, command.id))
            return !doomed.contains(id);
        if (command.method == QLatin1String("Target.attachToTarget")
            && takeReadySession(id, host, command.id, command.params))
            return !doomed.contains(id);
        const std::uint64_t keeperId = ++nextId;
        pending[keeperId] = PendingCommand { id, command.id, command.method };
        QJsonObject forwarded = command.message;
        forwarded.insert(QStringLiteral("id"), qint64(keeperId));
        toBrowser.push(frame(forwarded));
        // A browser that is gone shows on its reply pipe; the host is not to blame.
        toBrowser.flush(commandFd);
        return true;
    }

    bool fromBrowser()
    {
        char buffer[65536];
        const ssize_t n = ::read(replyFd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return false;
        if (n > 0)
            browserInput.append(buffer, n);
        QByteArray bytes;
        while (browserInput.next(&bytes))
            route(bytes);
        return true;
    }

    // A reply to a host's command: what it made becomes the host's, then the host has it
    // under its own number.
    void replyToHost(const PendingCommand& command, QJsonObject message)
    {
        const QJsonObject result = message.value(QLatin1String("result")).toObject();
        if (command.orphaned) {
            // A tab made for a host that is gone meanwhile.
            const QString target = result.value(QLatin1String("targetId")).toString();
            if (command.method == QLatin1String("Target.createTarget") && !target.isEmpty())
                closeTab(target);
            return;
        }
        auto it = hosts.find(command.host);
        if (it == hosts.end())
            return;
        HostHoldings& holdings = it->second->holdings;
        if (command.method == QLatin1String("Target.createTarget")) {
            const QString target = result.value(QLatin1String("targetId")).toString();
            if (!target.isEmpty()) {
                holdings.targets.insert(target);
                targetOwner[target] = command.host;
            }
        } else if (command.method == QLatin1String("Target.attachToTarget")) {
            const QString session = result.value(QLatin1String("sessionId")).toString();
            if (!session.isEmpty()) {
                holdings.sessions.insert(session);
                sessionOwner[session] = command.host;
            }
        } else if (command.method == QLatin1String("Browser.getWindowForTarget")) {
            const QJsonValue window = result.value(QLatin1String("windowId"));
            if (window.isDouble())
                holdings.windows.insert(qint64(window.toDouble()));
        }
        message.insert(QStringLiteral("id"), command.originalId);
        sendToHost(command.host, frame(message));
    }

    // Tabs come and go: one opened by a host's page (window.open, a link with a target) is
    // that host's, and goes with it.
    void onTargetEvent(const QString& method, const QJsonObject& params)
    {
        const QJsonObject info = params.value(QLatin1String("targetInfo")).toObject();
        const QString target = method == QLatin1String("Target.targetDestroyed")
            ? params.value(QLatin1String("targetId")).toString()
            : info.value(QLatin1String("targetId")).toString();
        if (target.isEmpty())
            return;
        if (method == QLatin1String("Target.targetCreated")) {
            const QString opener = info.value(QLatin1String("openerId")).toString();
            if (opener.isEmpty())
                return;
            if (closing.contains(opener)) {
                closeTab(target);
                return;
            }
            auto owner = targetOwner.find(opener);
            auto host = owner == targetOwner.end() ? hosts.end() : hosts.find(owner->second);
            if (host == hosts.end())
                return;
            host->second->holdings.targets.insert(target);
            targetOwner[target] = host->first;
        } else if (method == QLatin1String("Target.targetDestroyed")) {
            closing.erase(target);
            auto owner = targetOwner.find(target);
            if (owner == targetOwner.end())
                return;
            auto host = hosts.find(owner->second);
            if (host != hosts.end()) {
                host->second->holdings.targets.erase(target);
                host->second->readySessions.erase(target);
            }
            targetOwner.erase(owner);
        }
    }

    void route(const QByteArray& bytes)
    {
        QJsonObject message = QJsonDocument::fromJson(bytes).object();
        const QJsonValue id = message.value(QLatin1String("id"));
        if (!id.isUndefined()) {
            auto it = pending.find(std::uint64_t(id.toInteger()));
            if (it == pending.end())
                return;
            const PendingCommand command = it->second;
            pending.erase(it);
            if (command.host < 0)
                spareStep(command.method, message);
            else
                replyToHost(command, std::move(message));
            return;
        }
        QString session = message.value(QLatin1String("sessionId")).toString();
        const QString method = message.value(QLatin1String("method")).toString();
        const QJsonObject params = message.value(QLatin1String("params")).toObject();
        if (session.isEmpty()) {
            if (method == QLatin1String("Target.detachedFromTarget")) {
                // Browser-level news about a host's session.
                session = params.value(QLatin1String("sessionId")).toString();
                auto owner = sessionOwner.find(session);
                if (owner != sessionOwner.end()) {
                    const int host = owner->second;
                    sessionOwner.erase(owner);
                    if (auto it = hosts.find(host); it != hosts.end())
                        it->second->holdings.sessions.erase(session);
                    sendToHost(host, frame(message));
                }
            } else {
                // Other browser-level news (the list of every tab) is no host's business.
                onTargetEvent(method, params);
            }
            return;
        }
        auto owner = sessionOwner.find(session);
        if (owner != sessionOwner.end())
            sendToHost(owner->second, frame(message));
    }
};

CKeeperRelay::CKeeperRelay(
    const KeeperOptions& options, int browserCommandFd, int browserReplyFd, int listenFd, const QString& socketPath)
    : m(std::make_unique<Impl>())
{
    m->options = options;
    m->commandFd = browserCommandFd;
    m->replyFd = browserReplyFd;
    m->listenFd = listenFd;
    m->socketPath = socketPath;
    ::stat(QFile::encodeName(socketPath).constData(), &m->bound);
    ::fcntl(browserCommandFd, F_SETFL, ::fcntl(browserCommandFd, F_GETFL) | O_NONBLOCK);
}

CKeeperRelay::~CKeeperRelay()
{
    for (const auto& [id, host] : m->hosts)
        ::close(host->fd);
    if (m->listenFd >= 0)
        ::close(m->listenFd);
    ::close(m->commandFd);
}

void CKeeperRelay::Run()
{
    m->run();
}

} // namespace BrowserHost
