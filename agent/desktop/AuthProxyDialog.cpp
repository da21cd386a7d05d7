#include "agent/desktop/AuthProxyDialog.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/engine/LoginDialogs.h"
#include "common/SecureWipe.h"
#include "common/Thread.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

namespace Desktop {

namespace {

constexpr int kWidth = 400;
// How often a waiting worker looks whether it was asked to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(100);

// One question handed from a worker to the application's thread. Shared, because a worker that
// stops waiting leaves it behind while the application's thread may still be using it.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    bool abandoned = false;
    bool ok = false;
    QString user;
    QString password;
    CAuthProxyDialog* dialog = nullptr; // while it is shown; set and cleared on its own thread
};

bool AskHere(const QString& prompt, QString* user, QString* password)
{
    CAuthProxyDialog dialog(prompt);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *user = dialog.User();
    *password = dialog.Password();
    return true;
}

void AnswerOnApplicationThread(const std::shared_ptr<Question>& question, const QString& prompt)
{
    {
        std::lock_guard lock(question->mutex);
        if (question->abandoned)
            return;
    }
    CAuthProxyDialog dialog(prompt);
    {
        std::lock_guard lock(question->mutex);
        question->dialog = &dialog;
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    std::lock_guard lock(question->mutex);
    question->dialog = nullptr;
    question->ok = ok && !question->abandoned;
    if (question->ok) {
        question->user = dialog.User();
        question->password = dialog.Password();
    }
    question->done = true;
    question->answered.notify_all();
}

} // namespace

QString CAuthProxyDialog::PromptFormat()
{
    return QStringLiteral("The proxy server %s asks for a user name and password before [PRODUCTNAME] may "
                          "reach its service. Type the ones you use for this proxy:");
}

CAuthProxyDialog::CAuthProxyDialog(const QString& proxy, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    setObjectName(QStringLiteral("dialog%1").arg(kDialogId));
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    // The proxy's name is outside text: it goes in whole, never read as a placeholder or markup.
    QString text = PromptFormat();
    text.replace(QStringLiteral("%s"), QStringLiteral("\x01"));
    auto* prompt = new QLabel(text, Body());
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    Look::SetControlId(prompt, kIdPrompt);
    column->addWidget(prompt);

    auto* form = new QFormLayout;
    m_userBox = new QLineEdit(Body());
    Look::SetControlId(m_userBox, kIdUser, QStringLiteral("User name"));
    form->addRow(QStringLiteral("&User name:"), m_userBox);
    m_passwordBox = new QLineEdit(Body());
    m_passwordBox->setEchoMode(QLineEdit::Password);
    Look::SetControlId(m_passwordBox, kIdPassword, QStringLiteral("Password"));
    form->addRow(QStringLiteral("&Password:"), m_passwordBox);
    column->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(ok, Login::kIdOk);
    ok->setDefault(true);
    auto* cancel = new Look::CCustomButton(QStringLiteral("Cancel"), Body());
    Look::SetControlId(cancel, Login::kIdCancel);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CAuthProxyDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CAuthProxyDialog::reject);

    setMinimumWidth(kWidth);
    FinishSetup(QString());
    // After the placeholders are filled: the host is put in as it is.
    prompt->setText(prompt->text().replace(QStringLiteral("\x01"), proxy));
    m_userBox->setFocus();
}

CAuthProxyDialog::~CAuthProxyDialog()
{
    Hardening::SecureWipe(m_password);
}

void CAuthProxyDialog::accept()
{
    m_user = m_userBox->text();
    m_password = m_passwordBox->text();
    // The typed password leaves the box: what stays on screen is only what the window needs.
    m_passwordBox->clear();
    Look::CCustomDlg::accept();
}

bool CAuthProxyPrompt::Ask(const QString& prompt, QString* user, QString* password)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // A console program (lumiveilctl) has no windows: nobody can be asked here.
    if (!application)
        return false;
    if (QThread::currentThread() == application->thread())
        return AskHere(prompt, user, password);

    auto question = std::make_shared<Question>();
    QMetaObject::invokeMethod(
        application, [question, prompt] { AnswerOnApplicationThread(question, prompt); }, Qt::QueuedConnection);
    std::unique_lock lock(question->mutex);
    while (!question->done) {
        if (CThread::StopRequestedOnCallingThread()) {
            question->abandoned = true;
            if (question->dialog)
                QMetaObject::invokeMethod(question->dialog, &QDialog::reject, Qt::QueuedConnection);
            return false;
        }
        question->answered.wait_for(lock, kStopPoll);
    }
    if (!question->ok)
        return false;
    *user = question->user;
    *password = question->password;
    Hardening::SecureWipe(question->password);
    return true;
}

} // namespace Desktop
