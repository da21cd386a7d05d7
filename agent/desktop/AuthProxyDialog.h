#pragma once

// CAuthProxyDialog: the proxy server refused the agent's call to its service and asks for a
// user name and password. The prompt names the proxy (its host, with the proxy's realm in
// brackets when it gave one); OK hands the two entries over, Cancel and closing the window give
// none.
//
// CAuthProxyPrompt is how the agent's queries reach it (IProxyCredentialsDialog). They ask from
// their worker thread, so the dialog is shown on the application's thread while the worker waits;
// a worker that is asked to stop while it waits gives up at once (the dialog goes away with it),
// so that stopping a query never waits for a person.

#include "agent/editor/look/CustomDlg.h"
#include "agent/server/ProxyCredentials.h"

#include <QString>

#include <memory>

class QLineEdit;

namespace Desktop {

class CAuthProxyDialog : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1001;
    static constexpr int kIdUser = 201;
    static constexpr int kIdPassword = 202;
    static constexpr int kIdPrompt = 203;
    // The prompt's text; "%s" becomes the proxy's name.
    static QString PromptFormat();

    explicit CAuthProxyDialog(const QString& proxy, QWidget* parent = nullptr);
    ~CAuthProxyDialog() override;

    // After OK: what was typed. The password is secret: never log it.
    QString User() const { return m_user; }
    QString Password() const { return m_password; }

public slots:
    void accept() override;

private:
    QLineEdit* m_userBox = nullptr;
    QLineEdit* m_passwordBox = nullptr;
    QString m_user;
    QString m_password;
};

class CAuthProxyPrompt final : public IProxyCredentialsDialog {
public:
    // False when cancelled, when the process has no widgets application, or when the calling
    // worker was asked to stop before the person answered.
    bool Ask(const QString& prompt, QString* user, QString* password) override;
};

} // namespace Desktop
