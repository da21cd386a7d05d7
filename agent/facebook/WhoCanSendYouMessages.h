#pragma once

// Who can send the account messages: the message filter's two radio buttons (the first one
// lets everybody's messages through, the second only friends').

#include "agent/facebook/FacebookSectionAction.h"

namespace Privacy {

class CWhoCanSendYouMessages : public Facebook::CFacebookSectionAction {
public:
    explicit CWhoCanSendYouMessages(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CWhoCanSendYouMessages(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CWhoCanSendYouMessages"); }

private:
    static int FilterStep(Mshtml::CDispatchDriver& document, CWebAction* action);
};

} // namespace Privacy
