#pragma once

#include "sandbox/StateStore.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace Sandbox {

class HangGate;

// What every simulated site's request context shares: the request read as Qt strings, the
// plain answers (redirect, JSON, bytes), the account list the site's sessions belong to, and
// the parts a page gets from the faults that act on pages. Each site's Context adds its
// session, its page frame and its errors.
class RequestContext {
public:
    RequestContext(StateStore& store, HangGate& gate, StateStore::AccountList accounts, const httplib::Request& request,
        httplib::Response& response);

    StateStore& store;
    HangGate& gate; // issues the tickets of the "stall" fault's image
    const httplib::Request& request;
    httplib::Response& response;

    // The state's account list of the site's sessions.
    StateStore::AccountList accounts() const { return m_accounts; }
    QString path() const;
    QString target() const; // path and query as requested
    QString param(const char* name) const;
    QStringList params(const char* name) const;
    bool hasParam(const char* name) const;
    QString cookie(const QString& name) const;

    // A whole page (200, never cached).
    void sendPage(const QString& html);
    void redirect(const QString& location);
    void json(const QJsonObject& reply, int status = 200);
    void sendBytes(const QByteArray& bytes, const char* contentType);

protected:
    // The stored account id of the site's account list.
    std::optional<QJsonObject> storedAccount(const QString& id) const;
    // For a page of accountId at this request's target: the script that removes the elements
    // of the "missing" faults, and the image of the "stall" fault; each empty without the fault.
    QString missingFaultScript(const QString& accountId) const;
    QString stallImage(const QString& accountId) const;

private:
    StateStore::AccountList m_accounts;
};

// A request context with the site's session record (Session: at least token and accountId).
template <typename Session> class SessionContext : public RequestContext {
public:
    using RequestContext::RequestContext;

    std::optional<Session> session; // a live session of a known account
    QJsonObject account; // that session's account, empty without one

    QString accountId() const { return session ? session->accountId : QString(); }

    // Reads the session's account again after a change.
    void reloadAccount()
    {
        if (!session)
            return;
        if (const std::optional<QJsonObject> stored = storedAccount(session->accountId))
            account = *stored;
    }

protected:
    // Takes found as this request's session when its account is still stored.
    void adopt(const std::optional<Session>& found)
    {
        if (!found)
            return;
        const std::optional<QJsonObject> stored = storedAccount(found->accountId);
        if (!stored)
            return;
        session = found;
        account = *stored;
    }
};

} // namespace Sandbox
