#pragma once

#include "sandbox/LinkedInContext.h"
#include "sandbox/Site.h"

#include <optional>

namespace Sandbox::LinkedIn {

// The simulated LinkedIn on linkedin.localhost: routes each request to its page after the
// checks every page shares (faults, session). A settings page without a session, or one whose
// session the "reprompt" fault ends, shows the sign-in form and comes back after the sign-in.
class LinkedInSite : public Site {
public:
    LinkedInSite(StateStore& store, HangGate& gate);

    QString network() const override { return QStringLiteral("LinkedIn"); }
    QString hostAlias() const override { return LinkedIn::hostAlias(); }
    void handle(const httplib::Request& request, httplib::Response& response) override;
    void clearSessions() override { m_shared.sessions.clear(); }

    // The code the security check pending for the account shows (its "captchaCode" in the
    // state); nullopt when none is pending.
    std::optional<QString> pendingCaptcha(const QString& accountId) const;

private:
    void dispatch(Context& context);

    Shared m_shared;
};

} // namespace Sandbox::LinkedIn
