#pragma once

// Who can start a hangout with the account: the hangout dialog of the Google+ settings page,
// opened by its button. It holds one ARIA check box (be told of hangout requests) and one
// hangout selector per row of circles; the last row is everybody else. An update saves the
// dialog, which closes it.

#include "agent/networks/google/GoogleWebAction.h"

namespace Settings {
class CGoogleSettings;
}

namespace Google {

class CGoogleWhoCanHangout : public CGoogleWebAction {
public:
    explicit CGoogleWhoCanHangout(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGoogleWhoCanHangout(m_settings); }
    QString GetName() const override { return QStringLiteral("CGoogleWhoCanHangout"); }

private:
    // 1. open the dialog; 2. the notification check box; 3. the rows, then save.
    static int OpenStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int NotifyStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int RowsStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
