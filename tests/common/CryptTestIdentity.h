#pragma once

// A made-up Windows identity for the crypt keys, so that tests can write values as another
// user (other name, other SID) without switching users.

#include "common/CryptKey.h"

#include <atomic>

namespace LumiveilTest {

class FixedCryptIdentity : public ICryptIdentity {
public:
    FixedCryptIdentity(QString user, QString sid, QString fixed = QString::fromUtf16(kDefaultCryptPassPhrase))
        : m_fixed(std::move(fixed))
        , m_user(std::move(user))
        , m_sid(std::move(sid))
    {
    }

    QString FixedPassPhrase() const override { return m_fixed; }
    bool UserName(QString* name) const override
    {
        ++m_userNameCalls;
        if (m_user.isEmpty())
            return false;
        *name = m_user;
        return true;
    }
    QString UserSid() const override { return m_sid; }

    int userNameCalls() const { return m_userNameCalls.load(); }
    void setSid(const QString& sid) { m_sid = sid; }

private:
    QString m_fixed;
    QString m_user;
    QString m_sid;
    mutable std::atomic<int> m_userNameCalls { 0 };
};

} // namespace LumiveilTest
