#pragma once

// Instant personalization: whether partner sites may personalise themselves with the account's
// public information. One switch, offered either in a dialog whose form address says the
// current state ("opt_out=1" while it is on: submitting turns it off) or, on older pages, as a
// check box on a page of its own whose change the site confirms in a dialog.

#include "agent/facebook/FacebookSectionAction.h"

namespace Apps {

class CInstantPersonalization : public Facebook::CFacebookSectionAction {
public:
    explicit CInstantPersonalization(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CInstantPersonalization(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CInstantPersonalization"); }

    // The value of the "opt_out=" parameter of the form's address: true with *value 0 or 1;
    // false for any other text or when the address has no such parameter.
    static bool ParseOptOut(const Mshtml::CDispatchDriver& form, int* value);

private:
    // Opens the dialog by its link, or loads the page of its own.
    static int FindStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int DialogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // Holds the action until the dialog's form has gone (the site took the change).
    static int WaitStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int PageStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int ConfirmStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Apps
