#pragma once

// Clearing the account's search history: a one-way command. With the policy "yes", an update
// opens the activity log's searches and confirms "Clear Searches"; a review, or the policy
// "no", only loads the privacy page.

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class CFacebookClearSearches : public Facebook::CFacebookSectionAction {
public:
    explicit CFacebookClearSearches(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFacebookClearSearches(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookClearSearches"); }

private:
    static int OpenSearchLogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int OpenClearDialogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int ConfirmStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
