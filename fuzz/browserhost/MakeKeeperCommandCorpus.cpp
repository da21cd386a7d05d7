// Writes the seed corpus of fuzz_keeper_commands: the DevTools commands a browser host sends
// the keeper, recorded from the host's own tab code (CBrowserTab) talking to a stand-in
// keeper on a private socket, one command per file; the whole recorded conversation in one
// file; and commands the keeper refuses (other hosts' tabs and sessions, the list of all
// tabs, the browser itself, the browser's own pages).
//
// usage: fuzz_keeper_commands_corpus OUTPUT_FOLDER

#include "fuzz/CorpusWriter.h"

#include "browserhost/BrowserTab.h"
#include "browserhost/CdpConnection.h"
#include "browserhost/Keeper.h"
#include "platform/com/Peer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace BrowserHost;

// Compact JSON ending in a NUL byte, the framing CMessageSplitter splits on.
QByteArray framed(const QJsonObject& message)
{
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    bytes.append('\0');
    return bytes;
}

// What the stand-in keeper answers: the tab T1, its session S1, its window 1, and objects.
QJsonObject resultFor(const QString& method)
{
    // Each reply gives the tab what its next steps use: tab T1, session S1, window 1 and object
    // ids O1 and O2.
    if (method == QLatin1String("Target.createTarget"))
        return { { QStringLiteral("targetId"), QStringLiteral("T1") } };
    if (method == QLatin1String("Target.attachToTarget"))
        return { { QStringLiteral("sessionId"), QStringLiteral("S1") } };
    if (method == QLatin1String("Browser.getWindowForTarget"))
        return { { QStringLiteral("windowId"), 1 }, { QStringLiteral("bounds"), QJsonObject() } };
    // Both calls get the same object result, with objectId O1.
    if (method == QLatin1String("Runtime.evaluate") || method == QLatin1String("Runtime.callFunctionOn"))
        return { { QStringLiteral("result"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("object") },
                { QStringLiteral("objectId"), QStringLiteral("O1") },
                { QStringLiteral("value"), QStringLiteral("complete") } } } };
    // One property, "0", whose value is object O2, the id the recording later releases.
    if (method == QLatin1String("Runtime.getProperties"))
        return { { QStringLiteral("result"),
            QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("0") },
                { QStringLiteral("value"),
                    QJsonObject { { QStringLiteral("type"), QStringLiteral("object") },
                        { QStringLiteral("objectId"), QStringLiteral("O2") } } } } } } };
    // Any other method gets an empty result, so every command still receives a reply.
    return {};
}

// Serves a single connection on its own thread, started by the constructor, and records every
// frame it receives.
class CStandInKeeper {
public:
    // m_thread is declared last, so the thread starts only after the descriptor, mutex and list it
    // uses have been constructed.
    explicit CStandInKeeper(int listenFd)
        : m_listenFd(listenFd)
        , m_thread([this] { serve(); })
    {
    }
    // Shutting down the listener lets a serve() still waiting in accept return. The descriptor is
    // closed only after join, so the thread never uses a closed descriptor.
    ~CStandInKeeper()
    {
        ::shutdown(m_listenFd, SHUT_RDWR);
        m_thread.join();
        ::close(m_listenFd);
    }
    // Copied under the lock because serve() appends from the other thread.
    QList<QByteArray> Recorded()
    {
        std::lock_guard lock(m_mutex);
        return m_recorded;
    }

private:
    void serve()
    {
        // Only one accept call is made, so one client is served.
        const int fd = ::accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            return;
        CMessageSplitter input;
        char buffer[65536];
        for (;;) {
            // The loop ends when the peer closes (0) or on an error (negative).
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            // The splitter keeps a partial frame across recv calls until its NUL arrives.
            input.append(buffer, n);
            QByteArray frame;
            while (input.next(&frame)) {
                {
                    // The frame is recorded before the answer is sent, so it is kept even when the
                    // send fails.
                    std::lock_guard lock(m_mutex);
                    m_recorded.append(frame);
                }
                const QJsonObject command = QJsonDocument::fromJson(frame).object();
                const QString method = command.value(QLatin1String("method")).toString();
                // The command's id is echoed whatever its JSON type, so the tab can match the
                // reply.
                QByteArray out = framed({ { QStringLiteral("id"), command.value(QLatin1String("id")) },
                    { QStringLiteral("result"), resultFor(method) } });
                // Navigation also gets an event after its reply, on session S1.
                if (method == QLatin1String("Page.navigate"))
                    out += framed({ { QStringLiteral("method"), QStringLiteral("Page.frameNavigated") },
                        { QStringLiteral("params"),
                            QJsonObject { { QStringLiteral("frame"),
                                QJsonObject { { QStringLiteral("id"), QStringLiteral("T1") } } } } },
                        { QStringLiteral("sessionId"), QStringLiteral("S1") } });
                // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE. A
                // short or failed send ends serving.
                if (::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) != out.size())
                    break;
            }
        }
        ::close(fd);
    }

    int m_listenFd;
    std::mutex m_mutex;
    QList<QByteArray> m_recorded;
    std::thread m_thread;
};

