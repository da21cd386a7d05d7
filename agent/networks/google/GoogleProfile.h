#pragma once

// The profile options of the Google+ settings page: community posts on the profile, who may
// send messages from the profile, which tabs the profile shows and whether it is found in
// search results. Turning some of them off makes the page ask for confirmation in a dialog,
// which an update answers with "yes".

#include "agent/networks/google/GoogleWebAction.h"

namespace Settings {
class CGoogleSettings;
}

namespace Google {

class CGoogleProfile : public CGoogleWebAction {
public:
    explicit CGoogleProfile(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGoogleProfile(m_settings); }
    QString GetName() const override { return QStringLiteral("CGoogleProfile"); }

private:
    static int Step(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
