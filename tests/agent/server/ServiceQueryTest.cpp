// The four queries against the maker's service in the sandbox: what each sends, its rounds over
// the hosts, its retries and proxy fall-backs, what the check-in stores, the reminder's three
// messages, and Stop() ending a call blocked in I/O.

#include "ServiceQueryFixture.h"

#include "agent/app/AgentIds.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/CheckInRecord.h"
#include "agent/server/NotifyEmailQuery.h"
#include "agent/server/ProxyCredentials.h"
#include "agent/server/RemindPasswordQuery.h"
#include "agent/server/SendPolicyQuery.h"
#include "agent/server/ServerManager.h"
#include "agent/server/ServiceProxy.h"
#include "agent/server/ValidationQuery.h"

#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"

#include "common/ProfileKeys.h"
#include "common/WriteableHKCU.h"

#include "support/RunUntil.h"

#include <QElapsedTimer>
#include <QJsonDocument>

using namespace QueryTest;

namespace {

// Second and third hosts for failover lists shaped {primary, host in use, ...}.
const QString kWs2 = QStringLiteral("ws2.vantorel.localhost");
const QString kWs3 = QStringLiteral("ws3.vantorel.localhost");

QJsonObject Params(const QJsonValue& entry)
{
    return entry.toObject().value(QStringLiteral("params")).toObject();
}

QString HostOf(const QJsonValue& entry)
{
    return entry.toObject().value(QStringLiteral("host")).toString();
}

// Reads a value under the product key of the writable current-user hive; a missing key or value
// gives an empty string.
QString UpdateValue(const QString& name)
{
    CWriteableHKCU root;
    Platform::CRegKey key;
    QString value;
    if (key.Open(root.Get(), ProfileKeys::ProductKey(), Platform::KEY_READ) == Platform::ERROR_SUCCESS)
        key.QueryStringValue(name, &value);
    return value;
}

// Saves an account with a fixed password. The check uses EXPECT because gtest ASSERT macros only
// work in functions returning void.
CUser StoreAccount(const QString& network, const QString& id, const QString& email, const QString& name)
{
    CUser user;
    user.m_orgName = network;
    user.m_id = id;
    user.m_email = email;
    user.m_userName = name;
    user.m_password = QStringLiteral("secret-1");
    EXPECT_TRUE(user.Save());
    return user;
}

// Stores a preset as the account's policy, as the settings editor's save does.
bool SavePreset(const CUser& user, int presetId)
{
    Settings::CSettings settings;
    settings.m_orgName = user.m_orgName;
    settings.m_id = user.m_id;
    settings.m_email = user.m_email;
    settings.m_userName = user.m_userName;
    // Both steps must succeed: the preset is loaded into the settings and then written as the
    // account's policy.
    return settings.LoadPreset(presetId) && settings.SavePolicy();
}

// Accepts every prompt with the same user and password and records the prompt text, so a test can
// count how often the person would be asked.
class ScriptedCredentials final : public IProxyCredentialsDialog {
public:
    bool Ask(const QString& prompt, QString* user, QString* password) override
    {
        prompts << prompt;
        *user = QStringLiteral("proxyuser");
        *password = QStringLiteral("proxy-secret");
        return true;
    }
    QStringList prompts;
};

// --- The check-in -----------------------------------------------------------------------

TEST_F(ServiceQueryTest, CheckInWithoutProfilesSendsOneEmptyAccountAndStoresTheAnswer)
{
    // The service answers the check-in with ID 424242 and Valid 3; the stored record is checked
    // below to start with the first and end with the second.
    ConfigureService({ { "validate", QJsonObject { { "ID", 424242 }, { "Valid", 3 } } } });
    CWSValidationQuery query(Context());
    query.SetProductVersion(QStringLiteral("1.0.0.186"));
    // In a fresh environment a check-in is due; after the successful one below it is not.
    ASSERT_TRUE(query.IsCheckInDue());
    ASSERT_TRUE(query.CheckIn());

    const QJsonArray calls = Answered(QStringLiteral("Validate"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject input = Params(calls[0]).value(QStringLiteral("input")).toObject();
    EXPECT_EQ(input.value(QStringLiteral("Version")).toString(), QStringLiteral("1.0.0.186"));
    // With no stored account, the request carries a single placeholder user with network 0.
    const QJsonArray users = input.value(QStringLiteral("Users")).toArray();
    ASSERT_EQ(users.size(), 1);
    const QJsonObject user = users[0].toObject();
    EXPECT_EQ(user.value(QStringLiteral("Network")).toInt(), 0);
    // Empty strings, not nil.
    for (const char* field : { "ID", "Email", "Name", "Loc" }) {
        EXPECT_TRUE(user.value(QLatin1String(field)).isString()) << field;
        EXPECT_EQ(user.value(QLatin1String(field)).toString(), QString()) << field;
    }
    const QJsonObject cData = Params(calls[0]).value(QStringLiteral("cData")).toObject();
    EXPECT_EQ(cData.value(QStringLiteral("OemID")).toString(), App::ProductIdentifier());
    // No client number is stored yet, so the request sends 0.
    EXPECT_EQ(cData.value(QStringLiteral("ClientID")).toVariant().toLongLong(), 0);

    EXPECT_EQ(CheckIn::ReadClientNumber(App::ProductIdentifier()), 424242);
    QString record;
    ASSERT_TRUE(CheckIn::ReadRecord(App::ProductIdentifier(), &record));
    EXPECT_TRUE(record.startsWith(QStringLiteral("424242\n"))) << record.toStdString();
    EXPECT_TRUE(record.endsWith(QStringLiteral("\n3"))) << record.toStdString();
    EXPECT_FALSE(query.IsCheckInDue());
    EXPECT_TRUE(query.Succeeded());
}

TEST_F(ServiceQueryTest, CheckInSendsEveryStoredAccountAndTheAdministratorsAddress)
{
    // Two accounts are stored, and the request must list them in the order they were saved, with
    // network codes 10 and 30.
    StoreAccount(
        QStringLiteral("Facebook"), QStringLiteral("1001"), QStringLiteral("a@example.org"), QStringLiteral("Alice"));
    StoreAccount(
        QStringLiteral("Twitter"), QStringLiteral("2002"), QStringLiteral("b@example.org"), QStringLiteral("Bob"));
    CWSValidationQuery query(Context());
    ASSERT_TRUE(query.CheckIn());
    const QJsonArray calls = Answered(QStringLiteral("Validate"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonArray users
        = Params(calls[0]).value(QStringLiteral("input")).toObject().value(QStringLiteral("Users")).toArray();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].toObject().value(QStringLiteral("Network")).toInt(), 10);
    EXPECT_EQ(users[0].toObject().value(QStringLiteral("ID")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(users[0].toObject().value(QStringLiteral("Email")).toString(), QStringLiteral("a@example.org"));
    EXPECT_EQ(users[0].toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("Alice"));
    EXPECT_EQ(users[1].toObject().value(QStringLiteral("Network")).toInt(), 30);
}

TEST_F(ServiceQueryTest, AnAnswerWithIdZeroKeepsTheClientNumber)
{
    // A client number already stored must survive an answer whose ID is 0, and it is the one sent
    // in the request.
    ASSERT_TRUE(CheckIn::StoreClientNumber(App::ProductIdentifier(), 77));
    ConfigureService({ { "validate", QJsonObject { { "ID", 0 }, { "Valid", 1 } } } });
    CWSValidationQuery query(Context());
    ASSERT_TRUE(query.CheckIn());
    EXPECT_EQ(CheckIn::ReadClientNumber(App::ProductIdentifier()), 77);
    const QJsonArray calls = Answered(QStringLiteral("Validate"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(Params(calls[0])
                  .value(QStringLiteral("cData"))
                  .toObject()
                  .value(QStringLiteral("ClientID"))
                  .toVariant()
                  .toLongLong(),
        77);
    QString record;
    ASSERT_TRUE(CheckIn::ReadRecord(App::ProductIdentifier(), &record));
    EXPECT_TRUE(record.startsWith(QStringLiteral("77\n"))) << record.toStdString();
}

TEST_F(ServiceQueryTest, TheUpdateNoticeIsWrittenOnlyWithVersionAndDownloadLink)
{
    const struct {
        const char* label;
        QJsonValue version;
        QJsonValue link;
        QString expectedVersion;
        QString expectedUrl;
    } cases[] = {
        { "version without link", QStringLiteral("2.0.0.1"), QJsonValue::Null, QString(), QString() },
        { "link without version", QJsonValue::Null, QStringLiteral("http://example.org/setup.exe"), QString(),
            QString() },
        { "both", QStringLiteral("2.0.0.2"), QStringLiteral("http://example.org/s2.exe"), QStringLiteral("2.0.0.2"),
            QStringLiteral("http://example.org/s2.exe") },
    };
    // Each pass replaces the whole validate answer. Only the last case supplies both values, and
    // only then are both registry values written; in the first two neither is.
    for (const auto& c : cases) {
        ConfigureService(
            { { "validate", QJsonObject { { "ID", 5 }, { "Version", c.version }, { "DownloadLink", c.link } } } });
        CWSValidationQuery query(Context());
        ASSERT_TRUE(query.CheckIn()) << c.label;
        EXPECT_EQ(UpdateValue(QStringLiteral("UpdateVersion")), c.expectedVersion) << c.label;
        EXPECT_EQ(UpdateValue(QStringLiteral("UpdateURL")), c.expectedUrl) << c.label;
    }
}

TEST_F(ServiceQueryTest, AFailedHostIsLeftForTheNextOne)
{
    // The list puts the primary in use. The primary fails with 500 on every call and ws2 with
    // malformed answers, both without limit.
    ServerManager().SetList({ PrimaryHost(), PrimaryHost(), kWs2, kWs3 }, QDateTime::currentDateTime());
    SetFault(PrimaryHost(), QStringLiteral("500"));
    SetFault(kWs2, QStringLiteral("malformed"));
    CWSValidationQuery query(Context());
    ASSERT_TRUE(query.CheckIn());

    const QJsonArray calls = Received(QStringLiteral("Validate"));
    // Two calls per failing host (the owner's way, then the system's proxy setting), one on
    // the host that answers.
    ASSERT_EQ(calls.size(), 5);
    const QStringList hosts
        = { HostOf(calls[0]), HostOf(calls[1]), HostOf(calls[2]), HostOf(calls[3]), HostOf(calls[4]) };
    // Each failure fails the manager over: the primary and then ws2 leave index 1, so ws3 answers
    // and stays in use afterwards.
    EXPECT_EQ(hosts, (QStringList { PrimaryHost(), PrimaryHost(), kWs2, kWs2, kWs3 }));
    EXPECT_EQ(ServerManager().GetServiceHost(nullptr), kWs3);
}

TEST_F(ServiceQueryTest, ARoundWithoutSuccessIsFollowedByANewRound)
{
    ServerManager().SetList({ PrimaryHost(), PrimaryHost(), kWs2, kWs3 }, QDateTime::currentDateTime());
    // Each host fails only its first two calls, so the first round of six calls fails everywhere.
    for (const QString& host : { PrimaryHost(), kWs2, kWs3 })
        SetFault(host, QStringLiteral("500"), 2);
    CWSValidationQuery query(Context());
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(query.CheckIn());
    // The elapsed time covers at least the wait between rounds; the new round's first call is the
    // seventh and the only one answered.
    EXPECT_GE(timer.elapsed(), qint64(ShortTimings().roundWaitMs));
    EXPECT_EQ(Received(QStringLiteral("Validate")).size(), 7);
    EXPECT_EQ(Answered(QStringLiteral("Validate")).size(), 1);
}

TEST_F(ServiceQueryTest, TheStartedQueryRefreshesTheServerListAndChecksInOnce)
{
    CWSValidationQuery query(Context());
    // The started worker first refreshes the server list and then checks in, once each.
    ASSERT_TRUE(query.Start());
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return query.CheckInsDone() == 1; }, 30000));
    EXPECT_EQ(query.RefreshesDone(), 1);
    EXPECT_EQ(Answered(QStringLiteral("ServersList")).size(), 1);
    EXPECT_EQ(Answered(QStringLiteral("Validate")).size(), 1);
    // A start while the worker waits for its next hour changes nothing.
    ASSERT_TRUE(query.Start());
    EXPECT_EQ(query.CheckInsDone(), 1);
    // Stop ends the worker, and no further check-in reaches the service.
    query.Stop();
    EXPECT_FALSE(query.IsRunning());
    EXPECT_EQ(Received(QStringLiteral("Validate")).size(), 1);
}

TEST_F(ServiceQueryTest, TheHourlyLoopRefreshesAgainButChecksInOnlyWhenDue)
{
    CQueryContext context = Context();
    context.timings.loopWaitMs = 100; // the product's hour
    CWSValidationQuery query(context);
    ASSERT_TRUE(query.Start());
    // Three refreshes mean at least three turns of the loop.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return query.RefreshesDone() >= 3; }, 30000));
    query.Stop();
    // The check-in of the first turn makes the next ones not due.
    EXPECT_EQ(query.CheckInsDone(), 1);
    EXPECT_EQ(Answered(QStringLiteral("Validate")).size(), 1);
}

// --- Notification e-mails -------------------------------------------------------------------

TEST_F(ServiceQueryTest, NotificationsAreSentInOrderAndAFailedOneIsTriedAgain)
{
    // The primary fails its first two calls: the first item's direct call and its call through the
    // system's proxy.
    SetFault(PrimaryHost(), QStringLiteral("500"), 2);
    CWSNotifyEmail query(Context());
    query.SendNotifications(
        { { QStringLiteral("admin@example.org"), QStringLiteral("Report"), QStringLiteral("body one") },
            { QStringLiteral("alice@example.org"), QStringLiteral("Login Failed"), QStringLiteral("body two") } });
    // The first item's attempt fails and waits for its retry; then both go.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return query.State() == QueryState::Idle; }, 20000));
    EXPECT_TRUE(query.Pending().isEmpty());

    const QJsonArray calls = Answered(QStringLiteral("SendNotifEmail"));
    ASSERT_EQ(calls.size(), 2);
    // Four calls reached the service: two failed and two were answered, the answered ones in the
    // queue's order.
    EXPECT_EQ(Received(QStringLiteral("SendNotifEmail")).size(), 4);
    const QJsonObject first = Params(calls[0]);
    EXPECT_EQ(first.value(QStringLiteral("h")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("e")).toString(), QStringLiteral("admin@example.org"));
    EXPECT_EQ(first.value(QStringLiteral("sub")).toString(), QStringLiteral("Report"));
    EXPECT_EQ(first.value(QStringLiteral("bd")).toString(), QStringLiteral("body one"));
    EXPECT_EQ(Params(calls[1]).value(QStringLiteral("e")).toString(), QStringLiteral("alice@example.org"));
}

TEST_F(ServiceQueryTest, SendNotificationsReplacesAQueueWaitingForItsRetry)
{
    CQueryContext context = Context();
    context.timings.retryWaitMs = 600000; // the product's ten minutes: the retry never comes
    SetFault(PrimaryHost(), QStringLiteral("500"));
    CWSNotifyEmail query(context);
    query.SendNotifications({ { QStringLiteral("old@example.org"), QStringLiteral("Old"), QStringLiteral("old") } });
    // WaitWhileBusy returns once the attempt has failed and the query waits to retry, with the
    // item still queued.
    ASSERT_TRUE(query.WaitWhileBusy(20000));
    ASSERT_EQ(query.State(), QueryState::WaitingToRetry);
    ASSERT_EQ(query.Pending().size(), 1);

    ClearFault(PrimaryHost());
    // Sent while the query waits, the new list replaces the old one: only the new address is
    // answered, and the queue empties.
    query.SendNotifications({ { QStringLiteral("new@example.org"), QStringLiteral("New"), QStringLiteral("new") } });
    ASSERT_TRUE(query.WaitWhileBusy(20000));
    EXPECT_EQ(query.State(), QueryState::Idle);
    EXPECT_TRUE(query.Pending().isEmpty());
    const QJsonArray calls = Answered(QStringLiteral("SendNotifEmail"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(Params(calls[0]).value(QStringLiteral("e")).toString(), QStringLiteral("new@example.org"));
}

TEST_F(ServiceQueryTest, AFailureOtherThan407TriesTheSystemProxyNext)
{
    // The system's proxy is the sandbox's, which challenges the call made without credentials.
    const QByteArray saved = qgetenv("http_proxy");
    // http_proxy names the sandbox proxy as the system's proxy for this query.
    qputenv("http_proxy", QStringLiteral("http://%1").arg(ProxyAddress()).toUtf8());
    SetFault(PrimaryHost(), QStringLiteral("500"), 1);
    CWSNotifyEmail query(Context());
    query.SendNotifications({ { QStringLiteral("a@example.org"), QStringLiteral("S"), QStringLiteral("B") } });
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return query.State() == QueryState::Idle; }, 20000));
    // The previous value is put back, or the variable is unset if it had none.
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);

    // The direct call met the 500, the second went to the system proxy (407), the retry's
    // first call went through directly.
    const auto counts = m_sandbox->adminClient()->Get("/__sandbox/proxy");
    ASSERT_TRUE(counts && counts->status == 200);
    const QJsonObject proxy = QJsonDocument::fromJson(QByteArray::fromStdString(counts->body)).object();
    // Trace: the direct call meets the 500, and the call through the system proxy is challenged
    // with 407 and never reaches the service. The retry then goes through directly: two received,
    // one answered.
    EXPECT_EQ(proxy.value(QStringLiteral("challenged")).toInt(), 1) << counts->body;
    EXPECT_EQ(Received(QStringLiteral("SendNotifEmail")).size(), 2);
    EXPECT_EQ(Answered(QStringLiteral("SendNotifEmail")).size(), 1);
    EXPECT_TRUE(query.Pending().isEmpty());
}

// --- Policy upload ----------------------------------------------------------------------------

TEST_F(ServiceQueryTest, ThePolicyUploadSendsTheCurrentAccountsStoredPolicy)
{
    // The account is made current, and preset 158 is saved as its policy.
    const CUser user = StoreAccount(
        QStringLiteral("Facebook"), QStringLiteral("1001"), QStringLiteral("a@example.org"), QStringLiteral("Alice"));
    ASSERT_TRUE(SetCurrentOrgName(QStringLiteral("Facebook")));
    ASSERT_TRUE(SetCurrentUser(QStringLiteral("Facebook"), QStringLiteral("1001")));
    ASSERT_TRUE(SavePreset(user, 158));

    CWSSendPolicyQuery query(Context());
    ASSERT_TRUE(query.Start());
    ASSERT_TRUE(query.WaitWhileBusy(20000));
    EXPECT_EQ(query.PoliciesSent(), 1);
    const QJsonArray calls = Answered(QStringLiteral("SendPolicies"));
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject params = Params(calls[0]);
    const QJsonObject sent = params.value(QStringLiteral("user")).toObject();
    EXPECT_EQ(sent.value(QStringLiteral("Network")).toInt(), 10);
    EXPECT_EQ(sent.value(QStringLiteral("ID")).toString(), QStringLiteral("1001"));
    EXPECT_EQ(sent.value(QStringLiteral("Email")).toString(), QStringLiteral("a@example.org"));
    EXPECT_EQ(sent.value(QStringLiteral("Name")).toString(), QStringLiteral("Alice"));
    // An empty location goes out as an empty string.
    EXPECT_EQ(sent.value(QStringLiteral("Loc")).toString(), QString());
    const QString stored = Settings::CSettings::ReadStoredPolicy(QStringLiteral("1001"), QStringLiteral("Facebook"));
    ASSERT_TRUE(stored.contains(QStringLiteral("\r\n"))) << "the stored policy file has CR LF line ends";
    // Exactly the stored text: its CR LF line ends too.
    EXPECT_EQ(params.value(QStringLiteral("policies")).toString(), stored);
}

TEST_F(ServiceQueryTest, APolicySavedWhileTheUploadWaitsIsTheOneSent)
{
    const CUser user = StoreAccount(
        QStringLiteral("Facebook"), QStringLiteral("1001"), QStringLiteral("a@example.org"), QStringLiteral("Alice"));
    ASSERT_TRUE(SetCurrentOrgName(QStringLiteral("Facebook")));
    ASSERT_TRUE(SetCurrentUser(QStringLiteral("Facebook"), QStringLiteral("1001")));
    ASSERT_TRUE(SavePreset(user, 158));
    const QString first = Settings::CSettings::ReadStoredPolicy(QStringLiteral("1001"), QStringLiteral("Facebook"));

    CQueryContext context = Context();
    // A two-second retry wait leaves time to save a new policy while the upload waits.
    context.timings.retryWaitMs = 2000;
    // The primary fails the first attempt's two calls, the direct one and the one through the
    // system proxy.
    SetFault(PrimaryHost(), QStringLiteral("500"), 2);
    CWSSendPolicyQuery query(context);
    ASSERT_TRUE(query.Start());
    ASSERT_TRUE(query.WaitWhileBusy(20000));
    ASSERT_EQ(query.State(), QueryState::WaitingToRetry);
    ASSERT_TRUE(SavePreset(user, 160));
    const QString second = Settings::CSettings::ReadStoredPolicy(QStringLiteral("1001"), QStringLiteral("Facebook"));
    ASSERT_NE(first, second);
    // Starting it again while it waits changes nothing.
    ASSERT_TRUE(query.Start());
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return query.State() == QueryState::Idle; }, 20000));
    const QJsonArray calls = Answered(QStringLiteral("SendPolicies"));
    ASSERT_EQ(calls.size(), 1);
    // The retry reads the stored policy again, so the text saved during the wait is the one sent,
    // and only once.
    EXPECT_EQ(Params(calls[0]).value(QStringLiteral("policies")).toString(), second);
}

