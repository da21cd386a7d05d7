#pragma once

// The general options of the Google+ settings page: who the account follows by default, the
// presentation for screen readers, related hashtags on posts and location sharing. Each is a
// check box the page saves at once; they are synchronised one after the other, each waiting
// for the page's save status before the next.

#include "agent/networks/google/GoogleWebAction.h"

namespace Settings {
class CGoogleSettings;
}

namespace Google {

class CGoogleGeneral : public CGoogleWebAction {
public:
    explicit CGoogleGeneral(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGoogleGeneral(m_settings); }
    QString GetName() const override { return QStringLiteral("CGoogleGeneral"); }

private:
    static int Step(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