// Commands no host may send, as a host would word them.
QList<QJsonObject> refusedCommands()
{
    // params is left out when empty and sessionId when not given, so each seed carries only the
    // fields set here.
    auto command = [](int id, const char* method, const QJsonObject& params = {}, const char* session = nullptr) {
        QJsonObject message { { QStringLiteral("id"), id }, { QStringLiteral("method"), QLatin1String(method) } };
        if (!params.isEmpty())
            message.insert(QStringLiteral("params"), params);
        if (session)
            message.insert(QStringLiteral("sessionId"), QLatin1String(session));
        return message;
    };
    // T2 is not among the tab, session and window that the fuzzer's host holds.
    const QJsonObject otherTab { { QStringLiteral("targetId"), QStringLiteral("T2") },
        { QStringLiteral("flatten"), true } };
    // 111 names the held tab T1 but, unlike otherTab, carries no flatten field.
    return {
        command(101, "Target.getTargets"),
        command(102, "Target.attachToTarget", otherTab),
        command(103, "Target.exposeDevToolsProtocol", { { QStringLiteral("targetId"), QStringLiteral("T1") } }),
        command(104, "Browser.close"),
        command(105, "Browser.getVersion"),
        command(106, "Target.setDiscoverTargets", { { QStringLiteral("discover"), true } }),
        command(107, "Runtime.evaluate", { { QStringLiteral("expression"), QStringLiteral("document.cookie") } }, "S2"),
        command(108, "Target.createTarget", { { QStringLiteral("url"), QStringLiteral("chrome://settings") } }),
        command(109, "Page.navigate", { { QStringLiteral("url"), QStringLiteral("about:settings") } }, "S1"),
        command(110, "Browser.setWindowBounds",
            { { QStringLiteral("windowId"), 2 },
                { QStringLiteral("bounds"), QJsonObject { { QStringLiteral("windowState"), QStringLiteral("normal") } } } }),
        command(111, "Target.attachToTarget", { { QStringLiteral("targetId"), QStringLiteral("T1") } }),
        command(112, "Network.getAllCookies", {}, "S1"),
    };
}

const char kProgram[] = "fuzz_keeper_commands_corpus";

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return FuzzCorpus::WriteSeed(kProgram, path, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return FuzzCorpus::Usage(kProgram);
    const QString folder = FuzzCorpus::OutputFolder(argv[1]);
    // The runtime folder is removed when main returns.
    QTemporaryDir runtime;
    if (!QDir().mkpath(folder) || !runtime.isValid())
        return 1;
    // The tab finds its keeper in the runtime folder: a private one, where the stand-in listens.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QString error;
    // The socket path is worked out after XDG_RUNTIME_DIR was set, so it lies inside the private
    // folder.
    const int listenFd = Platform::Com::ListenUnix(KeeperSocketPath(&error), &error);
    if (listenFd < 0) {
        QTextStream(stderr) << "fuzz_keeper_commands_corpus: " << error << Qt::endl;
        return 1;
    }
    QList<QByteArray> recorded;
    {
        // Created before the tab opens. Leaving the block, including by the early return, shuts
        // down the listener and joins the thread.
        CStandInKeeper keeper(listenFd);
        std::shared_ptr<CBrowserTab> tab = CBrowserTab::Open(&error);
        if (!tab) {
            QTextStream(stderr) << "fuzz_keeper_commands_corpus: no tab: " << error << Qt::endl;
            return 1;
        }
        // These calls exist only for the commands they send; their results are ignored.
        tab->Navigate(QStringLiteral("https://www.example.com/privacy"));
        // Waits at most 100 rounds of 50 ms for a document.
        for (int i = 0; i < 100 && !tab->HasDocument(); ++i)
            tab->WaitForNews(50);
        QString state;
        tab->ReadyState(&state);
        QString document;
        tab->DocumentObject(&document);
        QJsonObject result;
        QString exception;
        // O1 is the objectId that resultFor returns for evaluate.
        tab->CallFunctionOn(QStringLiteral("O1"), QStringLiteral("function (name) { return this.getElementById(name); }"),
            { QJsonObject { { QStringLiteral("value"), QStringLiteral("who") } } }, &result, &exception);
        QList<QJsonObject> items;
        tab->ArrayItems(QStringLiteral("O1"), &items);
        tab->ReleaseObject(QStringLiteral("O2"));
        tab->DispatchMouse(QStringLiteral("mousePressed"), 10, 20);
        tab->SetLocation(QStringLiteral("https://www.example.com/settings?tab=privacy"));
        tab->Stop();
        tab->SetWindowState(QStringLiteral("minimized"));
        tab->Close();
        tab.reset();
        // Read while the keeper is still alive, after the tab has been released.
        recorded = keeper.Recorded();
    }
    QByteArray conversation;
    int index = 0;
    for (const QByteArray& frame : recorded) {
        const QString method = QJsonDocument::fromJson(frame).object().value(QLatin1String("method")).toString();
        // For example "host-03-Page.navigate": the two-digit counter keeps the files in order. A
        // frame without a method gets an empty suffix.
        const QString name = QStringLiteral("host-%1-%2").arg(++index, 2, 10, QLatin1Char('0')).arg(method);
        // The splitter's frames come without their NUL, so it is added back for the fuzzer's
        // splitter.
        if (!writeFile(folder + QLatin1Char('/') + name, frame + '\0'))
            return 1;
        // All frames end to end in one seed, so a single input carries several commands.
        conversation += frame + '\0';
    }
    if (!writeFile(folder + QStringLiteral("/host-conversation"), conversation))
        return 1;
    // Numbering restarts for the "refused-" files.
    index = 0;
    for (const QJsonObject& command : refusedCommands()) {
        const QString name = QStringLiteral("refused-%1-%2")
                                 .arg(++index, 2, 10, QLatin1Char('0'))
                                 .arg(command.value(QLatin1String("method")).toString());
        // framed adds the NUL terminator.
        if (!writeFile(folder + QLatin1Char('/') + name, framed(command)))
            return 1;
    }
    // The count goes to standard output; errors go to standard error.
    QTextStream(stdout) << recorded.size() << " recorded commands" << Qt::endl;
    return 0;
}
