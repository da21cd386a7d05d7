// What the account chooser does: the network switch, the two modes with their enabling rules,
// removing a stored account and the checks of "Log In".

#include "agent/desktop/login/LoginDlg.h"

#include "agent/accounts/Networks.h"
#include "agent/accounts/UserStore.h"
#include "agent/desktop/login/LoginForm.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/editor/look/Placeholders.h"
#include "common/SecureWipe.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <vector>

namespace Desktop {

namespace {

// The text the line edit holds, taken out of it: once the edit has let go of its buffer the
// returned string is that buffer's only holder, so wiping it zeroes the password itself.
QString TakeText(QLineEdit* edit)
{
    QString text = edit->text();
    edit->setText(QString());
    return text;
}

} // namespace

CLoginDlg::CLoginDlg(int failed, int simple, const QString& runNetwork, const QString& refusedEmail, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_failed(failed != 0)
{
    QStringList storedIds;
    EnumAllUserIds(&storedIds);
    m_form = LoginFormOf(!storedIds.isEmpty(), simple != 0, m_failed);
    m_network = StartNetwork(m_failed, runNetwork, GetCurrentOrgName());

    BuildControls();
    m_networkList->setCurrentIndex(Networks::IndexOf(m_network));
    FinishSetup(m_network);
    ReloadAccounts();
    if (m_failed) {
        // The user retypes the password of the refused account.
        UseAnotherUser(true);
        m_email->setText(refusedEmail);
        m_password->setFocus();
    }
    RefreshAccessibleNames();
    UpdateControls();
}

CLoginDlg::~CLoginDlg()
{
    QString rest = TakeText(m_password);
    Hardening::SecureWipe(rest);
}

bool CLoginDlg::IsAnotherUser() const
{
    return !m_anotherUser || m_anotherUser->isChecked();
}

void CLoginDlg::ChooseNetwork(int index)
{
    const QString network = Networks::Name(std::size_t(index));
    if (network.isEmpty())
        return;
    // The Windows product checked here that Internet Explorer 9 or later was installed for the
    // networks whose pages needed it. This agent drives Chromium, whose presence the browser
    // host checks when it starts, so a network choice needs no browser check.
    m_network = network;
    {
        const QSignalBlocker quiet(m_networkList);
        m_networkList->setCurrentIndex(index);
    }
    Look::ReplacePlaceholders(this, network);
    ReloadAccounts();
    RefreshAccessibleNames();
    UpdateControls();
}

void CLoginDlg::ReloadAccounts()
{
    if (!m_accounts)
        return;
    m_accounts->clear();
    std::vector<CUser> users;
    LoadUsers(m_network, &users, false);
    const QString lastUsed = GetCurrentUser(m_network);
    for (const CUser& user : users) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(user.m_userName, user.m_email), m_accounts);
        item->setData(Qt::UserRole, user.m_id);
        if (!lastUsed.isEmpty() && user.m_id == lastUsed)
            m_accounts->setCurrentItem(item);
    }
    UseAnotherUser(m_accounts->count() == 0);
}

void CLoginDlg::UseAnotherUser(bool another)
{
    if (m_anotherUser) {
        const QSignalBlocker quietExisting(m_existingUser);
        const QSignalBlocker quietAnother(m_anotherUser);
        (another ? m_anotherUser : m_existingUser)->setChecked(true);
    }
    UpdateControls();
}

void CLoginDlg::RemoveSelectedAccount()
{
    if (!m_accounts || IsAnotherUser())
        return;
    const QList<QListWidgetItem*> selected = m_accounts->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem* item = selected.front();
    DeleteUser(m_network, item->data(Qt::UserRole).toString());
    delete item;
    if (m_accounts->count() == 0)
        UseAnotherUser(true);
    else
        UpdateControls();
}

QString CLoginDlg::SelectedAccountId() const
{
    if (!m_accounts)
        return QString();
    const QList<QListWidgetItem*> selected = m_accounts->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->data(Qt::UserRole).toString();
}

bool CLoginDlg::CanLogIn() const
{
    if (IsAnotherUser())
        return !m_email->text().trimmed().isEmpty() && !m_password->text().isEmpty();
    return !SelectedAccountId().isEmpty();
}

void CLoginDlg::UpdateControls()
{
    const bool another = IsAnotherUser();
    for (QWidget* control : { static_cast<QWidget*>(m_emailLabel), static_cast<QWidget*>(m_email),
             static_cast<QWidget*>(m_passwordLabel), static_cast<QWidget*>(m_password) })
        control->setEnabled(another);
    if (m_accounts) {
        const bool hasAccounts = m_accounts->count() > 0;
        m_existingUser->setEnabled(hasAccounts);
        m_accounts->setEnabled(!another && hasAccounts);
        m_remove->setEnabled(!another && !SelectedAccountId().isEmpty());
    }
    m_logIn->setEnabled(CanLogIn());
}

void CLoginDlg::RefreshAccessibleNames()
{
    // The texts that name the network were filled in again; their accessible names follow.
    m_email->setAccessibleName(m_emailLabel->text());
    m_password->setAccessibleName(m_passwordLabel->text());
    if (m_existingUser)
        m_existingUser->setAccessibleName(m_existingUser->text());
    if (m_errorLine)
        m_errorLine->setAccessibleName(m_errorLine->text());
}

void CLoginDlg::accept()
{
    if (!CanLogIn())
        return;
    if (IsAnotherUser()) {
        QStringList ids;
        EnumUserIds(m_network, &ids);
        if (ids.size() >= kMaxAccountsPerNetwork) {
            Look::ShowMessageBox(this,
                QStringLiteral("Can't add new user!\nThe number of users for %1 is limited to %2.")
                    .arg(m_network, QString::number(kMaxAccountsPerNetwork)),
                Look::BoxIcon::Warning);
            return;
        }
    }
    Look::CCustomDlg::accept();
}

void CLoginDlg::TakeChoice(App::LoginChoice* choice)
{
    if (!choice)
        return;
    choice->network = m_network;
    choice->newAccount = IsAnotherUser();
    Hardening::SecureWipe(choice->password);
    if (choice->newAccount) {
        choice->id.clear();
        choice->email = m_email->text().trimmed();
        QString password = TakeText(m_password);
        choice->password = password;
        // The caller's copy is now the password's last holder; this one only lets go.
        Hardening::SecureWipe(password);
    } else {
        choice->id = SelectedAccountId();
        choice->email.clear();
    }
}

} // namespace Desktop
