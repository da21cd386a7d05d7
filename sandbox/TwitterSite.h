#pragma once

#include "sandbox/Site.h"
#include "sandbox/TwitterContext.h"

#include <memory>
#include <optional>

namespace Sandbox::Twitter {

// The simulated Twitter on "twitter.localhost": the sign-in with its security check, the
// signed-in bar, and the script-driven security and privacy settings with their password
// confirmation. Routes each request to its page after the checks every page shares (faults,
// session, authenticity token).
class TwitterSite : public Site {
public:
    TwitterSite(StateStore& store, HangGate& gate);

    QString network() const override { return QStringLiteral("Twitter"); }
    QString hostAlias() const override { return QLatin1String(kHostAlias); }
    void handle(const httplib::Request& request, httplib::Response& response) override;
    void clearSessions() override { m_shared.sessions.clear(); }

    // The code of the security check pending for the account (the admin endpoint's answer).
    std::optional<QString> pendingCaptcha(const QString& accountId) const
    {
        return m_shared.sessions.pendingCode(accountId);
    }

private:
    void dispatch(Context& context);

    Shared m_shared;
};

} // namespace Sandbox::Twitter
