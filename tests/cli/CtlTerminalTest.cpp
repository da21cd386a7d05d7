// The password prompts on a terminal (add's account password, the administrator password): a pseudo-terminal stands in
// for the person's, and a typist thread plays the person.

#include "CtlFixture.h"

#include "common/Admin.h"

#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using CtlRun::Result;

// Both ends of a pseudo-terminal with the usual line discipline (echo on, lines edited).
class PseudoTerminal {
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios mode {};
        if (m_slave >= 0 && ::tcgetattr(m_slave, &mode) == 0) {
            mode.c_lflag |= ECHO | ICANON;
            ::tcsetattr(m_slave, TCSANOW, &mode);
        }
    }
    ~PseudoTerminal()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }

    bool Ready() const { return m_slave >= 0; }
    int Master() const { return m_master; }
    int Slave() const { return m_slave; }
    bool EchoOn() const
    {
        termios mode {};
        return ::tcgetattr(m_slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    }
    char KillCharacter() const
    {
        termios mode {};
        return ::tcgetattr(m_slave, &mode) == 0 ? char(mode.c_cc[VKILL]) : '\x15';
    }

    // What the terminal shows, read until text appears or nothing more comes within
    // timeoutMs.
    QByteArray ReadShown(const QByteArray& until, int timeoutMs)
    {
        QByteArray shown;
        while (until.isEmpty() || !shown.contains(until)) {
            pollfd ready { m_master, POLLIN, 0 };
            if (::poll(&ready, 1, timeoutMs) <= 0)
                break;
            char buffer[256];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            shown.append(buffer, got);
        }
        return shown;
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

TEST_F(CtlFixture, PasswordTypedOnATerminalIsNotEchoedAndEchoComesBack)
{
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    ASSERT_TRUE(terminal.EchoOn());

    // The person waits for the prompt, then types a password, thinks better of it, erases the
    // line and presses Enter: the command reads an empty line and stops before any login.
    bool echoWhileTyping = true;
    QByteArray shownBeforeTyping;
    std::thread person([&] {
        shownBeforeTyping = terminal.ReadShown("password for new@example.com at Facebook: ", 30000);
        echoWhileTyping = terminal.EchoOn();
        const QByteArray typed = QByteArray("secret-typed") + terminal.KillCharacter() + '\n';
        [[maybe_unused]] const ssize_t written = ::write(terminal.Master(), typed.constData(), size_t(typed.size()));
    });
    // Standard input as lumiveilctl's main opens it: a stream over a FILE.
    FILE* input = ::fdopen(::dup(terminal.Slave()), "r");
    ASSERT_NE(input, nullptr);
    Result r;
    {
        QTextStream in(input);
        r = CtlRun::Ctl({ "add", "Facebook", "new@example.com" }, in, terminal.Slave());
    }
    person.join();
    ::fclose(input);

    EXPECT_TRUE(shownBeforeTyping.endsWith("password for new@example.com at Facebook: "))
        << shownBeforeTyping.toStdString();
    EXPECT_FALSE(echoWhileTyping);
    const QByteArray shownAfter = terminal.ReadShown(QByteArray(), 200);
    EXPECT_FALSE(shownAfter.contains("secret")) << shownAfter.toStdString();
    // The prompt stays on the terminal: standard output and error carry no trace of it.
    EXPECT_FALSE(r.out.contains(QStringLiteral("password for")));
    EXPECT_EQ(r.code, Ctl::kExitError);
    EXPECT_EQ(r.err, QStringLiteral("lumiveilctl: no password on standard input\n"));
    // The failure path gave the echo back.
    EXPECT_TRUE(terminal.EchoOn());
}

// Runs "add" with stdin a pipe that holds input and is then closed.
Result AddWithPipedInput(const QByteArray& input)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return {};
    const bool written = ::write(pipeEnds[1], input.constData(), size_t(input.size())) == input.size();
    ::close(pipeEnds[1]);
    FILE* stream = ::fdopen(pipeEnds[0], "r");
    if (!written || stream == nullptr) {
        ::close(pipeEnds[0]);
        return {};
    }
    Result r;
    {
        QTextStream in(stream);
        r = CtlRun::Ctl({ "add", "Facebook", "new@example.com" }, in, pipeEnds[0]);
    }
    ::fclose(stream);
    return r;
}

// A password from a pipe is read without prompt or terminal changes. It is read from the
// descriptor into a buffer the command wipes, not through the stream's buffers; a line longer
// than that buffer is refused rather than cut, before any login.
TEST_F(CtlFixture, PipedPasswordsThatAreRefusedBeforeAnyLogin)
{
    const struct {
        QByteArray input;
        QString err;
    } cases[] = {
        { "\n", QStringLiteral("lumiveilctl: no password on standard input\n") },
        { QByteArray(4097, 'x') + '\n', QStringLiteral("lumiveilctl: the password is longer than 4096 bytes\n") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.size());
        const Result r = AddWithPipedInput(c.input);
        EXPECT_EQ(r.code, Ctl::kExitError);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.out.isEmpty()) << "no prompt and no login";
    }
}

} // namespace

namespace {

// A guarded command under the administrator lock asks for its password on the terminal, with
// the echo off, and gives a person who mistypes another try.
TEST_F(CtlFixture, AdministratorPasswordIsAskedOnTheTerminalWithAnotherTry)
{
    CAdmin admin;
    admin.m_password = QStringLiteral("lock-secret");
    ASSERT_TRUE(admin.Save());
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());

    QByteArray firstPrompt;
    QByteArray secondPrompt;
    bool echoWhileTyping = true;
    std::thread person([&] {
        firstPrompt = terminal.ReadShown("administrator password: ", 30000);
        echoWhileTyping = terminal.EchoOn();
        const QByteArray wrong("lock-wrong\n");
        [[maybe_unused]] ssize_t written = ::write(terminal.Master(), wrong.constData(), size_t(wrong.size()));
        secondPrompt = terminal.ReadShown("administrator password: ", 30000);
        const QByteArray right("lock-secret\n");
        written = ::write(terminal.Master(), right.constData(), size_t(right.size()));
    });
    FILE* input = ::fdopen(::dup(terminal.Slave()), "r");
    ASSERT_NE(input, nullptr);
    Result r;
    {
        QTextStream in(input);
        r = CtlRun::Ctl({ "scan" }, in, terminal.Slave());
    }
    person.join();
    ::fclose(input);

    EXPECT_TRUE(firstPrompt.endsWith("administrator password: ")) << firstPrompt.toStdString();
    EXPECT_TRUE(secondPrompt.endsWith("administrator password: ")) << secondPrompt.toStdString();
    EXPECT_FALSE(echoWhileTyping);
    EXPECT_FALSE((firstPrompt + secondPrompt + terminal.ReadShown(QByteArray(), 200)).contains("lock-"));
    EXPECT_EQ(r.code, Ctl::kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.err.count(QStringLiteral("Wrong administrator password!")), 1) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("no accounts to scan"))) << r.out.toStdString();
    EXPECT_TRUE(terminal.EchoOn());
}

} // namespace
