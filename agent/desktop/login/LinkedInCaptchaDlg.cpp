/*
 * Builds and runs the security-check dialog: a bold prompt, the check's picture decoded from the
 * bytes the login passed in, an answer box and OK/Cancel. OK stays disabled while the box is
 * empty, because UpdateOk runs on every edit and once during construction, and accept() checks
 * that state again. An accepted dialog copies the box's text into m_answer, and
 * CLinkedInCaptchaPrompt::Ask hands it to the caller after the modal exec returns Accepted. Ask
 * returns false without opening a window when the process has no QApplication.
 */
#include "agent/desktop/login/LinkedInCaptchaDlg.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QVBoxLayout>

namespace Desktop {

namespace {
// The window's size in pixels (290 x 174 dialog units at the product's font).
constexpr int kWidth = 435;
// The picture area's size: a larger picture is shrunk to fit inside it, and a smaller one is shown
// at its own size, centred.
constexpr int kImageWidth = 405;
constexpr int kImageHeight = 106;
} // namespace

CLinkedInCaptchaDlg::CLinkedInCaptchaDlg(const QString& network, const QByteArray& image, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* text = new QLabel(
        QStringLiteral("[ORGNAME] verifies you're not a robot!\nPlease complete this security check:"), Body());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(Look::MakeFont(10, Look::Weight::Bold));
    Look::SetControlId(text, kIdText);
    column->addWidget(text);

    m_image = new QLabel(Body());
    m_image->setAlignment(Qt::AlignCenter);
    // The minimum size keeps the area the same even when only the failure text is shown.
    m_image->setMinimumSize(kImageWidth, kImageHeight);
    QPixmap picture;
    // loadFromData detects the format from the bytes, so empty or undecodable data gives false;
    // HasPicture reports this result.
    m_hasPicture = picture.loadFromData(image);
    if (m_hasPicture) {
        // Only shrinking happens, with the aspect ratio kept. For example, 810 x 100 becomes 405 x
        // 50, while 300 x 80 is left as it is.
        if (picture.width() > kImageWidth || picture.height() > kImageHeight)
            picture = picture.scaled(kImageWidth, kImageHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_image->setPixmap(picture);
    } else {
        m_image->setText(QStringLiteral("The security check's picture cannot be shown."));
    }
    Look::SetControlId(m_image, kIdImage, QStringLiteral("Security check"));
    column->addWidget(m_image);

    const QString prompt = QStringLiteral("Type the two words separated by a space:");
    auto* caption = new QLabel(prompt, Body());
    column->addWidget(caption);
    m_answerBox = new QLineEdit(Body());
    // The answer box's control name is the same prompt text the caption shows.
    Look::SetControlId(m_answerBox, kIdAnswer, prompt);
    caption->setBuddy(m_answerBox);
    column->addWidget(m_answerBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(m_ok, Login::kIdOk);
    m_ok->setDefault(true);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    Look::SetControlId(cancel, Login::kIdCancel);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &CLinkedInCaptchaDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CLinkedInCaptchaDlg::reject);
    connect(m_answerBox, &QLineEdit::textChanged, this, &CLinkedInCaptchaDlg::UpdateOk);
    // The first call happens with the box still empty, so OK starts disabled.
    UpdateOk();

    setMinimumWidth(kWidth);
    FinishSetup(network);
    m_answerBox->setFocus();
}

CLinkedInCaptchaDlg::~CLinkedInCaptchaDlg() = default;

void CLinkedInCaptchaDlg::UpdateOk()
{
    // Any text enables OK, even a single space, and accept() stores it untrimmed.
    m_ok->setEnabled(!m_answerBox->text().isEmpty());
}

void CLinkedInCaptchaDlg::accept()
{
    // Enter in the box reaches here too, whatever the button's state.
    if (!m_ok->isEnabled())
        return;
    m_answer = m_answerBox->text();
    Look::CCustomDlg::accept();
}

bool CLinkedInCaptchaPrompt::Ask(const QString& network, const QByteArray& image, QString* answer)
{
    // A console program (lumiveilctl) has no windows: nobody can read the check here.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    // The dialog lives on the stack for the modal exec, and its answer is read before it is
    // destroyed.
    CLinkedInCaptchaDlg dialog(network, image, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A null answer pointer is allowed: an accepted check still returns true, and the typed text
    // is dropped.
    if (answer)
        *answer = dialog.Answer();
    return true;
}

} // namespace Desktop
