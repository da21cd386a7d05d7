#pragma once

// The two advertising choices: whether third-party sites may show ads with the account's
// information, and whom its social actions are paired with in ads. Each is a drop-down list
// (Friends, no one) in a form of its own that the site answers with a page without it.

#include "agent/facebook/FacebookSectionAction.h"

namespace Settings {
class CPermissionProp;
}

namespace Facebook {

class CAdsChoiceAction : public CFacebookSectionAction {
public:
    // page: path of the page; formAction: a fragment of the form's "action" attribute.
    CAdsChoiceAction(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property, const QString& page,
        const QString& formAction);

    int Run() override;

    // The choice's form in the document, or empty.
    Mshtml::CDispatchDriver FindForm(const Mshtml::CDispatchDriver& document) const;

private:
    static int ChoiceStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // Done once the site has answered the submitted form (the form is no longer on the page).
    static int FormGoneStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CPermissionProp* m_property;
    QString m_page;
    QString m_formAction;
};

} // namespace Facebook

namespace Tagging {

class CWhoCanSeeThirdPartyAds : public Facebook::CAdsChoiceAction {
public:
    explicit CWhoCanSeeThirdPartyAds(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CWhoCanSeeThirdPartyAds(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSeeThirdPartyAds"); }
};

class CPairSocialActionsWithAdsFor : public Facebook::CAdsChoiceAction {
public:
    explicit CPairSocialActionsWithAdsFor(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CPairSocialActionsWithAdsFor(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CPairSocialActionsWithAdsFor"); }
};

} // namespace Tagging
