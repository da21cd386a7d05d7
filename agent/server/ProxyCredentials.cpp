/*
 * Shows the installed proxy credentials dialog at most once per process, guarded across processes
 * by a no-wait named lock. It saves the first credentials that SaveVerified accepts.
 */
#include "agent/server/ProxyCredentials.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/NamedMutex.h"
#include "common/SecureWipe.h"

#include <atomic>

namespace {

constexpr char kDialogMutexName[] = "Vantorel.AuthProxyDialog.Mutex";
constexpr int kAttempts = 3;

IProxyCredentialsDialog* g_dialog = nullptr;
// Raised once the dialog's lock was obtained, never lowered: the person is asked at most once in
// the life of the process.
std::atomic<int> g_asked { 0 };

} // namespace

IProxyCredentialsDialog* SetProxyCredentialsDialog(IProxyCredentialsDialog* dialog)
{
    IProxyCredentialsDialog* previous = g_dialog;
    g_dialog = dialog;
    return previous;
}

QString ProxyCredentialsPrompt(const QString& host, const QString& realm)
{
    return realm.isEmpty() ? host : host + QStringLiteral(" (") + realm + u')';
}

void ResetProxyCredentialsAskedForTesting()
{
    g_asked.store(0);
}

bool AskProxyCredentials(int scheme, const QString& host, int port, const QString& realm)
{
    if (g_asked.load() != 0)
        return false;
    CNoWaitNamedMutexLock lock(QString::fromLatin1(kDialogMutexName));
    if (!lock.IsLocked())
        return false;
    // The flag is raised once the lock is held but before the host and dialog checks. A call with
    // no host or no dialog therefore still uses up the single chance.
    g_asked.store(1);
    if (host.isEmpty() || !g_dialog)
        return false;

    CAuthProxyInfo record;
    record.scheme = scheme;
    record.host = host;
    record.port = port;
    const QString prompt = ProxyCredentialsPrompt(host, realm);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QString user;
        QString password;
        // Cancel or closing the dialog ends the attempts at once, without using up the remaining
        // tries.
        if (!g_dialog->Ask(prompt, &user, &password))
            break;
        record.user = user;
        record.password = password;
        // The plain password is wiped from the local copy and from the record right after use. The
        // record is wiped whether or not saving succeeded.
        Hardening::SecureWipe(password);
        const bool saved = record.SaveVerified();
        Hardening::SecureWipe(record.password);
        if (saved)
            return true;
    }
    return false;
}
