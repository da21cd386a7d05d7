#pragma once

// Limiting the audience of past posts: a one-way command, not a setting that can be read.
// With the policy "yes", an update runs the site's confirmation dialog (limit, then close);
// a review, or the policy "no", only loads the page.

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class CLimitAudience : public Facebook::CFacebookSectionAction {
public:
    explicit CLimitAudience(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CLimitAudience(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CLimitAudience"); }

    // The value of the last dialog button clicked, lower-cased and trimmed: the dialog shows
    // one button after another, and each must be clicked once.
    QString m_lastButton;

private:
    static int OpenDialogStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int DialogButtonStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int DialogClosedStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
