/*
 * Starts real peer processes, each holding one window of a given class, and checks
 * BroadcastToClass across processes: which windows it reaches, what each answers, what happens to
 * sockets of dead peers, to hung peers and to callers of another user. Peer starts the peer
 * program, blocks until it prints "ready" and stops it again on destruction. SocketsIn lists the
 * socket files in a window folder. AskFromChild talks to a socket directly from a forked child, so
 * the credential check can be tested without BroadcastToClass. The tests that change user or
 * folder owners skip themselves unless run as root.
 */
#include "TestWindows.h"

#include "platform/messages/CrossProcess.h"
#include "platform/messages/RuntimeFolder.h"
#include "platform/messages/WindowWire.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform;
using namespace MessagesTest;

namespace {

const QString kTrayClass = QStringLiteral("LumiveilTray");
const QString kRemoveIcon = QStringLiteral("F757128AF4318B487EAEA09920393A6B");
constexpr uid_t kNobody = 65534;

// Settings for one Peer; the default value starts the peer program from the build folder, in the
// test's runtime folder, as the current user, answering normally.
struct PeerOptions {
    bool hang = false;
    QString runtimeDir; // empty: the test's own
    bool asNobody = false;
    // Where the peer program is run from; empty: the build's own folder. A peer that runs as
    // another user needs a copy it can reach: the build may lie below a private folder.
    QString programFolder;
};

// A window of the given class in a process of its own (tests/platform/messages/window_peer).
class Peer {
public:
    // Blocks until the peer prints a line or ends; a peer that fails to start or dies first leaves
    // m_ready false, so each test asserts ready() before relying on it.
    Peer(const QString& className, const QString& messageName, const PeerOptions& options = {})
    {
        QStringList arguments { className, messageName };
        // Makes the peer keep its window but never answer, for the time-limit test.
        if (options.hang)
            arguments << QStringLiteral("--hang");
        // The peer publishes its socket below XDG_RUNTIME_DIR, so this decides which folder it
        // lands in.
        if (!options.runtimeDir.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), options.runtimeDir);
            m_process.setProcessEnvironment(environment);
        }
        if (options.asNobody) {
            // Runs in the child between fork and exec. The group is dropped before the user,
            // because a process that is no longer root may not change its group; exit code 3 marks
            // a failed switch.
            m_process.setChildProcessModifier([] {
                if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                    ::_exit(3);
            });
        }
        // Only standard output is read for the "ready" line; the peer's error output goes straight
        // to the test's own.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString folder
            = options.programFolder.isEmpty() ? LumiveilTest::TestEnvironment::buildBinDir() : options.programFolder;
        m_process.start(folder + QStringLiteral("/lumiveil_window_peer"), arguments);
        // waitForReadyRead(-1) has no time limit; the loop ends once a whole line is there or the
        // process has stopped.
        while (m_process.state() != QProcess::NotRunning && !m_process.canReadLine())
            m_process.waitForReadyRead(-1);
        m_ready = m_process.readLine().trimmed() == "ready";
    }
    ~Peer()
    {
        m_process.closeWriteChannel(); // the peer ends when its input closes
        // Waits without limit; kill is reached only when waiting fails, such as for a process that
        // never started.
        if (!m_process.waitForFinished(-1))
            m_process.kill();
    }

    bool ready() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }
    // Ends the peer at once, so it gets no chance to remove its own socket file.
    void Kill()
    {
        m_process.kill();
        m_process.waitForFinished(-1);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

// Socket files are neither regular files nor folders, so QDir::System is needed to list them;
// Hidden also takes dot-names, and sorting by name keeps the order stable.
QStringList SocketsIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
}

// Each test gets its own TestEnvironment; its root() and runtimeDir() give the folders the tests
// change.
class CrossProcess : public ::testing::Test {
protected:
    LumiveilTest::TestEnvironment m_env;
};

} // namespace

