#pragma once

// Who may notify the account of what, by e-mail and by phone: the notification grid of the
// Google+ settings page, 44 boxes keyed by column ("data-dest" 1 e-mail, 2 phone) and row
// ("data-bid"). See GoogleCheckList.h for how the grid is worked through.

#include "agent/networks/google/GoogleCheckList.h"

namespace Google {

class CGoogleNotifications : public CGoogleCheckList {
public:
    explicit CGoogleNotifications(Settings::CGoogleSettings& settings);

    // The check list's page and step, then the 44 items in the grid's order.
    int Run() override;
    CWebAction* Clone() override { return new CGoogleNotifications(GoogleSettings()); }
    QString GetName() const override { return QStringLiteral("CGoogleNotifications"); }
};

} // namespace Google
