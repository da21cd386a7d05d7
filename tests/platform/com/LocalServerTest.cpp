#include "ComTestSupport.h"

#include "platform/com/Activation.h"
#include "platform/com/Peer.h"
#include "platform/com/Wire.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/un.h>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Platform::Com;
using namespace ComTest;

namespace {

// Waits for a process that is not our child to end.
bool waitForExit(pid_t pid, int timeoutMs)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p { fd, POLLIN, 0 };
    const int n = ::poll(&p, 1, timeoutMs);
    ::close(fd);
    return n == 1;
}

class LocalServerTest : public ComFixture {
protected:
    static pid_t serverPid(IDispatch* thing)
    {
        CVariant pid;
        if (FAILED(GetProperty(thing, QStringLiteral("Pid"), &pid)))
            return -1;
        return pid_t(pid.toInt());
    }
    QString socketPath() const { return ComSocketFolder() + QLatin1Char('/') + StringFromGUID(CLSID_TestLocal); }

    // Sends one raw frame and reports whether the server closed the connection.
    static bool serverHangsUpAfter(int fd, const QByteArray& payload)
    {
        Wire::WriteFrame(fd, payload);
        QByteArray reply;
        return !Wire::ReadFrame(fd, &reply);
    }
};

TEST_F(LocalServerTest, StartedOnDemandAndCalledAcrossTheSocket)
{
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const pid_t pid = serverPid(thing.Get());
    ASSERT_GT(pid, 0);
    EXPECT_NE(pid, ::getpid());

    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(ComSocketFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(PutProperty(thing.Get(), QStringLiteral("Name"), CVariant(QStringLiteral("renamed"))), S_OK);
    CVariant name;
    ASSERT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), S_OK);
    EXPECT_EQ(name.toString(), QStringLiteral("renamed"));
    CVariant total;
    ASSERT_EQ(
        CallMethod(thing.Get(), QStringLiteral("Add"), { CVariant(40), CVariant(QStringLiteral("2")) }, &total), S_OK);
    EXPECT_EQ(total.toInt(), 42);
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Missing"), &name), DISP_E_UNKNOWNNAME);

    // An object handed out by a call is itself a proxy, and its reference goes back when it dies.
    CVariant child;
    ASSERT_EQ(CallMethod(thing.Get(), QStringLiteral("Child"), { CVariant(QStringLiteral("kid")) }, &child), S_OK);
    ASSERT_EQ(child.type(), CVariant::Type::Object);
    CVariant childName, live;
    ASSERT_EQ(GetProperty(child.toDispatch().Get(), QStringLiteral("Name"), &childName), S_OK);
    EXPECT_EQ(childName.toString(), QStringLiteral("kid"));
    ASSERT_EQ(GetProperty(thing.Get(), QStringLiteral("LiveObjects"), &live), S_OK);
    EXPECT_EQ(live.toInt(), 2);
    child = CVariant();
    ASSERT_EQ(GetProperty(thing.Get(), QStringLiteral("LiveObjects"), &live), S_OK);
    EXPECT_EQ(live.toInt(), 1);

    // A second object comes from the same running server.
    ComPtr<IDispatch> second;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &second), S_OK);
    EXPECT_EQ(serverPid(second.Get()), pid);

    // An interface without a proxy cannot be asked for.
    ComPtr<IUnknown> other;
    EXPECT_EQ(thing->QueryInterface(IID_ITestThing, other.ReceiveVoid()), E_NOINTERFACE);
}

TEST_F(LocalServerTest, ServerEndsAfterItsLastObjectIsReleasedAndStartsAgain)
{
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const pid_t pid = serverPid(thing.Get());
    ASSERT_GT(pid, 0);
    CVariant child;
    ASSERT_EQ(CallMethod(thing.Get(), QStringLiteral("Child"), {}, &child), S_OK);
    thing = nullptr;
    // The child still holds the server.
    EXPECT_FALSE(waitForExit(pid, 600));
    child = CVariant();
    EXPECT_TRUE(waitForExit(pid, 10000));

    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const pid_t next = serverPid(thing.Get());
    EXPECT_GT(next, 0);
    EXPECT_NE(next, pid);
}

// A server outlives its client, so it must not hold the client's standard streams: whoever
// reads them (a shell pipe, a test runner) would wait for the server to end.
TEST_F(LocalServerTest, AServerHoldsNoneOfItsClientsStreams)
{
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const pid_t pid = serverPid(thing.Get());
    ASSERT_GT(pid, 0);
    for (int fd = 0; fd <= 2; ++fd) {
        SCOPED_TRACE(fd);
        EXPECT_EQ(
            QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)).symLinkTarget(), QStringLiteral("/dev/null"));
    }
}

