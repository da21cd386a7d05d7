#pragma once

#include "sandbox/LinkedInLabels.h"
#include "sandbox/LinkedInSessions.h"
#include "sandbox/RequestContext.h"

#include <QString>

namespace Sandbox::LinkedIn {

// The host alias of the simulated LinkedIn on the sandbox's port.
QString hostAlias();

// What every LinkedIn request shares: the state, the held-request gate and the sessions.
struct Shared {
    StateStore& store;
    HangGate& gate;
    SessionTable sessions;
};

// One request to the LinkedIn site: the session of its "li_at" cookie, that session's account
// and the page frame every page shares.
class Context : public SessionContext<Session> {
public:
    Context(Shared& shared, const httplib::Request& request, httplib::Response& response);

    SessionTable& sessions;

    bool signedIn() const { return session.has_value(); }
    // The signed-in account's language (English signed out).
    const Labels& labels() const;
    // "http://linkedin.localhost:<port>", on the port this request came in on.
    QString baseUrl() const;

    void setCookie(const QString& name, const QString& value, const QString& attributes = QString());
    // Ends this request's session (as a time-out or a sign-out does) and drops its cookie.
    void endSession();

    // A whole page: the header (with the account menu when signed in), content, the page
    // script; the "missing" and "stall" faults of the page act here.
    void page(const QString& title, const QString& content, const QString& pageKey);
    void fail(int status, const QString& text);
    // A form of a session's page must carry the session's "csrfToken"; answers 403 otherwise.
    bool checkCsrf();
};

} // namespace Sandbox::LinkedIn
