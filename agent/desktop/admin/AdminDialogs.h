#pragma once

// The administrator lock's three windows. Each wears the product's frame (its title is the
// product name); the caption each window was designed with is its CaptionText().
//
//   CAdminLoginDlg            the password prompt, plain or headed "Wrong administrator
//                             password!"; the caller compares what was typed
//   CAdminCorruptedDlg        the profile cannot be read: define the password (confirmed) and
//                             the optional e-mail again
//   CAdminChangePasswordDlg   old, new and confirmed password, checked against the profile
//
// A failed check says why in an error box, empties the field at fault, gives it the focus and
// keeps the window open. Empty passwords are accepted everywhere: they lift the lock.

#include "agent/accounts/AdminCheck.h"
#include "agent/editor/look/CustomDlg.h"

#include "common/Admin.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Desktop {

// The control ids the three windows share.
namespace AdminIds {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kEmail = 1074;
inline constexpr int kPassword = 1075; // the (new) password
inline constexpr int kConfirm = 1076;
inline constexpr int kPasswordLabel = 1077; // the login's label; the change window's old password
inline constexpr int kConfirmLabel = 1078;
inline constexpr int kHeader = 1083;
inline constexpr int kForgot = 1100;
} // namespace AdminIds

// The text of a failed check (strings 144, 154, 155); empty for Ok.
QString AdminValidationText(AdminLock::Validation validation);

class CAdminLoginDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 141;
    static constexpr int kWrongPasswordDialogId = 142;

    explicit CAdminLoginDlg(IAdminPrompts::LoginForm form, QWidget* parent = nullptr);
    ~CAdminLoginDlg() override;

    static QString CaptionText();
    int DialogId() const { return m_dialogId; }
    // After OK: what was typed. Secret: never log it.
    QString Password() const { return m_password; }

signals:
    // "Forgot My Password..." was pressed; the window stays open.
    void forgotPasswordRequested();

public slots:
    void accept() override;

private:
    int m_dialogId = kDialogId;
    QLineEdit* m_passwordBox = nullptr;
    QString m_password;
};

class CAdminCorruptedDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 143;

    explicit CAdminCorruptedDlg(QWidget* parent = nullptr);
    ~CAdminCorruptedDlg() override;

    static QString CaptionText();
    // After OK.
    QString Password() const { return m_password; }
    QString Email() const { return m_email; }

public slots:
    void accept() override;

private:
    QLineEdit* m_passwordBox = nullptr;
    QLineEdit* m_confirmBox = nullptr;
    QLineEdit* m_emailBox = nullptr;
    QString m_password;
    QString m_email;
};

class CAdminChangePasswordDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 145;

    // profile: the loaded profile whose password the old entry must match.
    explicit CAdminChangePasswordDlg(const CAdmin& profile, QWidget* parent = nullptr);
    ~CAdminChangePasswordDlg() override;

    static QString CaptionText();
    // After OK: the new password.
    QString NewPassword() const { return m_newPassword; }

public slots:
    void accept() override;

private:
    CAdmin m_profile;
    QLineEdit* m_oldBox = nullptr;
    QLineEdit* m_newBox = nullptr;
    QLineEdit* m_confirmBox = nullptr;
    QString m_newPassword;
};

} // namespace Desktop
