#pragma once

// The queries against the maker's service in the sandbox: a sandbox per case, the agent's
// service settings pointed at it, the queries' waits shortened, and readers of what the
// service received.

#include "agent/server/Query.h"

#include "sandbox/SandboxProcess.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace QueryTest {

// An owner that names a proxy (the main window names none).
class CFixedProxyOwner final : public CProxyClient {
public:
    explicit CFixedProxyOwner(QString proxy)
        : m_proxy(std::move(proxy))
    {
    }
    QString GetProxy(const QString&) override { return m_proxy; }

private:
    QString m_proxy;
};

class ServiceQueryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The sandbox's state before it starts ("service" and "serviceProxy" keys may be set).
    virtual QJsonObject Seed() const { return QJsonObject {}; }

    // The waits of the product, shortened: rounds and retries in a fraction of a second.
    static CQueryTimings ShortTimings();
    // The agent's query context (product identifier included) with the short waits.
    static CQueryContext Context(CProxyClient* owner = nullptr);

    // Every decoded request, oldest first; with an operation name, only those.
    QJsonArray Received(const QString& operation = QString()) const;
    // Requests of the operation that the service answered (no fault switch was used on them).
    QJsonArray Answered(const QString& operation) const;
    void ForgetReceived();
    // A host's fault switch: kind "hang", "500", "malformed", "slow"; times 0 = for ever.
    void SetFault(const QString& host, const QString& kind, int times = 0, int ms = 0);
    void ClearFault(const QString& host);
    // Merges fields into the service's configuration.
    void ConfigureService(const QJsonObject& fields);
    // The proxy's address "127.0.0.1:PORT" and its credentials.
    QString ProxyAddress() const;
    void SetProxyCredentials(const QString& user, const QString& password, const QString& realm);

    static QString PrimaryHost() { return QStringLiteral("ws.vantorel.localhost"); }

    LumiveilTest::TestEnvironment m_env;
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
};

} // namespace QueryTest
