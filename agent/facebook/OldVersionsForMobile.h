#pragma once

// Who sees what the account does in old versions of Facebook for mobile. The applications tab
// offers it either as a section of its own (a link to "old_versions.php") or, on newer pages,
// inside the instant personalization editor's dialog.

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class COldVersionsForMobile : public Facebook::CFacebookSectionAction {
public:
    explicit COldVersionsForMobile(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new COldVersionsForMobile(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("COldVersionsForMobile"); }

private:
    // Finds out which form the page has and queues the step for it.
    static int ChooseStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int SectionStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int DialogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
