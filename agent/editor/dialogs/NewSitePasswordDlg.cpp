/*
 * Builds the new-password dialog: a bold line naming the account, two masked boxes with captions,
 * and OK and Cancel. UpdateOk enables OK only while both boxes hold text. accept compares the
 * boxes; on a mismatch it keeps the window open with an error, otherwise it moves the entered text
 * into m_password, which TakePassword hands out once. Every ending passes through done, which
 * clears both boxes, and the destructor wipes whatever password is still held.
 */
#include "agent/editor/dialogs/NewSitePasswordDlg.h"

#include "agent/accounts/User.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/editor/look/Placeholders.h"
#include "common/SecureWipe.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace Editor {

namespace {

QLineEdit* MakePasswordBox(QWidget* body, int id, const QString& label)
{
    auto* box = new QLineEdit(body);
    box->setEchoMode(QLineEdit::Password);
    Look::SetControlId(box, id, label);
    return box;
}

} // namespace

CNewSitePasswordDlg::CNewSitePasswordDlg(const CUser& account, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    // The network name fills both the title's placeholder and the one in the account line, through
    // FinishSetup and LoadPlaceholderString.
    const QString network = account.m_orgName;
    setWindowTitle(QStringLiteral("Create a Unique [ORGNAME] Password"));
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    // The name comes from the site: fill the placeholders first, so that nothing in the name
    // is taken for one.
    const QString who = account.m_userName.isEmpty() ? account.m_email : account.m_userName;
    const QString line = Look::LoadPlaceholderString(
        QStringLiteral("Please create a new [ORGNAME] password for %1 that you don't use on any other site"), network)
                             .arg(who);
    auto* text = new QLabel(Body());
    // Plain text shows a site-supplied name literally, markup included.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(Look::MakeFont(10, Look::Weight::Bold));
    column->addWidget(text);

    const QString newLabel = QStringLiteral("New password");
    const QString confirmLabel = QStringLiteral("Confirm password");
    m_newPassword = MakePasswordBox(Body(), kIdNewPassword, newLabel);
    m_confirmPassword = MakePasswordBox(Body(), kIdConfirmPassword, confirmLabel);
    auto* form = new QFormLayout;
    // Each pair joins a caption text with its box; the buddy links the caption to the box it
    // labels.
    for (auto [label, box] : { std::pair { newLabel, m_newPassword }, std::pair { confirmLabel, m_confirmPassword } }) {
        auto* caption = new QLabel(label, Body());
        caption->setBuddy(box);
        caption->setAccessibleName(label);
        form->addRow(caption, box);
    }
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(m_ok, kIdOk);
    m_ok->setDefault(true);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    Look::SetControlId(cancel, kIdCancel);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CNewSitePasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CNewSitePasswordDlg::reject);
    connect(m_newPassword, &QLineEdit::textChanged, this, &CNewSitePasswordDlg::UpdateOk);
    connect(m_confirmPassword, &QLineEdit::textChanged, this, &CNewSitePasswordDlg::UpdateOk);
    // Both boxes start empty, so OK starts disabled.
    UpdateOk();

    FinishSetup(network);
    // Set after the placeholders are filled, for the reason above.
    text->setText(line);
    Look::SetControlId(text, kIdText);
    m_newPassword->setFocus();
}

CNewSitePasswordDlg::~CNewSitePasswordDlg()
{
    Hardening::SecureWipe(m_password);
}

QString CNewSitePasswordDlg::MismatchText()
{
    return QStringLiteral("New password does not match the confirm password!");
}

QString CNewSitePasswordDlg::TakePassword()
{
    // m_password is reset to an empty string after the move, so a second call returns an empty
    // string.
    QString password = std::move(m_password);
    m_password = QString();
    return password;
}

void CNewSitePasswordDlg::UpdateOk()
{
    // Whitespace counts as text; only entirely empty boxes disable OK.
    m_ok->setEnabled(!m_newPassword->text().isEmpty() && !m_confirmPassword->text().isEmpty());
}

void CNewSitePasswordDlg::accept()
{
    // Enter in a box reaches here too, whatever the button's state.
    if (!m_ok->isEnabled())
        return;
    QString entered = m_newPassword->text();
    QString confirmed = m_confirmPassword->text();
    // The guard wipes confirmed on each return; entered is wiped by hand on a mismatch or moved
    // into m_password on a match.
    Hardening::CWipeOnExit wipeConfirmed(confirmed);
    if (entered != confirmed) {
        Hardening::SecureWipe(entered);
        Look::ShowMessageBox(this, MismatchText(), Look::BoxIcon::Error);
        // Only the confirmation is cleared and focused; the new password stays for the user to
        // type against.
        m_confirmPassword->clear();
        m_confirmPassword->setFocus();
        return;
    }
    // Any password held from before is wiped before it is replaced.
    Hardening::SecureWipe(m_password);
    m_password = std::move(entered);
    Look::CCustomDlg::accept();
}

void CNewSitePasswordDlg::done(int result)
{
    // accept and reject both end up here, so the boxes are cleared on every way out before the
    // base class closes the window.
    ClearBoxes();
    Look::CCustomDlg::done(result);
}

void CNewSitePasswordDlg::ClearBoxes()
{
    // The boxes keep their own copies; clearing lets go of them (a QLineEdit offers no way to
    // zero its buffer).
    m_newPassword->clear();
    m_confirmPassword->clear();
}

} // namespace Editor
