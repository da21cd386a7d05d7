/*
 * Builds the notice shown before a policy is applied: a title, an explanation, two radio buttons
 * for manual and automatic update mode, and the shared footer. The radio buttons start from the
 * account's stored scheduling flag. Automatic gives the caller the final choice after the dialog
 * ends. Accept stores the don't-show-again tick under the account before closing. IsSkipped and
 * StoredMode are static, so the caller can check them without building the window.
 */
#include "agent/editor/dialogs/PreApplyDlg.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/dialogs/AccountFlags.h"
#include "agent/editor/dialogs/DialogTexts.h"
#include "agent/editor/dialogs/NoticeFooter.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Fonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Editor {

namespace {

QString ExplanationText()
{
    return QStringLiteral(
        "[PRODUCTNAME] checks your [ORGNAME] settings on its scheduled runs. In manual update mode it only "
        "reports the settings that differ from your choices; in automatic update mode it also changes them "
        "back to your choices. You can switch the mode later on the Admin page.");
}

} // namespace

CPreApplyDlg::CPreApplyDlg(const QString& network, const QString& id, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_network(network)
    , m_id(id)
{
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(16, 12, 16, 12);

    auto* title = new QLabel(QStringLiteral("Update privacy settings"), Body());
    title->setFont(Look::MakeFont(11, Look::Weight::Bold));
    title->setAccessibleName(title->text());
    column->addWidget(title);

    auto* text = new QLabel(ExplanationText(), Body());
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    Look::SetControlId(text, kIdText);
    column->addWidget(text);

    m_manual = new QRadioButton(QStringLiteral("Manual update mode"), Body());
    Look::SetControlId(m_manual, kIdManual);
    m_automatic = new QRadioButton(QStringLiteral("Automatic update mode"), Body());
    Look::SetControlId(m_automatic, kIdAutomatic);
    // The group is owned by the dialog, not by Body(), and makes the two modes exclusive.
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_manual);
    modes->addButton(m_automatic);
    column->addWidget(m_manual);
    // Next, any nonzero StoredMode checks automatic and zero checks manual, so exactly one mode is
    // set before the dialog shows.
    column->addWidget(m_automatic);
    (StoredMode(network, id) != 0 ? m_automatic : m_manual)->setChecked(true);

    m_dontShow = AddNoticeFooter(this, Body(), column);

    FinishSetup(network);
}

bool CPreApplyDlg::IsSkipped(const QString& network, const QString& id)
{
    // Any nonzero stored value counts as skipped.
    return ReadAccountFlag(network, id, SkipApplyAlertValue()) != 0;
}

int CPreApplyDlg::StoredMode(const QString& network, const QString& id)
{
    // The defaults stand when nothing is stored, as for the scheduler.
    Settings::CScheduling schedule;
    schedule.Load(network, id);
    // Any nonzero m_automatic folds to 1, so callers see only 0 or 1, the same scale as Automatic.
    return schedule.m_automatic != 0 ? 1 : 0;
}

int CPreApplyDlg::Automatic() const
{
    return m_automatic->isChecked() ? 1 : 0;
}

bool CPreApplyDlg::DontShowAgain() const
{
    return m_dontShow->isChecked();
}

// Only OK stores the tick; a cancelled notice leaves the flag as it was, unlike CPreLoginDlg,
// which stores it however it closes.
void CPreApplyDlg::accept()
{
    // A failed write only brings the notice back next time; the choice itself still counts.
    if (DontShowAgain())
        WriteAccountFlag(m_network, m_id, SkipApplyAlertValue(), 1);
    // The base accept runs after the write, so the flag is stored before the dialog's result
    // reaches the caller.
    Look::CCustomDlg::accept();
}

} // namespace Editor
