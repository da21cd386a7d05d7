/*
 * Creates a session for accountId with fresh random cookie (24) and form (12) tokens, stores it,
 * and returns it.
 */
#include "sandbox/FacebookSessions.h"

namespace Sandbox::Facebook {

Session SessionTable::create(const QString& accountId)
{
    Session session;
    session.token = randomToken(24);
    session.accountId = accountId;
    session.dtsg = randomToken(12);
    put(session);
    return session;
}

} // namespace Sandbox::Facebook
