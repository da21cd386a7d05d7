#pragma once

#include "sandbox/FacebookSessions.h"
#include "sandbox/Site.h"

namespace Sandbox {
class HangGate;
class StateStore;
} // namespace Sandbox

namespace Sandbox::Facebook {

class Context;

// The simulated Facebook: routes each request to its page family, after the checks that
// every page shares (session, form token, security-check hold, hang faults).
class FacebookSite : public Site {
public:
    FacebookSite(StateStore& store, HangGate& gate);

    QString network() const override { return QStringLiteral("Facebook"); }
    QString hostAlias() const override { return QStringLiteral("facebook.localhost"); }
    void handle(const httplib::Request& request, httplib::Response& response) override;
    void clearSessions() override { m_sessions.clear(); }

private:
    void dispatch(Context& context);

    StateStore& m_store;
    HangGate& m_gate;
    SessionTable m_sessions;

    // The "slow" fault: the page arrives after ms and the request is acted on only then.
    void answerSlowly(const httplib::Request& request, httplib::Response& response, int ms);
};

} // namespace Sandbox::Facebook
