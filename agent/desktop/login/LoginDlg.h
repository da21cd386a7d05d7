#pragma once

// The account chooser: the user picks a network and either one of its stored accounts or a
// new one (e-mail and password). It opens in one of four forms (LoginForm.h); the run
// controller reads the choice once it has closed with OK.

#include "agent/app/RunPrompts.h"
#include "agent/editor/look/CustomDlg.h"

#include <QString>

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace Desktop {

class CLoginDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    // Control ids of the chooser.
    static constexpr std::array<int, 4> kNetworkButtons = { 1267, 1268, 1269, 1270 };
    static constexpr int kNetworkList = 1168;
    static constexpr int kExistingUser = 1071;
    static constexpr int kAnotherUser = 1073;
    static constexpr int kAccountList = 1072;
    static constexpr int kRemove = 1095;
    static constexpr int kEmail = 1074;
    static constexpr int kPassword = 1075;
    static constexpr int kErrorLine = 1083;
    static constexpr int kLogIn = App::IDOK;
    static constexpr int kCancel = App::IDCANCEL;

    // failed: the previous login of runNetwork with refusedEmail was refused; simple: the short
    // form. Reads the stored accounts as it opens.
    CLoginDlg(
        int failed, int simple, const QString& runNetwork, const QString& refusedEmail, QWidget* parent = nullptr);
    ~CLoginDlg() override;

    int Form() const { return m_form; }
    QString ChosenNetwork() const { return m_network; }
    // True in the new-account mode ("Another user", and always in the short forms).
    bool IsAnotherUser() const;

    // Hands the choice over (network, mode, the account's id or the typed e-mail and password)
    // and wipes the password this window still holds.
    void TakeChoice(App::LoginChoice* choice);

    // Chooses a network by its index in the network table, as its button or the list does.
    void ChooseNetwork(int index);

public slots:
    // "Log In": closes with OK unless the choice is incomplete or the network is full.
    void accept() override;

private:
    void BuildControls();
    void BuildNetworkRow(QVBoxLayout* layout);
    void BuildAccountRows(QVBoxLayout* layout);
    void BuildButtonRow(QVBoxLayout* layout);

    void ReloadAccounts();
    void UseAnotherUser(bool another);
    void RemoveSelectedAccount();
    void UpdateControls();
    void RefreshAccessibleNames();
    bool CanLogIn() const;
    QString SelectedAccountId() const;

    int m_form = 0;
    bool m_failed = false;
    QString m_network;

    std::array<QPushButton*, 4> m_networkButtons {};
    QComboBox* m_networkList = nullptr;
    QLabel* m_networkLabel = nullptr;
    QRadioButton* m_existingUser = nullptr;
    QRadioButton* m_anotherUser = nullptr;
    QListWidget* m_accounts = nullptr;
    QPushButton* m_remove = nullptr;
    QLabel* m_emailLabel = nullptr;
    QLineEdit* m_email = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_errorLine = nullptr;
    QPushButton* m_logIn = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace Desktop
