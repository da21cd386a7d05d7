#pragma once

#include "sandbox/RequestContext.h"
#include "sandbox/TwitterSessions.h"

#include <QString>

namespace Sandbox::Twitter {

inline constexpr char kHostAlias[] = "twitter.localhost";

// What the site's requests share: the state, the held-request gate, the sessions and checks.
struct Shared {
    StateStore& store;
    HangGate& gate;
    SessionTable sessions;
};

// One request to the simulated Twitter: the session of its "auth_token" cookie, that
// session's account, the browser's pending security check, and the frame every page shares.
class Context : public SessionContext<Session> {
public:
    Context(Shared& shared, const httplib::Request& request, httplib::Response& response);

    SessionTable& sessions;

    bool signedIn() const { return session.has_value(); }
    // "http://twitter.localhost:<port>", on the port this request came in on.
    QString baseUrl() const;
    // The browser's own token ("_twitter_sess"), made and set as a cookie when it has none.
    QString browserToken();
    void setCookie(const QString& name, const QString& value);
    void clearCookie(const QString& name);

    // A page in the site's frame: the signed-in bar (with "current-user" and the sign-out
    // button) for a session, and always the message drawer, hidden unless message is given.
    void page(const QString& title, const QString& body, const QString& message = QString());
    void fail(int status, const QString& text);
    // A settings save must carry the session's authenticity token; answers 403 otherwise.
    bool checkToken();
};

} // namespace Sandbox::Twitter
