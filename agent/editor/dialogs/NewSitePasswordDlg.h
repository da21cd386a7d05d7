#pragma once

// CNewSitePasswordDlg: asks for a new password when a network's security check demands one.
// OK is offered only when both boxes are filled, and closes the window only when they agree;
// otherwise an error box says so and the confirmation is typed again.

#include "agent/editor/look/CustomDlg.h"

class CUser;
class QLineEdit;
class QPushButton;

namespace Editor {

class CNewSitePasswordDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 247;
    static constexpr int kIdText = 1083;
    static constexpr int kIdNewPassword = 1075;
    static constexpr int kIdConfirmPassword = 1076;

    explicit CNewSitePasswordDlg(const CUser& account, QWidget* parent = nullptr);
    // Wipes the password copies the dialog still holds.
    ~CNewSitePasswordDlg() override;

    static QString MismatchText();

    // After OK: the new password, handed over once (the dialog keeps no copy afterwards).
    QString TakePassword();

public slots:
    void accept() override;
    void done(int result) override;

private:
    void UpdateOk();
    void ClearBoxes();

    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmPassword = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_password;
};

} // namespace Editor