TEST_F(CrossProcess, BroadcastReachesEveryWindowOfTheClassAndCarriesTheName)
{
    // Registering other names first gives this process numbers unlike the peers' ones.
    RegisterWindowMessage(QStringLiteral("Test.Shift.1"));
    RegisterWindowMessage(QStringLiteral("Test.Shift.2"));
    // The peers use the classes "LumiveilTray", "lumiveiltray" and "LumiveilOther"; a broadcast to
    // "LUMIVEILTRAY" must reach the first two and not the third, as class names match without
    // regard to case.
    Peer first(kTrayClass, kRemoveIcon);
    Peer second(QStringLiteral("lumiveiltray"), kRemoveIcon);
    Peer other(QStringLiteral("LumiveilOther"), kRemoveIcon);
    ASSERT_TRUE(first.ready() && second.ready() && other.ready());

    QList<LRESULT> results;
    QString error;
    // The arguments are class, message name, wParam, lParam, time limit in milliseconds, then
    // optional lists for the answers and the error; the return value is the number of windows that
    // answered.
    EXPECT_EQ(BroadcastToClass(QStringLiteral("LUMIVEILTRAY"), kRemoveIcon, 3, 0, 5000, &results, &error), 2)
        << error.toStdString();
    // The expected answers fit ten for each message the window has counted, this one included,
    // plus wParam: 10 + 3 = 13 now, then 20 + 4 = 24 below.
    EXPECT_EQ(results, (QList<LRESULT> { 13, 13 }));
    results.clear();
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 4, 0, 5000, &results), 2);
    EXPECT_EQ(results, (QList<LRESULT> { 24, 24 })) << "each window counts its own messages";
    results.clear();
    EXPECT_EQ(BroadcastToClass(QStringLiteral("LumiveilOther"), kRemoveIcon, 0, 0, 5000, &results), 1);
    EXPECT_EQ(results, (QList<LRESULT> { 10 }));
    EXPECT_EQ(BroadcastToClass(QStringLiteral("NoSuchClass"), kRemoveIcon, 0, 0, 5000), 0);
}

TEST_F(CrossProcess, AMessageTheReceiverNeverRegisteredIsAnsweredWithZero)
{
    Peer peer(kTrayClass, kRemoveIcon);
    ASSERT_TRUE(peer.ready());
    QList<LRESULT> results;
    // The name is one the peer never registered, so the peer answers 0 and does not count the
    // message; the next answer is therefore 10 + 5 = 15, not 25.
    EXPECT_EQ(
        BroadcastToClass(kTrayClass, QStringLiteral("507A022C11274B35BA6092269D89A0EF"), 5, 0, 5000, &results), 1);
    EXPECT_EQ(results, (QList<LRESULT> { 0 }));
    results.clear();
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 5, 0, 5000, &results), 1);
    EXPECT_EQ(results, (QList<LRESULT> { 15 })) << "the unknown message must not have been counted";
}

TEST_F(CrossProcess, SocketsOfEndedProcessesAreSkippedAndRemoved)
{
    const QString folder = OwnWindowFolder();
    Peer survivor(kTrayClass, kRemoveIcon);
    auto victim = std::make_unique<Peer>(kTrayClass, kRemoveIcon);
    ASSERT_TRUE(survivor.ready() && victim->ready());
    // Socket files are named class.pid.serial.sock with the class in lower case, so this prefix
    // picks out the victim's file only.
    const QString victimPrefix = QStringLiteral("lumiveiltray.%1.").arg(victim->pid());
    victim->Kill(); // leaves its socket behind
    ASSERT_EQ(SocketsIn(folder).filter(victimPrefix).size(), 1);

    // Only the survivor answers; the broadcast also removes the dead peer's socket file, leaving
    // exactly one file in the folder.
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 0, 0, 5000), 1);
    EXPECT_TRUE(SocketsIn(folder).filter(victimPrefix).isEmpty());
    EXPECT_EQ(SocketsIn(folder).size(), 1);
}

TEST_F(CrossProcess, AHungWindowDoesNotHoldTheSenderBeyondTheTimeLimit)
{
    // The first peer keeps its window but never answers.
    Peer hung(kTrayClass, kRemoveIcon, PeerOptions { true, {}, false, {} });
    Peer healthy(kTrayClass, kRemoveIcon);
    ASSERT_TRUE(hung.ready() && healthy.ready());
    QElapsedTimer elapsed;
    elapsed.start();
    QList<LRESULT> results;
    // With a 300 ms limit the hung peer is left out and only the healthy one answers, with 10 + 1
    // = 11.
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 1, 0, 300, &results), 1);
    EXPECT_EQ(results, (QList<LRESULT> { 11 }));
    // Generous bound: the point is that the hung window is not waited for without limit.
    EXPECT_LT(elapsed.elapsed(), 30000);
}

