#pragma once

// The applications the account has authorised, one row each on the applications tab: who can
// see each application's posts and activity, and whether it keeps the permissions it does not
// need. A review also builds the list of app entries of the Facebook settings from the rows.
//
// The rows are worked from the last to the first, one open/edit/close round each, so that new
// entries can go to the front of the list and still end in page order. The page comes in two
// layouts (a list inside "app-settings-page", or the newer "SettingsPage_Content" whose rows
// are the "Edit Settings" links); ListAppRows finds the rows of either.

#include "agent/facebook/FacebookSectionAction.h"

#include <cstddef>

namespace Apps {

class CApplications : public Facebook::CFacebookSectionAction {
public:
    // Lists FRemoveAllNonrequired and both properties of every app entry that exists now.
    explicit CApplications(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CApplications(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CApplications"); }
    // Also when some app entry needs work (AppNeedsWork).
    bool IsNeeded() override;

    // The application rows of the page, in page order. False when neither layout is there.
    static bool ListAppRows(const Mshtml::CDispatchDriver& document, Mshtml::CElementList& list);
    // The open editor of row index (0-based); empty when none is open.
    static Mshtml::CDispatchDriver GetAppEditor(const Mshtml::CDispatchDriver& document, std::size_t index);
    // Clicks the editor's submit button (submit set) or its cancel control. 0 when the button is
    // not there or not ready.
    static int PressAppButton(const Mshtml::CDispatchDriver& editor, bool submit);

    // 1-based position of the row being handled; counts down to 0.
    std::size_t m_appIndex = 0;

private:
    // Whether an update must open the row of the app entry at index: every action must run,
    // the policy removes all non-required permissions, or the entry's values differ from the
    // site. A row the last review did not see (no entry) is left alone unless one of the first
    // two holds.
    bool AppNeedsWork(std::size_t index) const;
    bool MustRunAll() const;

    static int PlanStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int SkipStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int OpenStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int EditStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int CloseStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    // The halves of the edit step once the editor and its name are known.
    int ReviewApp(const Mshtml::CDispatchDriver& editor, const QString& name, bool hasRevoke);
    int UpdateApp(const Mshtml::CDispatchDriver& editor, const QString& name, bool hasRevoke, std::size_t index);
};

} // namespace Apps
