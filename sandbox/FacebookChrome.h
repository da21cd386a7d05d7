#pragma once

#include "sandbox/FacebookSessions.h"
#include "sandbox/RequestContext.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Sandbox::Facebook {

struct PageOptions {
    bool chrome = true; // the blue bar of a logged-in session
    bool settingsPage = false; // may carry the password re-prompt overlay
};

// One request to the simulated Facebook: the session found from its cookies, the account of
// that session, and the page chrome every page shares (document element id, the head script
// with the user id, the blue bar, faults that act on pages).
class Context : public SessionContext<Session> {
public:
    Context(StateStore& store, SessionTable& sessions, HangGate& gate, const httplib::Request& request,
        httplib::Response& response);

    SessionTable& sessions;

    bool loggedIn() const { return session.has_value(); }
    QString origin() const; // "http://<host>", the address the browser used
    QString label(const QString& audienceKey) const;
    QString profileUrl() const;
    QString nextId(); // element ids unique within the page ("u_0_<n>")

    void page(const QString& title, const QString& body, const PageOptions& options = {});
    void fail(int status, const QString& text);

    // A state-changing request must carry the session's form token; answers 403 otherwise.
    bool checkDtsg();

private:
    int m_nextId = 0;
};

// The settings pages' frame: the left column of tabs and the "contentarea".
QString settingsLayout(const Context& context, const QString& tab, const QString& heading, const QString& content);

} // namespace Sandbox::Facebook