TEST_F(ServiceQueryTest, NoPolicyNoUpload)
{
    StoreAccount(
        QStringLiteral("Facebook"), QStringLiteral("1001"), QStringLiteral("a@example.org"), QStringLiteral("Alice"));
    ASSERT_TRUE(SetCurrentOrgName(QStringLiteral("Facebook")));
    ASSERT_TRUE(SetCurrentUser(QStringLiteral("Facebook"), QStringLiteral("1001")));
    CWSSendPolicyQuery query(Context());
    ASSERT_TRUE(query.Start());
    ASSERT_TRUE(query.WaitWhileBusy(20000));
    // With no policy saved for the current account, nothing is sent.
    EXPECT_EQ(query.PoliciesSent(), 0);
    EXPECT_EQ(Received(QStringLiteral("SendPolicies")).size(), 0);
}

// --- Password reminder ------------------------------------------------------------------------

TEST_F(ServiceQueryTest, TheReminderShowsExactlyOneOfItsThreeMessages)
{
    const struct {
        const char* label;
        int result;
        bool fault;
        int stringId;
        CServiceMessage::Icon icon;
        int calls;
    } cases[] = {
        { "sent", 1, false, 167, CServiceMessage::Icon::None, 1 },
        { "no password", 0, false, 168, CServiceMessage::Icon::Warning, 1 },
        // Both attempts fail: two calls each.
        { "failed", 1, true, 169, CServiceMessage::Icon::Error, 4 },
    };
    // Each case clears the recorded calls first, so the counts are per case. The failing case
    // keeps the primary failing for ever; the others clear its switch.
    for (const auto& c : cases) {
        ForgetReceived();
        ConfigureService({ { "remindPassResult", c.result } });
        if (c.fault)
            SetFault(PrimaryHost(), QStringLiteral("500"));
        else
            ClearFault(PrimaryHost());
        std::vector<CServiceMessage> shown;
        // The callback collects the messages the query would show.
        CWSRemindPasswordQuery query(Context(), [&](const CServiceMessage& message) { shown.push_back(message); });
        ASSERT_TRUE(query.Start()) << c.label;
        ASSERT_TRUE(LumiveilTest::RunUntil([&] { return !shown.empty(); }, 20000)) << c.label;
        // Nothing more comes.
        LumiveilTest::RunUntil([] { return false; }, 200);
        ASSERT_EQ(shown.size(), 1u) << c.label;
        EXPECT_EQ(shown[0].stringId, c.stringId) << c.label;
        EXPECT_EQ(shown[0].icon, c.icon) << c.label;
        EXPECT_EQ(shown[0].caption, QStringLiteral("Lumiveil")) << c.label;
        // The product name placeholder must be replaced in the text.
        EXPECT_FALSE(shown[0].text.contains(QLatin1String("[PRODUCTNAME]"))) << c.label;
        EXPECT_EQ(Received(QStringLiteral("RemindPass")).size(), c.calls) << c.label;
    }
}

