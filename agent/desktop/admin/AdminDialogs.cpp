/*
 * Builds the administrator lock's three windows from shared helpers. Each constructor lays out a
 * column on the frame's Body(), adds fields and labels tagged with AdminIds control ids and
 * appends the OK/Cancel row. It then calls FinishSetup and focuses the first field. Each accept()
 * override stores the entries only when its check passes, then calls the base accept so that
 * exec() returns Accepted. A failed check goes through RefuseEntry and returns with the window
 * still open. The login window checks nothing itself; the other two ask AdminLock and show its
 * verdict through AdminValidationText.
 */
#include "agent/desktop/admin/AdminDialogs.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"
#include "agent/editor/look/MessageBox.h"

#include "common/Branding.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Desktop {

namespace {

// Minimum width, in pixels, that each of the three windows sets before FinishSetup.
constexpr int kWidth = 360;

// The header of the login and corrupted-profile windows: bold, white on dark red.
QLabel* MakeHeader(QWidget* body, const QString& text)
{
    auto* header = new QLabel(text, body);
    // Plain text, so a caption is never read as markup; the corrupted-profile header gets its two
    // lines from the embedded newline.
    header->setTextFormat(Qt::PlainText);
    header->setWordWrap(true);
    header->setAlignment(Qt::AlignCenter);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    header->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(192, 0, 0); color: white; padding: 6px; }"));
    // Both headers get the same control id, kHeader.
    Look::SetControlId(header, AdminIds::kHeader);
    return header;
}

QLineEdit* MakePasswordBox(QWidget* body, int id, const QString& label)
{
    auto* box = new QLineEdit(body);
    box->setEchoMode(QLineEdit::Password);
    // The label text is handed to SetControlId along with the id; callers pass the same string
    // they show in the box's visible label.
    Look::SetControlId(box, id, label);
    return box;
}

// A label for a field; id 0 leaves the label without a control id.
QLabel* MakeLabel(QWidget* body, const QString& text, QWidget* buddy, int id = 0)
{
    auto* label = new QLabel(text, body);
    // The buddy ties the label to its field, so the label's mnemonic, if it has one, moves the
    // focus to the field.
    label->setBuddy(buddy);
    if (id != 0)
        Look::SetControlId(label, id);
    return label;
}

// OK and Cancel at the right, connected to accept and reject; extra, when given, at the left.
QHBoxLayout* MakeButtons(Look::CCustomDlg* dialog, QPushButton* extra = nullptr)
{
    auto* row = new QHBoxLayout;
    // Added before the stretch, so it sits at the left, apart from OK and Cancel.
    if (extra)
        row->addWidget(extra);
    row->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), dialog->Body());
    Look::SetControlId(ok, AdminIds::kOk);
    // OK is the default button, so Enter in a field triggers accept() and the check inside it.
    ok->setDefault(true);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), dialog->Body());
    Look::SetControlId(cancel, AdminIds::kCancel);
    row->addWidget(ok);
    row->addWidget(cancel);
    // accept is virtual, so the click reaches each window's own accept() override and its check,
    // not just the base close.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QVBoxLayout* MakeColumn(QWidget* body)
{
    auto* column = new QVBoxLayout(body);
    // Margins in pixels: 16 left and right, 12 top and bottom.
    column->setContentsMargins(16, 12, 16, 12);
    return column;
}

// Says why the entries were refused, empties the field at fault and gives it the focus.
void RefuseEntry(QWidget* dialog, AdminLock::Validation validation, QLineEdit* field)
{
    // The error box is parented to the dialog. The field is emptied and focused after the call, so
    // the user retypes only that entry.
    Look::ShowMessageBox(dialog, AdminValidationText(validation), Look::BoxIcon::Error);
    field->clear();
    field->setFocus();
}

} // namespace