TEST_F(LocalServerTest, KilledServerMakesCallsFailCleanly)
{
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const pid_t pid = serverPid(thing.Get());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(waitForExit(pid, 10000));
    CVariant name;
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), RPC_E_DISCONNECTED);
    EXPECT_EQ(thing->Invoke(1, DISPATCH_PROPERTYGET, {}, &name), RPC_E_DISCONNECTED);
    thing = nullptr; // releasing a dead proxy is harmless

    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    EXPECT_NE(serverPid(thing.Get()), pid);
}

// A server that stops answering (stopped, hung) fails the call on the call time-out instead of
// holding the caller for ever; the connection is given up, and once the stopped server is
// killed (the engine's stray-host clean-up) a new one serves.
TEST_F(LocalServerTest, StoppedServerFailsTheCallOnTheTimeOutAndANewServerServesAfterIt)
{
    qputenv("LUMIVEIL_COM_CALL_TIMEOUT_MS", "700");
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    qunsetenv("LUMIVEIL_COM_CALL_TIMEOUT_MS");
    const pid_t pid = serverPid(thing.Get());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);

    // Without a time-out the call would never return: it runs beside a guard that kills the
    // stopped server after a while, which then shows as a disconnection instead of a time-out.
    auto call = std::async(std::launch::async, [&] {
        CVariant name;
        return GetProperty(thing.Get(), QStringLiteral("Name"), &name);
    });
    const bool returned = call.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned)
        ::kill(pid, SIGKILL);
    EXPECT_TRUE(returned) << "the call waited on the stopped server";
    EXPECT_EQ(call.get(), RPC_E_TIMEOUT);
    // The connection is given up: a late reply must not answer the next call.
    CVariant name;
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), RPC_E_DISCONNECTED);
    thing = nullptr;

    ::kill(pid, SIGKILL);
    ASSERT_TRUE(waitForExit(pid, 10000));
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    EXPECT_NE(serverPid(thing.Get()), pid);
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), S_OK);
}

TEST_F(LocalServerTest, PeerThatSendsNonsenseIsDisconnected)
{
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);

    QByteArray unknownObject;
    Wire::InvokeCall call;
    call.object = 987654;
    ASSERT_TRUE(Wire::EncodePayload(std::uint8_t(Wire::Op::Invoke), call, &unknownObject));
    const QByteArray nonsense[] = { QByteArray("\x63garbage"), QByteArray(1, char(Wire::Op::Invoke)), unknownObject };
    for (const QByteArray& payload : nonsense) {
        const int fd = ConnectUnix(socketPath());
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(serverHangsUpAfter(fd, payload));
        ::close(fd);
    }
    // An absurd length prefix.
    const int fd = ConnectUnix(socketPath());
    ASSERT_GE(fd, 0);
    const std::uint32_t huge = 0xFFFFFFF0u;
    ASSERT_EQ(::send(fd, &huge, 4, MSG_NOSIGNAL), 4);
    char byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    ::close(fd);

    // The well-behaved client is still served.
    CVariant name;
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), S_OK);
}

TEST(PeerCheck, OnlyTheSameUserIsAllowed)
{
    struct Case {
        uid_t peer, own;
        bool allowed;
    };
    const Case cases[]
        = { { 1000, 1000, true }, { 0, 1000, false }, { 1000, 0, false }, { 65534, 0, false }, { 0, 0, true } };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedPeer(c.peer, c.own), c.allowed) << c.peer << " " << c.own;
}

TEST_F(LocalServerTest, ForeignUserIsRefusedByTheServer)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ComPtr<IDispatch> thing;
    ASSERT_EQ(CoCreateInstance(CLSID_TestLocal, CLSCTX_ALL, IID_IDispatch, &thing), S_OK);
    const QString path = socketPath();
    const QByteArray native = QFile::encodeName(path);
    // Open the way to the socket for the other user, so that only the credential check stands.
    // Only the test's own folders are opened, and their modes are put back afterwards.
    std::vector<std::pair<QByteArray, mode_t>> opened;
    for (QString dir = QFileInfo(path).absolutePath(); dir.startsWith(m_env.root());
         dir = QFileInfo(dir).absolutePath()) {
        struct stat st { };
        ::stat(QFile::encodeName(dir).constData(), &st);
        opened.emplace_back(QFile::encodeName(dir), st.st_mode & 07777);
    }
    for (const auto& [dir, mode] : opened)
        ::chmod(dir.constData(), 0711);
    ::chmod(native.constData(), 0666);

    QByteArray hello;
    ASSERT_TRUE(Wire::EncodePayload(std::uint8_t(Wire::Op::Hello), Wire::HelloCall {}, &hello));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, native.constData(), size_t(native.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(11);
        Wire::WriteFrame(fd, hello);
        QByteArray reply;
        ::_exit(Wire::ReadFrame(fd, &reply) ? 12 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const auto& [dir, mode] : opened)
        ::chmod(dir.constData(), mode);
    ::chmod(native.constData(), 0600);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no setuid, 11: could not connect, 12: the server answered";

    CVariant name;
    EXPECT_EQ(GetProperty(thing.Get(), QStringLiteral("Name"), &name), S_OK);
}

} // namespace
