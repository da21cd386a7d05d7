#pragma once

// The dialogs that belong to logging in, as the engine and the run controller use them. The
// user-interface library draws them; tests script them.

#include "agent/engine/EngineInterfaces.h"

#include <QByteArray>
#include <QString>

class CUser;

namespace Login {

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

// The browser dialog (CBrowserDlg) as the login needs it: shown modally while a callback
// polls every 500 ms, and closed from outside when the action that opened it goes away.
class IBrowserDlg : public Engine::IBrowserDialog {
public:
    virtual bool IsOpen() const = 0;
    // Ends the modal loop with result (kIdOk, kIdCancel).
    virtual void Close(int result) = 0;

protected:
    ~IBrowserDlg() = default;
};

// CNewSitePasswordDlg: asks for a new site password for account (caption "Create a Unique
// [ORGNAME] Password"). kIdOk with *newPassword filled (both entries equal), or kIdCancel.
class INewSitePasswordDlg {
public:
    virtual int DoModal(const CUser& account, QString* newPassword) = 0;

protected:
    ~INewSitePasswordDlg() = default;
};

// CLoginDlg: the account chooser, opened by the run controller.
class ILoginDlg {
public:
    struct Result {
        QString network;
        // 1: an existing stored account (id), 0: another user (e-mail and password typed).
        int existing = 0;
        QString id;
        QString email;
        QString password;
    };
    // failed: the previous login was refused (refusedEmail is shown); simple: only e-mail and
    // password. kIdOk with *result filled, or kIdCancel.
    virtual int DoModal(int failed, int simple, const QString& refusedEmail, Result* result) = 0;

protected:
    ~ILoginDlg() = default;
};

// CPreLoginDlg: the notice before reading; skipped (as confirmed) when the current user's
// DWORD "SkipLoginAlert" is non-zero. Returns the dialog's result; the run starts anyway.
class IPreLoginDlg {
public:
    virtual int DoModal(const QString& network) = 0;

protected:
    ~IPreLoginDlg() = default;
};

// CLinkedInCaptchaDlg: the security check a sign-in form asks for (an image of a code that a
// person types). The login reads the image from its own page (CaptchaImage.h), so the session
// that asked for the check is the one that shows it.
class ICaptchaDlg {
public:
    virtual ~ICaptchaDlg() = default;
    // Shows the check's image (PNG/JPEG bytes, read from the page) and returns true with the
    // typed answer, false when the person cancelled or nobody can be asked.
    virtual bool Ask(const QString& network, const QByteArray& image, QString* answer) = 0;
};

} // namespace Login
