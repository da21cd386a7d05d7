/*
 * Puts the setup program's questions into Qt dialogs and builds the administrator-password check
 * on them. CheckAdministratorPassword depends only on ISetupPrompts, so the same check runs with
 * CDialogPrompts or with scripted answers. The password dialog runs modally and is destroyed when
 * AskPassword returns.
 */
#include "setup/SetupPrompts.h"

#include "setup/SetupTexts.h"

#include "common/Admin.h"
#include "common/SecureWipe.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

namespace Setup {

CFacebookAdminPasswordDlg::CFacebookAdminPasswordDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("passwordQuestion"));
    setWindowTitle(QString::fromLatin1(Text::kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Enter parental control password:"), this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    label->setBuddy(m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(m_password);
    layout->addWidget(buttons);
    // Comes last because it walks only the children that exist at the time of the call.
    ReplaceSetupTokens(this);
}

QString CFacebookAdminPasswordDlg::Password() const
{
    return m_password->text();
}

std::optional<QString> CDialogPrompts::AskPassword(QWidget* parent)
{
    CFacebookAdminPasswordDlg dialog(parent);
    // Cancel and closing the window both give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Password();
}

void CDialogPrompts::ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, SetupTitle(), text);
}

bool CDialogPrompts::ConfirmAbort(QWidget* parent)
{
    return QMessageBox::question(parent, SetupTitle(), QString::fromLatin1(Text::kConfirmAbort),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

bool CheckAdministratorPassword(ISetupPrompts& prompts, QWidget* parent)
{
    CAdmin admin;
    // A profile that cannot be loaded counts as no password, and the person passes without a
    // question.
    if (!admin.Load() || admin.m_password.isEmpty())
        return true;
    const std::optional<QString> typed = prompts.AskPassword(parent);
    if (!typed)
        return false;
    // The typed text goes into a local that is wiped right after the comparison, before any
    // message is shown.
    QString answer = *typed;
    const bool right = answer == admin.m_password;
    Hardening::SecureWipe(answer);
    if (!right)
        prompts.ShowError(parent, QString::fromLatin1(Text::kWrongPassword));
    return right;
}

} // namespace Setup
