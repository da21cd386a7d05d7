#pragma once

// Who can send the account notifications and who can comment on its posts: two privacy
// selectors on the Google+ settings page, each found through the link of its row. The page
// keeps a selector's list open after it was read, so the page is loaded afresh before the
// next selector.

#include "agent/networks/google/GoogleWebAction.h"

#include <QString>

#include <deque>

namespace Settings {
class CGoogleSettings;
class CGooglePermissionProp;
} // namespace Settings

namespace Google {

class CGoogleWhoCanInteract : public CGoogleWebAction {
public:
    explicit CGoogleWhoCanInteract(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGoogleWhoCanInteract(m_settings); }
    QString GetName() const override { return QStringLiteral("CGoogleWhoCanInteract"); }

private:
    static int Step(Mshtml::CDispatchDriver& document, CWebAction* action);

    struct CPair {
        QString linkText; // a fragment of the row's link address
        Settings::CGooglePermissionProp* property;
    };

    Settings::CGoogleSettings& m_settings;
    // The rows still to do, front first; refilled by Run.
    std::deque<CPair> m_pairs;
};

} // namespace Google
