/*
 * Prepares and inspects the sandbox service for the query tests. SetUp starts a sandbox process
 * from the case's Seed and points the agent's machine-wide service settings at the sandbox's
 * service site. It also empties the process-wide server list so queries start on PrimaryHost, and
 * sets the product identifier. TearDown stops the sandbox before resetting the registry. The
 * remaining helpers use the sandbox's admin HTTP routes to read the requests it recorded, switch
 * per-host faults, merge its service configuration, and read or set its proxy.
 */
#include "ServiceQueryFixture.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentIds.h"
#include "agent/app/ServiceQueries.h"

#include "agent/server/ServerManager.h"

#include "platform/registry/Registry.h"

#include <QJsonDocument>
#include <QUrl>

namespace QueryTest {

namespace {

// A failed request, a non-200 status or a body that is not a JSON object all give an empty object,
// so the readers below return empty arrays or strings instead of failing.
QJsonObject JsonOf(const httplib::Result& result)
{
    if (!result || result->status != 200)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object();
}

} // namespace

void ServiceQueryTest::SetUp()
{
    // The registry is reset first, so the values written below are the only service settings the
    // agent sees.
    Platform::RegistryResetForTesting();
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(Seed());
    ASSERT_TRUE(m_sandbox->started()) << m_sandbox->firstLines().toStdString();
    const QString endpoint = m_sandbox->SiteUrl(QStringLiteral("Service"));
    ASSERT_FALSE(endpoint.isEmpty()) << m_sandbox->firstLines().toStdString();

    Platform::CRegKey key;
    ASSERT_EQ(key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(key.SetStringValue(QStringLiteral("Endpoint"), endpoint), Platform::ERROR_SUCCESS);
    // The setup endpoint is resolved against the service endpoint: the absolute path replaces the
    // path and keeps scheme, host and port.
    ASSERT_EQ(key.SetStringValue(QStringLiteral("SetupEndpoint"),
                  QUrl(endpoint).resolved(QUrl(QStringLiteral("/setup/Setup.asmx"))).toString()),
        Platform::ERROR_SUCCESS);
    // With this default host and the empty list below, every query's first host is PrimaryHost.
    ASSERT_EQ(key.SetStringValue(QStringLiteral("DefaultHost"), PrimaryHost()), Platform::ERROR_SUCCESS);
    // The process-wide server list starts empty: the default host.
    ServerManager().SetList({}, QDateTime());
    App::SetProductIdentifierString(App::ProductIdentifier());
}

void ServiceQueryTest::TearDown()
{
    m_sandbox.reset();
    Platform::RegistryResetForTesting();
}

CQueryTimings ServiceQueryTest::ShortTimings()
{
    CQueryTimings timings;
    // There is no first wait, so a started query calls at once. The ten-minute loop wait keeps a
    // worker from starting its next turn during a case unless the case shortens it.
    timings.firstWaitMs = 0;
    timings.loopWaitMs = 600000;
    timings.roundWaitMs = 200;
    timings.retryWaitMs = 300;
    timings.remindRetryWaitMs = 100;
    return timings;
}

CQueryContext ServiceQueryTest::Context(CProxyClient* owner)
{
    return App::AgentQueryContext(owner, ShortTimings());
}

QJsonArray ServiceQueryTest::Received(const QString& operation) const
{
    const QJsonArray all = JsonOf(m_sandbox->adminClient()->Get("/__sandbox/service/received"))
                               .value(QStringLiteral("received"))
                               .toArray();
    // An empty operation name means no filter.
    if (operation.isEmpty())
        return all;
    QJsonArray matching;
    for (const QJsonValue& entry : all) {
        if (entry.toObject().value(QStringLiteral("operation")).toString() == operation)
            matching.append(entry);
    }
    return matching;
}

QJsonArray ServiceQueryTest::Answered(const QString& operation) const
{
    QJsonArray answered;
    for (const QJsonValue& entry : Received(operation)) {
        // Entries answered through a fault switch carry a fault key and are left out.
        if (!entry.toObject().contains(QStringLiteral("fault")))
            answered.append(entry);
    }
    return answered;
}

void ServiceQueryTest::ForgetReceived()
{
    ASSERT_TRUE(m_sandbox->adminClient()->Delete("/__sandbox/service/received"));
}

void ServiceQueryTest::SetFault(const QString& host, const QString& kind, int times, int ms)
{
    QJsonObject fault { { "kind", kind } };
    // Zero times and zero ms are left out of the request.
    if (times > 0)
        fault["times"] = times;
    if (ms > 0)
        fault["ms"] = ms;
    const auto result = m_sandbox->adminClient()->Put(("/__sandbox/service/faults/" + host).toStdString(),
        QJsonDocument(fault).toJson().toStdString(), "application/json");
    // Any 2xx status counts as done; the body, or "no answer", goes into the failure message.
    ASSERT_TRUE(result && result->status / 100 == 2) << (result ? result->body : std::string("no answer"));
}

void ServiceQueryTest::ClearFault(const QString& host)
{
    ASSERT_TRUE(m_sandbox->adminClient()->Delete(("/__sandbox/service/faults/" + host).toStdString()));
}

void ServiceQueryTest::ConfigureService(const QJsonObject& fields)
{
    // Read, change, write: each given field replaces the whole top-level value, so setting
    // validate replaces the entire validate object.
    QJsonObject service = JsonOf(m_sandbox->adminClient()->Get("/__sandbox/service"));
    for (auto it = fields.begin(); it != fields.end(); ++it)
        service[it.key()] = it.value();
    const auto result = m_sandbox->adminClient()->Put(
        "/__sandbox/service", QJsonDocument(service).toJson().toStdString(), "application/json");
    ASSERT_TRUE(result && result->status / 100 == 2) << (result ? result->body : std::string("no answer"));
}

QString ServiceQueryTest::ProxyAddress() const
{
    const QString url
        = JsonOf(m_sandbox->adminClient()->Get("/__sandbox/proxy")).value(QStringLiteral("address")).toString();
    // The address may come without a scheme; one is added so QUrl can parse the host and port.
    const QUrl parsed(url.contains(QLatin1String("://")) ? url : QStringLiteral("http://") + url);
    return QStringLiteral("%1:%2").arg(parsed.host()).arg(parsed.port());
}

void ServiceQueryTest::SetProxyCredentials(const QString& user, const QString& password, const QString& realm)
{
    const QJsonObject body { { "user", user }, { "password", password }, { "realm", realm } };
    const auto result = m_sandbox->adminClient()->Put(
        "/__sandbox/proxy", QJsonDocument(body).toJson().toStdString(), "application/json");
    ASSERT_TRUE(result && result->status / 100 == 2) << (result ? result->body : std::string("no answer"));
}

} // namespace QueryTest