TEST_F(CrossProcess, WindowsOfThisProcessArePublishedUntilDestroyed)
{
    const UINT message = RegisterWindowMessage(kRemoveIcon);
    // A window of this very process also publishes a socket; its handler answers wParam + lParam,
    // so 40 and 2 give 42.
    WindowThread worker([message](UINT m, WPARAM wParam,
                            LPARAM lParam) { return m == message ? static_cast<LRESULT>(wParam + lParam) : 0; },
        kTrayClass);
    ASSERT_TRUE(IsWindow(worker.hwnd()));
    QList<LRESULT> results;
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 40, 2, 5000, &results), 1);
    EXPECT_EQ(results, (QList<LRESULT> { 42 }));
    EXPECT_EQ(SocketsIn(OwnWindowFolder()).size(), 1);

    // Destroying the window removes its socket, after which a broadcast finds no window.
    worker.Quit(); // destroys the window on its thread
    EXPECT_TRUE(SocketsIn(OwnWindowFolder()).isEmpty());
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 0, 0, 5000), 0);

    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(OwnWindowFolder()).constData(), &info), 0);
    // The window folder must be readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CrossProcess, RootReachesTheWindowsOfOtherUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // <root>/65534 is nobody's runtime folder; the peer runs as nobody.
    const QString roots = m_env.root() + QStringLiteral("/roots");
    const QString nobodyRuntime = roots + QStringLiteral("/65534");
    ASSERT_TRUE(QDir().mkpath(nobodyRuntime));
    for (const QString& path : { m_env.root(), roots })
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0711), 0);
    ASSERT_EQ(::chown(QFile::encodeName(nobodyRuntime).constData(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(nobodyRuntime).constData(), 0700), 0);

    // The peer program is copied to a folder anyone may read, because a process that has dropped
    // to uid 65534 may be unable to reach the build folder.
    const QString programs = m_env.root() + QStringLiteral("/programs");
    ASSERT_TRUE(QDir().mkpath(programs));
    ASSERT_EQ(::chmod(QFile::encodeName(programs).constData(), 0755), 0);
    ASSERT_TRUE(QFile::copy(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/lumiveil_window_peer"),
        programs + QStringLiteral("/lumiveil_window_peer")));
    Peer peer(kTrayClass, kRemoveIcon, PeerOptions { false, nobodyRuntime, true, programs });
    ASSERT_TRUE(peer.ready());
    // A broadcast searches only the current user's runtime folder unless LUMIVEIL_RUNTIME_ROOTS
    // names more roots.
    EXPECT_EQ(BroadcastToClass(kTrayClass, kRemoveIcon, 0, 0, 5000), 0) << "not among the searched roots yet";

    ::setenv("LUMIVEIL_RUNTIME_ROOTS", QFile::encodeName(roots).constData(), 1);
    QList<LRESULT> results;
    const int answered = BroadcastToClass(kTrayClass, kRemoveIcon, 7, 0, 5000, &results);
    ::unsetenv("LUMIVEIL_RUNTIME_ROOTS");
    EXPECT_EQ(answered, 1);
    // The peer counted one message, so 10 + 7 = 17.
    EXPECT_EQ(results, (QList<LRESULT> { 17 }));
}

namespace {

// Connects to the socket from a child process (as `uid` when given), sends one request and
// reports by exit code: 1 = got a reply, 0 = refused (hung up), 2 = could not connect.
int AskFromChild(const QByteArray& path, const QByteArray& request, bool asNobody)
{
    // The address is filled in before fork, so the child does as little as possible. A caller that
    // is refused sees the connection closed before a full reply arrives, which gives exit code 0.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const pid_t child = ::fork();
    // Exit code 3 means the switch to uid 65534 failed; the parent hands it back unchanged.
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(2);
        ::send(fd, request.constData(), request.size(), MSG_NOSIGNAL);
        char reply[WindowWire::kReplyBytes];
        // MSG_WAITALL waits for the whole reply or for the peer to hang up, so a short count means
        // the request was refused.
        const ssize_t got = ::recv(fd, reply, sizeof(reply), MSG_WAITALL);
        ::_exit(got == WindowWire::kReplyBytes ? 1 : 0);
    }
    int status = 0;
    // A failed fork, a failed wait or a child ended by a signal all give -1, which none of the
    // expected codes match.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST_F(CrossProcess, ACallerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const UINT message = RegisterWindowMessage(kRemoveIcon);
    WindowThread worker([message](UINT m, WPARAM, LPARAM) { return m == message ? LRESULT(1) : 0; }, kTrayClass);
    // The worker is the only window of this process, so exactly one socket is expected in the
    // folder.
    const QString folder = OwnWindowFolder();
    const QStringList sockets = SocketsIn(folder);
    ASSERT_EQ(sockets.size(), 1);
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + sockets.front());
    // Open the file system up, so that only the credential check stands in the way.
    for (const QString& dir : { m_env.root(), m_env.runtimeDir(), folder })
        ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0711), 0);
    // Every other barrier is opened, so if uid 65534 is turned away it can only be by the socket's
    // own check of the caller.
    ASSERT_EQ(::chmod(path.constData(), 0777), 0);

    const QByteArray request = WindowWire::EncodeRequest({ kRemoveIcon, 0, 0 });
    EXPECT_EQ(AskFromChild(path, request, false), 1) << "the same user must be answered";
    EXPECT_EQ(AskFromChild(path, request, true), 0) << "nobody must be refused";
    worker.Quit();
    // After Quit no more messages can arrive; only the root caller's request may have reached the
    // window procedure, so the message appears exactly once.
    const auto received = worker.window().received();
    EXPECT_EQ(
        std::count_if(received.begin(), received.end(), [&](const Received& r) { return r.message == message; }), 1);
}
