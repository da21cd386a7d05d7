#pragma once

// LinkedIn's ten settings actions, in the order the settings phase runs them. Each is one page
// of the plain-form pattern (LinkedInFormAction.h), described in its constructor; the picture's
// visibility saves through the page's picture dialog instead of a submit button.

#include "agent/networks/linkedin/LinkedInFormAction.h"

#include "agent/policy/LinkedInSettings.h"

namespace LinkedIn {

// The settings action's own class makes its clone: a fresh object on the same settings.
template <typename Derived> class CLinkedInSettingsAction : public CLinkedInFormAction {
public:
    explicit CLinkedInSettingsAction(Settings::CLinkedInSettings& settings)
        : m_settings(settings)
    {
    }
    CWebAction* Clone() override { return new Derived(m_settings); }

protected:
    Settings::CLinkedInSettings& m_settings;
};

#define LUMIVEIL_LINKEDIN_ACTION(Name)                                                                                 \
    class Name : public CLinkedInSettingsAction<Name> {                                                                \
    public:                                                                                                            \
        explicit Name(Settings::CLinkedInSettings& settings);                                                          \
        QString GetName() const override { return QStringLiteral(#Name); }                                             \
    }

LUMIVEIL_LINKEDIN_ACTION(CLinkedInActivityBroadcast);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInWhoCanSeeActivityFeed);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInWhoCanSeeConnections);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInWhatOthersSee);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInLinkedInViewersBox);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInSecurity);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInPartnersInMail);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInMessages);
LUMIVEIL_LINKEDIN_ACTION(CLinkedInWhoCanSendInvitations);

#undef LUMIVEIL_LINKEDIN_ACTION

// The picture's visibility: its radio group sits in the picture dialog, whose save button the
// page enables only after a change; it is clicked once enabled, never before.
class CLinkedInWhoCanSeePhoto : public CLinkedInSettingsAction<CLinkedInWhoCanSeePhoto> {
public:
    explicit CLinkedInWhoCanSeePhoto(Settings::CLinkedInSettings& settings);
    QString GetName() const override { return QStringLiteral("CLinkedInWhoCanSeePhoto"); }

protected:
    int Saved(const Mshtml::CDispatchDriver& document, bool changed) override;
    bool PageGone(const Mshtml::CDispatchDriver& document) override;
};

} // namespace LinkedIn