QString AdminValidationText(AdminLock::Validation validation)
{
    switch (validation) {
    // Ok has no text and falls through to the empty string below; any value not listed gets the
    // empty string too.
    case AdminLock::Validation::Ok:
        break;
    case AdminLock::Validation::ConfirmMismatch:
        return QStringLiteral("Password does not match the confirm password!");
    case AdminLock::Validation::WrongOldPassword:
        return QStringLiteral("Old password is wrong!");
    case AdminLock::Validation::NewConfirmMismatch:
        return QStringLiteral("New password does not match the confirm password!");
    }
    return QString();
}

// CAdminLoginDlg

CAdminLoginDlg::CAdminLoginDlg(IAdminPrompts::LoginForm form, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    // The form chooses both the reported dialog id and whether the red header shows. The header is
    // always created and is only hidden in the plain form.
    const bool wrong = form == IAdminPrompts::LoginForm::WrongPassword;
    m_dialogId = wrong ? kWrongPasswordDialogId : kDialogId;
    QVBoxLayout* column = MakeColumn(Body());

    QLabel* header = MakeHeader(Body(), QStringLiteral("Wrong administrator password!"));
    header->setVisible(wrong);
    column->addWidget(header);

    const QString label = QStringLiteral("Password:");
    m_passwordBox = MakePasswordBox(Body(), AdminIds::kPassword, label);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(Body(), label, m_passwordBox, AdminIds::kPasswordLabel));
    row->addWidget(m_passwordBox, 1);
    column->addLayout(row);

    auto* forgot = new Look::CCustomButton(QStringLiteral("Forgot My Password..."), Body());
    Look::SetControlId(forgot, AdminIds::kForgot);
    // Not auto-default, so Enter keeps going to OK even after this button has had the focus.
    forgot->setAutoDefault(false);
    // A signal-to-signal connection: the click is passed on as forgotPasswordRequested and the
    // window does not close.
    connect(forgot, &QPushButton::clicked, this, &CAdminLoginDlg::forgotPasswordRequested);
    column->addLayout(MakeButtons(this, forgot));

    setMinimumWidth(kWidth);
    // Called last, once every control is in the layout; all three windows pass an empty string.
    FinishSetup(QString());
    // The focus is set after FinishSetup, so the password box has it when the window opens.
    m_passwordBox->setFocus();
}

CAdminLoginDlg::~CAdminLoginDlg() = default;

QString CAdminLoginDlg::CaptionText()
{
    // [PRODUCTNAME] is replaced by the brand name; the corrupted-profile window uses the same
    // caption.
    return ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME] Administrator Login"));
}

void CAdminLoginDlg::accept()
{
    // No check here: whatever was typed, empty included, is kept for the caller to compare.
    m_password = m_passwordBox->text();
    Look::CCustomDlg::accept();
}

// CAdminCorruptedDlg

CAdminCorruptedDlg::CAdminCorruptedDlg(QWidget* parent)
    : Look::CCustomDlg(parent)
{
    QVBoxLayout* column = MakeColumn(Body());
    column->addWidget(
        MakeHeader(Body(), QStringLiteral("Administrator profile is corrupted!\nPlease, define it again.")));

    auto* form = new QFormLayout;
    const QString passwordLabel = QStringLiteral("Administrator password:");
    m_passwordBox = MakePasswordBox(Body(), AdminIds::kPassword, passwordLabel);
    // Unlike in the change-password window, these labels carry control ids of their own.
    form->addRow(MakeLabel(Body(), passwordLabel, m_passwordBox, AdminIds::kPasswordLabel), m_passwordBox);
    const QString confirmLabel = QStringLiteral("Confirm password:");
    m_confirmBox = MakePasswordBox(Body(), AdminIds::kConfirm, confirmLabel);
    form->addRow(MakeLabel(Body(), confirmLabel, m_confirmBox, AdminIds::kConfirmLabel), m_confirmBox);
    column->addLayout(form);

    const QString emailLabel = QStringLiteral("Please, enter your email to receive security notifications (optional):");
    m_emailBox = new QLineEdit(Body());
    Look::SetControlId(m_emailBox, AdminIds::kEmail, emailLabel);
    // This caption gets no control id; only the email box has one.
    QLabel* emailCaption = MakeLabel(Body(), emailLabel, m_emailBox);
    emailCaption->setWordWrap(true);
    column->addWidget(emailCaption);
    column->addWidget(m_emailBox);
    column->addLayout(MakeButtons(this));

    setMinimumWidth(kWidth);
    FinishSetup(QString());
    m_passwordBox->setFocus();
}

