#pragma once

// Asking the person for proxy credentials after the proxy refused the check-in (407).

#include <QString>

// What shows the credentials dialog. The desktop installs its Qt dialog; with none installed
// (no display) nobody is asked.
class IProxyCredentialsDialog {
public:
    virtual ~IProxyCredentialsDialog() = default;
    // Shows the dialog modally. prompt names the proxy: its host, or "host (realm)" when the
    // proxy gave a realm; the dialog puts it into its own sentence. True with OK, the typed
    // user name and password filled in; false with Cancel or when the window was closed.
    virtual bool Ask(const QString& prompt, QString* user, QString* password) = 0;
};

// Installs the dialog (null removes it); returns the one installed before. Not locked: install
// it before the agent's queries start.
IProxyCredentialsDialog* SetProxyCredentialsDialog(IProxyCredentialsDialog* dialog);

// At most once in the life of the process and never in two processes at once (the named lock
// "Vantorel.AuthProxyDialog.Mutex"): asks up to three times for credentials for the proxy at
// host:port and stores the first set the proxy accepts (CAuthProxyInfo::SaveVerified). True
// when credentials were stored. False without asking when this process asked before, another
// holds the lock, no host is known or no dialog is installed.
bool AskProxyCredentials(int scheme, const QString& host, int port, const QString& realm);

// The text that names the proxy in the dialog: host, or host + " (" + realm + ")".
QString ProxyCredentialsPrompt(const QString& host, const QString& realm);

// Lets a test process ask again, as a new process would.
void ResetProxyCredentialsAskedForTesting();