TEST_F(ServiceQueryTest, StopEndsACallBlockedInIoWithinASecond)
{
    // Every call to the primary is held for fifteen seconds, so the first call is still in I/O
    // when Stop is called.
    SetFault(PrimaryHost(), QStringLiteral("slow"), 0, 15000);
    std::vector<CServiceMessage> shown;
    CWSRemindPasswordQuery query(Context(), [&](const CServiceMessage& message) { shown.push_back(message); });
    ASSERT_TRUE(query.Start());
    // Waiting until the service has received the call puts Stop inside the blocked I/O.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return Received(QStringLiteral("RemindPass")).size() == 1; }, 20000));
    QElapsedTimer timer;
    timer.start();
    query.Stop();
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(query.IsRunning());
    // A call cut short does not count as success.
    EXPECT_FALSE(query.Succeeded());
}

// --- Proxy credentials -------------------------------------------------------------------------

TEST_F(ServiceQueryTest, A407IsAnsweredWithCredentialsAskedOnceAndStored)
{
    ResetProxyCredentialsAskedForTesting();
    ScriptedCredentials dialog;
    // The scripted dialog replaces the process's dialog; the previous one is put back at the end.
    IProxyCredentialsDialog* previous = SetProxyCredentialsDialog(&dialog);
    const QString proxy = ProxyAddress();
    CFixedProxyOwner owner(proxy);

    // Started as the main window starts it: the owner's proxy is asked for then. The refresh of
    // the server list meets the 407 first and gives up without asking; the check-in asks.
    CWSValidationQuery checkIn(Context(&owner));
    ASSERT_TRUE(checkIn.Start());
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return checkIn.CheckInsDone() == 1; }, 30000));
    checkIn.Stop();
    // The person is asked exactly once; on failure, the recorded requests are printed.
    ASSERT_EQ(dialog.prompts.size(), 1) << QJsonDocument(Received()).toJson().toStdString();
    // The prompt starts with the proxy's host, the part of host:port before the colon.
    EXPECT_TRUE(dialog.prompts[0].startsWith(proxy.section(QLatin1Char(':'), 0, 0))) << dialog.prompts[0].toStdString();
    CAuthProxyInfo stored;
    ASSERT_TRUE(stored.LoadSaved());
    // The credentials are stored with the Basic scheme.
    EXPECT_EQ(stored.scheme, int(CAuthProxyInfo::Basic));
    EXPECT_EQ(stored.user, QStringLiteral("proxyuser"));
    EXPECT_EQ(stored.password, QStringLiteral("proxy-secret"));
    const QJsonArray validated = Answered(QStringLiteral("Validate"));
    ASSERT_EQ(validated.size(), 1);
    // viaProxy shows the answered check-in went through the proxy.
    EXPECT_TRUE(validated[0].toObject().value(QStringLiteral("viaProxy")).toBool());

    // Another query through the same proxy takes the stored credentials without asking.
    CWSNotifyEmail notify(Context(&owner));
    // Same owner and proxy: the stored credentials are used, and the dialog count stays at one.
    notify.SendNotifications({ { QStringLiteral("a@example.org"), QStringLiteral("S"), QStringLiteral("B") } });
    ASSERT_TRUE(notify.WaitWhileBusy(20000));
    EXPECT_TRUE(notify.Pending().isEmpty());
    EXPECT_EQ(dialog.prompts.size(), 1);
    SetProxyCredentialsDialog(previous);
}

