#pragma once

#include "sandbox/GoogleContext.h"
#include "sandbox/Site.h"

#include <memory>

namespace Sandbox::Google {

// One of the simulated Google sites (accounts, settings or Google+): routes each request to
// its page, after the checks that every page shares (faults, session, "at" token). The three
// sites share one Shared: one state, one table of sessions.
class GoogleSite : public Site {
public:
    GoogleSite(std::shared_ptr<Shared> shared, Host host);

    // "Google Accounts", "Google Settings", "Google+": the names of the agent's Sites values.
    QString network() const override;
    QString hostAlias() const override { return Google::hostAlias(m_host); }
    void handle(const httplib::Request& request, httplib::Response& response) override;
    void clearSessions() override { m_shared->sessions.clear(); }

private:
    void dispatch(Context& context);

    std::shared_ptr<Shared> m_shared;
    Host m_host;
};

} // namespace Sandbox::Google
