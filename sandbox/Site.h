#pragma once

#include <QString>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

// One simulated web site, served on its own host alias of the sandbox's port
// ("<alias>.localhost:<port>"), so that the site's own absolute paths stay as the real site
// had them. The server hands a site every request whose Host is its alias.
class Site {
public:
    virtual ~Site() = default;

    // The network's name as the product spells it ("Facebook", "Google+", ...).
    virtual QString network() const = 0;
    // The host name without port, e.g. "facebook.localhost".
    virtual QString hostAlias() const = 0;
    virtual void handle(const httplib::Request& request, httplib::Response& response) = 0;
    // Forgets every login session (the admin endpoint's "log everybody out").
    virtual void clearSessions() = 0;
};

} // namespace Sandbox
