// The password prompt of add: typed on a terminal, the password is not echoed; read from a
// file descriptor, it passes through no buffer but one this code wipes.

#include "cli/ctl/CtlCommon.h"

#include "common/SecureWipe.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace Ctl {

namespace {

// A person who gives up at the prompt with Ctrl-C, or whose terminal goes away, must get the
// echo back: these signals restore the terminal before they take their usual course. The
// handler can reach only process-wide state, hence these three.
constexpr std::array<int, 4> kRestoringSignals { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
volatile std::sig_atomic_t g_echoFd = -1;
termios g_savedTerminal {};

void RestoreEchoAndRaise(int signal)
{
    if (g_echoFd >= 0)
        ::tcsetattr(g_echoFd, TCSANOW, &g_savedTerminal);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Turns the echo of a terminal off for its lifetime and back on at the end, on every path.
class CEchoOff {
public:
    enum class State { NotTerminal, Off, Failed };

    explicit CEchoOff(int fd)
    {
        if (fd < 0 || !::isatty(fd) || ::tcgetattr(fd, &m_saved) != 0)
            return;
        g_savedTerminal = m_saved;
        g_echoFd = fd;
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i) {
            struct sigaction action { };
            action.sa_handler = RestoreEchoAndRaise;
            sigemptyset(&action.sa_mask);
            ::sigaction(kRestoringSignals[i], &action, &m_previous[i]);
        }
        m_fd = fd;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Enter is still shown, so the person sees that the line was taken.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops what was typed (and shown) before the prompt, so that it cannot
        // become part of the password.
        m_state = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0 ? State::Off : State::Failed;
    }
    ~CEchoOff()
    {
        if (m_fd < 0)
            return;
        // TCSANOW: nothing typed after the line is thrown away, and nothing waits for
        // output to drain.
        ::tcsetattr(m_fd, TCSANOW, &m_saved);
        g_echoFd = -1;
        for (std::size_t i = 0; i < kRestoringSignals.size(); ++i)
            ::sigaction(kRestoringSignals[i], &m_previous[i], nullptr);
    }
    CEchoOff(const CEchoOff&) = delete;
    CEchoOff& operator=(const CEchoOff&) = delete;

    State Result() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::NotTerminal;
    termios m_saved {};
    std::array<struct sigaction, kRestoringSignals.size()> m_previous {};
};

// Longer lines are refused rather than cut: a cut password would fail at the site for no
// visible reason.
constexpr std::size_t kMaxPasswordBytes = 4096;

// One line from fd, a byte at a time so that nothing after it is taken from the stream (and
// no stdio or Qt buffer ever holds it); the line ends at a line feed (a carriage return before
// it is dropped, as QTextStream::readLine does) or at end of input.
bool ReadLineFromFd(int fd, QString* line, QString* error)
{
    std::array<char, kMaxPasswordBytes> buffer;
    std::size_t used = 0;
    char byte = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = QStringLiteral("cannot read the password: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            ok = false;
            break;
        }
        if (got == 0 || byte == '\n')
            break;
        if (used == buffer.size()) {
            *error = QStringLiteral("the password is longer than %1 bytes").arg(kMaxPasswordBytes);
            ok = false;
            break;
        }
        buffer[used++] = byte;
    }
    if (ok) {
        if (used > 0 && buffer[used - 1] == '\r')
            --used;
        *line = QString::fromUtf8(buffer.data(), qsizetype(used));
    }
    Hardening::SecureWipe(buffer.data(), buffer.size());
    Hardening::SecureWipe(&byte, sizeof byte);
    return ok;
}

} // namespace

bool IsTerminal(const Io& io)
{
    return io.inFd >= 0 && ::isatty(io.inFd);
}

bool ReadPassword(Io& io, const QString& prompt, QString* password, QString* error)
{
    CEchoOff echo(io.inFd);
    switch (echo.Result()) {
    case CEchoOff::State::NotTerminal:
        break;
    case CEchoOff::State::Failed:
        *error = QStringLiteral("the terminal's echo cannot be turned off for the password");
        return false;
    case CEchoOff::State::Off: {
        // The prompt goes to the terminal itself, as the typing does: standard output and
        // standard error stay for the command's results, which scripts read.
        // A terminal opened for reading only shows no prompt; the reading works all the same.
        const QByteArray text = prompt.toLocal8Bit();
        [[maybe_unused]] const ssize_t written = ::write(io.inFd, text.constData(), size_t(text.size()));
        break;
    }
    }
    if (io.inFd >= 0)
        return ReadLineFromFd(io.inFd, password, error);
    *password = io.in.readLine();
    return true;
}

} // namespace Ctl
