#pragma once

// The photo options of the Google+ settings page: location data in shared photos, downloads,
// face suggestions, Drive photos, automatic enhancements, and the list of people whose tags
// are approved without asking. The list has no switch: it holds the setting by having entries,
// so an update to "no" removes every entry, and an update to "yes" cannot add any.

#include "agent/networks/google/GoogleWebAction.h"

namespace Settings {
class CGoogleSettings;
}

namespace Google {

class CGooglePhotos : public CGoogleWebAction {
public:
    explicit CGooglePhotos(Settings::CGoogleSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CGooglePhotos(m_settings); }
    QString GetName() const override { return QStringLiteral("CGooglePhotos"); }

private:
    static int Step(Mshtml::CDispatchDriver& document, CWebAction* action);
    // The approved-taggers list with FAutoApproveTags.
    static int SyncTagList(const Mshtml::CDispatchDriver& document, CGooglePhotos& self);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
