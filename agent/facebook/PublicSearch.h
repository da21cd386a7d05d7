#pragma once

// Public search: whether search engines outside Facebook may link to the account's timeline.
// A check box whose change the site confirms in a dialog.

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class CPublicSearch : public Facebook::CFacebookSectionAction {
public:
    explicit CPublicSearch(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CPublicSearch(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CPublicSearch"); }

private:
    // Reads the box and, in an update, clicks it when it must change.
    static int BoxStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // Confirms the site's dialog and waits until the box shows the wanted state.
    static int ConfirmStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
