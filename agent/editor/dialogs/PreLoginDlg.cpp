/*
 * Builds the notice shown before the agent reads an account's privacy settings: a bold title, an
 * explanation and the shared footer. IsSkipped reads a per-user flag, so it needs no network. The
 * tick is stored in done rather than accept. QDialog's accept and reject both end in done, so the
 * flag is written whichever way the window closes.
 */
#include "agent/editor/dialogs/PreLoginDlg.h"

#include "agent/editor/dialogs/AccountFlags.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/NoticeFooter.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace Editor {

CPreLoginDlg::CPreLoginDlg(const QString& network, QWidget* parent)
    : Look::CCustomDlg(parent)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* title
        = new QLabel(QStringLiteral("[PRODUCTNAME] is about to read your privacy settings on [ORGNAME]."), Body());
    title->setWordWrap(true);
    title->setFont(Look::MakeFont(10, Look::Weight::Bold));
    title->setObjectName(QStringLiteral("noticeTitle"));
    column->addWidget(title);

    auto* text
        = new QLabel(QStringLiteral("It logs into [ORGNAME] with your account in its own browser and reads each "
                                    "privacy setting, so that you can compare them with your choices. This takes a "
                                    "little while; you will see its progress."),
            Body());
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("noticeText"));
    column->addWidget(text);

    m_dontShow = AddNoticeFooter(this, Body(), column);

    FinishSetup(network);
    // The accessible names are taken from the labels' text as it stands after FinishSetup.
    title->setAccessibleName(title->text());
    text->setAccessibleName(text->text());
}

bool CPreLoginDlg::IsSkipped()
{
    // Any nonzero value counts as set.
    return ReadUserFlag(SkipLoginAlertValue()) != 0;
}

bool CPreLoginDlg::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

void CPreLoginDlg::done(int result)
{
    // A failed write only shows the notice again next time.
    if (DontShowAgain())
        WriteUserFlag(SkipLoginAlertValue(), 1);
    // The base done runs after the write, so the flag is stored before the dialog's result reaches
    // the caller.
    Look::CCustomDlg::done(result);
}

} // namespace Editor
