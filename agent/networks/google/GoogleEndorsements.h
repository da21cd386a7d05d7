#pragma once

// Shared endorsements: whether Google may show the account's name and photo beside the ads of
// things it recommended. A form on the Google+ site (not the settings base) with one check box;
// an update submits the form, confirms the page's question when it asks one and waits for the
// page's saved text.

#include "agent/networks/google/GoogleWebAction.h"

namespace Settings {
class CGoogleSettings;
}

namespace Google {

class CGoogleEndorsements : public CGoogleWebAction {
public:
    explicit CGoogleEndorsements(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGoogleEndorsements(m_settings); }
    QString GetName() const override { return QStringLiteral("CGoogleEndorsements"); }

private:
    static int Step(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
