#pragma once

// Everything the setup program asks a person goes through ISetupPrompts, so that tests script
// the answers. CDialogPrompts is the program's: the password question and message boxes
// captioned with the setup title.

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;

namespace Setup {

class ISetupPrompts {
public:
    virtual ~ISetupPrompts() = default;
    // The administrator's password; nullopt when the person cancels.
    virtual std::optional<QString> AskPassword(QWidget* parent) = 0;
    // A message with the error icon.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // "Are you sure you want to abort this installation?", No by default.
    virtual bool ConfirmAbort(QWidget* parent) = 0;
};

// The password question: "Enter parental control password:", a password field, OK, Cancel.
class CFacebookAdminPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFacebookAdminPasswordDlg(QWidget* parent = nullptr);
    QString Password() const;

private:
    QLineEdit* m_password = nullptr;
};

class CDialogPrompts final : public ISetupPrompts {
public:
    std::optional<QString> AskPassword(QWidget* parent) override;
    void ShowError(QWidget* parent, const QString& text) override;
    bool ConfirmAbort(QWidget* parent) override;
};

// The welcome page's check: true when no administrator password is set (no profile, or an
// empty password), or when the person gives exactly the stored one (case-sensitive). A wrong
// password is said with "Wrong password!" and gives false, as does Cancel; the person may try
// again as often as they like.
bool CheckAdministratorPassword(ISetupPrompts& prompts, QWidget* parent);

} // namespace Setup
