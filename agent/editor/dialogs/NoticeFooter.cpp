/*
 * Appends the footer that the notices share: a don't-show-again box, then a right-aligned default
 * OK button. The box is returned so each notice reads its own state.
 */
#include "agent/editor/dialogs/NoticeFooter.h"

#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Editor {

QCheckBox* AddNoticeFooter(QDialog* notice, QWidget* body, QVBoxLayout* column)
{
    auto* dontShow = new QCheckBox(DontShowAgainText(), body);
    Look::SetControlId(dontShow, kIdDontShowAgain);
    column->addWidget(dontShow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new Look::CCustomButton(QStringLiteral("OK"), body);
    Look::SetControlId(ok, kIdOk);
    ok->setDefault(true);
    // QDialog::accept is virtual, so a notice's override, such as CPreApplyDlg's, runs on OK.
    QObject::connect(ok, &QPushButton::clicked, notice, &QDialog::accept);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return dontShow;
}

} // namespace Editor
