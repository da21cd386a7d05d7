/*
 * Builds the completion notice: a word-wrapped message, then a row with the share picture on the
 * left and OK and "Add new account or user..." on the right. OK accepts, and the second button
 * ends the dialog with kIdAddAccount, so exec tells the caller which one was used. The message
 * text is set only after FinishSetup, from the text with its placeholders filled once.
 */
#include "agent/editor/dialogs/CompleteDlg.h"

#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/StaticFshare.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Placeholders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Editor {

CCompleteDlg::CCompleteDlg(const QString& text, const QString& network, IUrlOpener* opener, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* message = new QLabel(Body());
    // Plain text keeps any markup characters in account names showing as typed.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    column->addWidget(message);

    // The opener is handed to the share picture without being owned here; a null opener is passed
    // on as it is.
    m_share = new CStaticFshare(opener, Body());
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_share);
    buttons->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), Body());
    Look::SetControlId(ok, kIdOk);
    ok->setDefault(true);
    auto* addAccount = new Look::CCustomButton(QStringLiteral("Add new account or user..."), Body());
    Look::SetControlId(addAccount, kIdAddAccount);
    buttons->addWidget(ok);
    buttons->addWidget(addAccount);
    column->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CCompleteDlg::accept);
    // done with 1098, not accept, so exec returns that code rather than QDialog::Accepted.
    connect(addAccount, &QPushButton::clicked, this, [this] { done(kIdAddAccount); });

    FinishSetup(network);
    // The text holds the account's names: fill its placeholders once, and never treat it as a
    // template again.
    message->setText(Look::LoadPlaceholderString(text, network));
    Look::SetControlId(message, kIdText);
}

} // namespace Editor