TEST_F(ServiceQueryTest, WithoutAnOwnersProxyTheSystemProxyThatAskedIsTheOneNamed)
{
    // The main window names no proxy; the service is reached only through the system's proxy,
    // which wants credentials. The person is asked for that proxy's.
    ResetProxyCredentialsAskedForTesting();
    ScriptedCredentials dialog;
    IProxyCredentialsDialog* previous = SetProxyCredentialsDialog(&dialog);
    // proxyOnly makes the service answer only through the sandbox proxy.
    ConfigureService({ { "proxyOnly", true } });
    const QString proxy = ProxyAddress();
    const QByteArray saved = qgetenv("http_proxy");
    qputenv("http_proxy", QStringLiteral("http://%1").arg(proxy).toUtf8());

    CWSValidationQuery checkIn(Context());
    ASSERT_TRUE(checkIn.Start());
    // The result is kept instead of asserted, so the environment and dialog are restored before
    // any assertion can end the test.
    const bool checkedIn = LumiveilTest::RunUntil([&] { return checkIn.CheckInsDone() == 1; }, 30000);
    checkIn.Stop();
    if (saved.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", saved);
    SetProxyCredentialsDialog(previous);

    ASSERT_TRUE(checkedIn) << QJsonDocument(Received()).toJson().toStdString();
    ASSERT_EQ(dialog.prompts.size(), 1);
    EXPECT_TRUE(dialog.prompts[0].startsWith(proxy.section(QLatin1Char(':'), 0, 0))) << dialog.prompts[0].toStdString();
    CAuthProxyInfo stored;
    ASSERT_TRUE(stored.LoadSaved());
    // The stored host and port are those of the system proxy named in http_proxy, split from
    // host:port.
    EXPECT_EQ(stored.host, proxy.section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(stored.port, proxy.section(QLatin1Char(':'), 1).toInt());
    const QJsonArray validated = Answered(QStringLiteral("Validate"));
    ASSERT_EQ(validated.size(), 1);
    EXPECT_TRUE(validated[0].toObject().value(QStringLiteral("viaProxy")).toBool());
}

} // namespace
