/*
 * Synchronises the Google+ hangout dialog in three steps that run in order. A click opens the
 * dialog, its notification check box is synced, then every row selector is synced and, outside a
 * review, the dialog is saved and awaited until it closes. Each step finds the dialog again by its
 * class on every call, so nothing found is kept between ticks.
 */
#include "agent/networks/google/GoogleWhoCanHangout.h"

#include "agent/networks/google/GoogleSelectors.h"

#include "agent/policy/GoogleSettings.h"

namespace Google {

namespace {
const QString kOpenButtonClass = QStringLiteral("d-k-l b-c b-c-r qab");
const QString kDialogClass = QStringLiteral("g-q m6b");
const QString kRowSelectorClass = QStringLiteral("d-k-l d-y-r-c b-qb");
const QString kSaveButtonClass = QStringLiteral("d-cb-ba d-cb-u");
} // namespace

CGoogleWhoCanHangout::CGoogleWhoCanHangout(Settings::CGoogleSettings& settings)
    : m_settings(settings)
{
    m_properties = { &m_settings.m_EHangoutCircles, &m_settings.m_EHangoutEveryoneElse,
        &m_settings.m_FGetNotifiedHangoutRequest };
}

int CGoogleWhoCanHangout::Run()
{
    return StartOnGoogle(Base::Settings, QStringLiteral("/settings/plus"),
        { &CGoogleWhoCanHangout::OpenStep, &CGoogleWhoCanHangout::NotifyStep, &CGoogleWhoCanHangout::RowsStep });
}

int CGoogleWhoCanHangout::OpenStep(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CGoogleWhoCanHangout&>(*action);
    const Mshtml::CDispatchDriver button = FindByClassInDocument(document, kOpenButtonClass);
    if (!button)
        return 0;
    // No browser window to click in yet: try again at the next tick.
    return self.ClickAt(button, 0, 0, true) ? 1 : 0;
}

int CGoogleWhoCanHangout::NotifyStep(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CGoogleWhoCanHangout&>(*action);
    const Mshtml::CDispatchDriver dialog = FindByClassInDocument(document, kDialogClass);
    const Mshtml::CDispatchDriver box = FindByRole(dialog, QStringLiteral("checkbox"));
    // SyncAriaCheckBox's result is the step's result: 0 keeps this step for the next tick.
    return SyncAriaCheckBox(document, box, &self.m_settings.m_FGetNotifiedHangoutRequest, false, self.Job());
}

int CGoogleWhoCanHangout::RowsStep(Mshtml::CDispatchDriver& document, CWebAction* action)
{
    auto& self = static_cast<CGoogleWhoCanHangout&>(*action);
    const Mshtml::CDispatchDriver dialog = FindByClassInDocument(document, kDialogClass);
    Mshtml::CElementList rows;
    FindAllByClass(dialog, kRowSelectorClass, rows);
    // No rows yet means the dialog has not rendered them; 0 tries again.
    if (rows.empty())
        return 0;
    // Every row but the last is a circle: all of them hold EHangoutCircles (a review keeps the
    // last one's value); the last row is everybody else.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        Mshtml::CGoogleHangoutSelector selector(rows[i]);
        // A row that fails ends the step with 0, and the retry syncs every row again from the
        // first.
        if (!selector.Sync(self.Job(), document, &self.m_settings.m_EHangoutCircles))
            return 0;
    }
    // With 4 rows, rows 0 to 2 sync EHangoutCircles and row 3 syncs EHangoutEveryoneElse. With a
    // single row the loop is skipped and that row is everybody else.
    Mshtml::CGoogleHangoutSelector everyoneElse(rows.back());
    if (!everyoneElse.Sync(self.Job(), document, &self.m_settings.m_EHangoutEveryoneElse))
        return 0;
    // A review only reads, so nothing is saved and the dialog is left open.
    if (self.Job().IsReview())
        return 1;
    const Mshtml::CDispatchDriver save = FindByClass(dialog, kSaveButtonClass);
    if (!save)
        return 0;
    self.ClickAt(save, 0, 0, false);
    // The step succeeds only when WaitFor sees no element of the dialog's class left in the
    // document.
    return WaitFor([&] { return !FindByClassInDocument(document, kDialogClass); }) ? 1 : 0;
}

} // namespace Google
