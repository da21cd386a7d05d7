/*
 * Builds a warning with a plain-text message and two stacked buttons, and ends with the control id
 * of whichever button closes it. The default button goes back through reject and the other
 * continues through accept. Both slots call done with a control id instead of QDialog's Accepted
 * or Rejected, so callers compare the result with those ids.
 */
#include "agent/editor/dialogs/NoCloseFriendsDlg.h"

#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Editor {

CNoCloseFriendsDlg::CNoCloseFriendsDlg(QWidget* parent)
    : Look::CCustomDlg(parent)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* text = new QLabel(WarningText(), Body());
    text->setWordWrap(true);
    // PlainText stops Qt from guessing rich text from the message's characters.
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("warningText"));
    // The accessible name is a copy of the text at this point; a later setText would not change
    // it.
    text->setAccessibleName(text->text());
    column->addWidget(text);

    // The buttons' ids are the results they give.
    auto* back = new Look::CCustomButton(QStringLiteral("Ah\u2026, I\u2019ll set my close friends now"), Body());
    Look::SetControlId(back, kIdCancel);
    // Back is both default and auto-default, so Enter goes back unless another auto-default button
    // has focus.
    back->setDefault(true);
    back->setAutoDefault(true);
    connect(back, &QPushButton::clicked, this, &CNoCloseFriendsDlg::reject);
    auto* go = new Look::CCustomButton(QStringLiteral("I understand, continue without setting close friends"), Body());
    Look::SetControlId(go, kIdOk);
    // Go never becomes the default when it takes focus, so Enter on it still clicks only go
    // itself.
    go->setAutoDefault(false);
    connect(go, &QPushButton::clicked, this, &CNoCloseFriendsDlg::accept);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(go);
    column->addLayout(buttons);

    FinishSetup(QString());
    back->setFocus();
}

QString CNoCloseFriendsDlg::WarningText()
{
    return QStringLiteral(
        "[PRODUCTNAME] has detected that you have not set anyone as your close friends. Some of your information "
        "will only be available to those you define as close friend and therefore will not be available to any of "
        "your friends.");
}

void CNoCloseFriendsDlg::reject()
{
    // QDialog routes Escape to reject, so it also ends here with kIdCancel.
    done(kIdCancel);
}

void CNoCloseFriendsDlg::accept()
{
    done(kIdOk);
}

} // namespace Editor
