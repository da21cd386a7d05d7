#pragma once

// The audience section pattern: a settings page whose section holds one audience control. The
// section is the parent of the section's link inside "contentarea"; the control is the first
// visible audience selector in it, or, on pages that still use it, the older popover combo.
// The step synchronises the control with the action's property and closes the section after
// an update.

#include "agent/facebook/FacebookSectionAction.h"

namespace Settings {
class CPermissionProp;
}

namespace Facebook {

class CAudienceSectionAction : public CFacebookSectionAction {
public:
    // page: path of the section's page; link: a fragment of the section link's address.
    CAudienceSectionAction(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property,
        const QString& page, const QString& link);

    int Run() override;

    // The section of this action in the loaded document, or empty.
    virtual Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document);

    Settings::CPermissionProp& Property() const { return *m_property; }
    const QString& SectionLink() const { return m_link; }

    // The step shared by every section of this pattern: synchronise the section's audience
    // control (selector, else popover combo) with property, then close the section.
    static int SyncSection(
        CWebAction& action, const Mshtml::CDispatchDriver& section, Settings::CPermissionProp& property);

private:
    static int SectionStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CPermissionProp* m_property;
    QString m_page;
    QString m_link;
};

// The parent of the first link inside "contentarea" whose address contains link.
Mshtml::CDispatchDriver SectionOfLink(const Mshtml::CDispatchDriver& document, const QString& link);

} // namespace Facebook
