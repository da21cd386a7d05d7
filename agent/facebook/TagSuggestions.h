#pragma once

// Who sees tag suggestions when photos that look like the account's owner are uploaded: a
// hidden input holding "1" (Friends) or "0" (no one) in a form the page posts.

#include "agent/facebook/FacebookSectionAction.h"

namespace Tagging {

class CWhoCanSeeTagSuggestions : public Facebook::CFacebookSectionAction {
public:
    explicit CWhoCanSeeTagSuggestions(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CWhoCanSeeTagSuggestions(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSeeTagSuggestions"); }

private:
    static int SuggestionStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Tagging