CAdminCorruptedDlg::~CAdminCorruptedDlg() = default;

QString CAdminCorruptedDlg::CaptionText()
{
    return ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME] Administrator Login"));
}

void CAdminCorruptedDlg::accept()
{
    // Only the two passwords are checked; the email is optional and kept as typed.
    const AdminLock::Validation validation
        = AdminLock::ValidateProfileDefinition(m_passwordBox->text(), m_confirmBox->text());
    if (validation != AdminLock::Validation::Ok) {
        // On a failed check only the confirm box is emptied; the password box keeps its text.
        RefuseEntry(this, validation, m_confirmBox);
        return;
    }
    m_password = m_passwordBox->text();
    m_email = m_emailBox->text();
    Look::CCustomDlg::accept();
}

// CAdminChangePasswordDlg

CAdminChangePasswordDlg::CAdminChangePasswordDlg(const CAdmin& profile, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_profile(profile)
{
    QVBoxLayout* column = MakeColumn(Body());
    auto* form = new QFormLayout;
    const QString oldLabel = QStringLiteral("Old password:");
    // In this window kPasswordLabel is the old-password box's id, and kPassword goes to the new
    // password below.
    m_oldBox = MakePasswordBox(Body(), AdminIds::kPasswordLabel, oldLabel);
    // None of these labels has a control id, because MakeLabel's default id is 0.
    form->addRow(MakeLabel(Body(), oldLabel, m_oldBox), m_oldBox);
    const QString newLabel = QStringLiteral("New password:");
    m_newBox = MakePasswordBox(Body(), AdminIds::kPassword, newLabel);
    form->addRow(MakeLabel(Body(), newLabel, m_newBox), m_newBox);
    const QString confirmLabel = QStringLiteral("Confirm password:");
    m_confirmBox = MakePasswordBox(Body(), AdminIds::kConfirm, confirmLabel);
    form->addRow(MakeLabel(Body(), confirmLabel, m_confirmBox), m_confirmBox);
    column->addLayout(form);
    column->addLayout(MakeButtons(this));

    setMinimumWidth(kWidth);
    FinishSetup(QString());
    m_oldBox->setFocus();
}

CAdminChangePasswordDlg::~CAdminChangePasswordDlg() = default;

QString CAdminChangePasswordDlg::CaptionText()
{
    return ReplaceBrandPlaceholders(QStringLiteral("Change [PRODUCTNAME] Administrator Password"));
}

void CAdminChangePasswordDlg::accept()
{
    // The old password is looked at first; a wrong one is reported whatever the other two say.
    const AdminLock::Validation validation
        = AdminLock::ValidatePasswordChange(m_profile, m_oldBox->text(), m_newBox->text(), m_confirmBox->text());
    // Each failing verdict chooses the field to empty. For example, a right old password with new
    // "a" and confirm "b" is a mismatch: old and new keep their text and confirm is emptied.
    switch (validation) {
    case AdminLock::Validation::Ok:
        break;
    case AdminLock::Validation::WrongOldPassword:
        RefuseEntry(this, validation, m_oldBox);
        return;
    case AdminLock::Validation::ConfirmMismatch:
    case AdminLock::Validation::NewConfirmMismatch:
        RefuseEntry(this, validation, m_confirmBox);
        return;
    }
    // Only the new password is kept; the old and confirm entries are not stored.
    m_newPassword = m_newBox->text();
    Look::CCustomDlg::accept();
}

} // namespace Desktop
