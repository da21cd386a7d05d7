#pragma once

// Yes/no settings the site keeps in a hidden input of a form ("1" or "0"): autoplaying videos,
// reviewing tags others add before they appear, reviewing posts friends tag the account in.
// An update sets the input and submits its form.

#include "agent/facebook/FacebookSectionAction.h"

namespace Settings {
class CBoolProp;
}

namespace Facebook {

class CHiddenFlagAction : public CFacebookSectionAction {
public:
    // page: path of the page; input: name of the hidden input.
    CHiddenFlagAction(Settings::CFacebookSettings& settings, Settings::CBoolProp& property, const QString& page,
        const QString& input);

    int Run() override;

private:
    static int FlagStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CBoolProp* m_property;
    QString m_page;
    QString m_input;
};

} // namespace Facebook

namespace Privacy {

class CFacebookAutoplayVideos : public Facebook::CHiddenFlagAction {
public:
    explicit CFacebookAutoplayVideos(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookAutoplayVideos(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookAutoplayVideos"); }
};

} // namespace Privacy

namespace Tagging {

class CReviewOthersTagsBeforeAppear : public Facebook::CHiddenFlagAction {
public:
    explicit CReviewOthersTagsBeforeAppear(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CReviewOthersTagsBeforeAppear(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CReviewOthersTagsBeforeAppear"); }
};

class CReviewPostsFriendsTag : public Facebook::CHiddenFlagAction {
public:
    explicit CReviewPostsFriendsTag(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CReviewPostsFriendsTag(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CReviewPostsFriendsTag"); }
};

} // namespace Tagging
