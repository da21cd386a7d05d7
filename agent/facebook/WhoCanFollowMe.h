#pragma once

// Who can follow the account: a two-entry popover menu (Public, Friends) in the followers
// form. The menu is a layer elsewhere in the document that names its toggle by id.

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class CWhoCanFollowMe : public Facebook::CFacebookSectionAction {
public:
    explicit CWhoCanFollowMe(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CWhoCanFollowMe(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanFollowMe"); }

    // The followers form inside "contentarea", or empty.
    static Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document);

private:
    static int FollowStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
