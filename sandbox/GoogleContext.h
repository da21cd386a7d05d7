#pragma once

#include "sandbox/GoogleLabels.h"
#include "sandbox/GoogleSessions.h"
#include "sandbox/RequestContext.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sandbox::Google {

// Google's three sites, each on its own host alias of the sandbox's port.
enum class Host {
    Accounts, // accounts.google.localhost: sign-in and sign-out
    Settings, // www.google.localhost: the account and Google+ settings pages
    Plus, // plus.google.localhost: Google+ itself
};

QString hostAlias(Host host);

// What the three sites share: the state, the held-request gate and the sign-in sessions.
struct Shared {
    StateStore& store;
    HangGate& gate;
    SessionTable sessions;
};

struct PageOptions {
    QStringList scripts; // page scripts after the shared one ("google-settings.js")
    QString bodyClass;
    bool topBar = true; // the bar with the account's name and the sign-out link
    QJsonObject env; // more for the page script's window.GOOGLE_ENV
};

// One request to a Google site: the session found from the host's "SID" cookie, that
// session's account, and the page frame every page shares.
class Context : public SessionContext<Session> {
public:
    Context(Shared& shared, Host host, const httplib::Request& request, httplib::Response& response);

    SessionTable& sessions;
    const Host host;

    bool signedIn() const { return session.has_value(); }
    const Labels& labels() const;

    // "http://<alias>:<port>" of a Google site, on the port this request came in on.
    QString baseUrl(Host site) const;
    // An absolute http address on one of the Google sites of this sandbox (where a "continue"
    // may lead); anything else is refused, so that no page sends a browser off the sandbox.
    bool isGoogleUrl(const QString& url) const;
    // The accounts site's sign-in page, coming back to this request's page afterwards.
    QString signInUrl() const;

    void setCookie(const QString& name, const QString& value, const QString& attributes = QString());

    void page(const QString& title, const QString& body, const PageOptions& options = {});
    void fail(int status, const QString& text);
    // A state-changing request of a session must carry the session's "at" token; answers 403
    // otherwise.
    bool checkToken();
};

} // namespace Sandbox::Google
