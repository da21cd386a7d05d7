#pragma once

// Which parts of the account's information the applications its friends use may take along:
// seventeen check boxes on the friends' applications page of the applications tab.

#include "agent/facebook/FacebookSectionAction.h"

#include <deque>
#include <utility>

namespace Settings {
class CBoolProp;
}

namespace Apps {

class CBringInfo : public Facebook::CFacebookSectionAction {
public:
    explicit CBringInfo(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CBringInfo(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CBringInfo"); }

    // The form of the friends' applications page; empty when the page does not show it.
    virtual Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document);

    // The boxes still to read or set, front first: (check box name, property). Every Run
    // starts again with all of them.
    std::deque<std::pair<QString, Settings::CBoolProp*>> m_boxes;

private:
    // Reaches the friends' applications page by its link, or by its address.
    static int FindStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int BoxStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Apps
