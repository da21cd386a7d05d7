#pragma once

// The local end of cross-process calls: private socket folders, same-user checks on every
// connection, and starting a server program detached from its client.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace Platform::Com {

// The user's runtime folder: $XDG_RUNTIME_DIR, else /tmp/lumiveil-<uid> made private.
QString RuntimeFolder(QString* error = nullptr);

// Makes sure path is a folder owned by this user with mode 0700 (creating it, and tightening
// the mode of one of ours). A symbolic link or another user's folder gives false.
bool EnsurePrivateFolder(const QString& path, QString* error = nullptr);

// Whether a peer with these credentials may talk to us: only our own effective user.
bool IsAllowedPeer(uid_t peerUid, uid_t ownUid);
// Reads the peer's credentials (SO_PEERCRED) and applies IsAllowedPeer.
bool CheckPeer(int fd, pid_t* peerPid = nullptr);

// A listening Unix-domain socket at path (a stale socket file is replaced, a live one is
// not: -1 then). The socket file is made 0600.
int ListenUnix(const QString& path, QString* error = nullptr);
// A connected socket, or -1. The server's credentials are checked too.
int ConnectUnix(const QString& path);

// The argument on a started server's command line that names the process whose request started
// it ("-LumiveilClientPid=<pid>"): the process that owns it, for clean-ups that must spare
// another live client's server. The command line, not the environment: a server that holds
// passwords is not dumpable, and then the kernel lets other processes of the same user read
// its command line but not its environment.
inline constexpr char kClientPidArgument[] = "-LumiveilClientPid=";

// Starts program with args in a new session, not as our child (so no zombie stays behind for
// the process list). extraEnv is "NAME=value" entries added to our environment. When readyFd
// is given it receives the read end of a pipe whose write end the program finds in the
// environment variable LUMIVEIL_READY_FD and writes one byte to once it serves; the pipe
// reaches end of file without a byte when the program dies first. The program's standard
// streams are /dev/null (its errors go to ours only when LUMIVEIL_SERVER_STDERR is set).
bool SpawnDetached(const QString& program, const QStringList& args, const QStringList& extraEnv, int* readyFd,
    QString* error = nullptr);
// Waits for the ready byte; false on end of file or after timeoutMs.
bool WaitReady(int readyFd, int timeoutMs);
// Called by a started program once it serves: writes the ready byte if it was asked for.
void SignalReady();

} // namespace Platform::Com
