// The agent's object with its web-service queries as the programs create it: the check-in
// starts with the main window, a saved policy that changed is uploaded, the queries go with
// the object, and registration remakes the local server database.

#include "ServiceQueryFixture.h"

#include "agent/app/Agent.h"
#include "agent/app/AgentModule.h"
#include "agent/app/ServiceQueries.h"

#include "agent/server/LocalDb.h"

#include "agent/accounts/User.h"
#include "agent/accounts/UserStore.h"
#include "agent/policy/Settings.h"

#include "support/RunUntil.h"

#include <QFile>

using namespace QueryTest;

namespace {

class AgentWiringTest : public ServiceQueryTest {
protected:
    // Releases the agent object and clears the database-reset hook before the base teardown, so no
    // object or reset hook from one test (RegistrationRemakesTheLocalServerDatabase installs one)
    // is left for the next.
    void TearDown() override
    {
        App::CAgent::Instance().ReleaseObject();
        CFacebookModule::SetLocalDatabaseReset({});
        ServiceQueryTest::TearDown();
    }

    // Creates the singleton agent with the scheduler hook switched off and hands back
    // CreateObject's result for ASSERT_TRUE.
    static bool CreateAgent()
    {
        App::AgentOptions options;
        options.hooks.scheduler = false;
        return App::CAgent::Instance().CreateObject(options);
    }
};

TEST_F(AgentWiringTest, TheMainWindowStartsTheCheckInAndReleaseStopsTheQueries)
{
    ASSERT_TRUE(CreateAgent());
    App::CServiceQueries* queries = App::CAgent::Instance().ServiceQueries();
    ASSERT_NE(queries, nullptr);
    // The fresh test environment has no proxy configured for the service address.
    EXPECT_EQ(queries->GetProxy(QStringLiteral("http://ws.vantorel.localhost/setup/Setup.asmx")), QString());
    // Validation is already running straight after creation, before any event loop has turned.
    EXPECT_TRUE(queries->Validation().IsRunning());
    // The product's first wait (5 s), then the server list and the check-in.
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return queries->Validation().CheckInsDone() == 1; }, 30000));
    EXPECT_EQ(Answered(QStringLiteral("Validate")).size(), 1);

    // The queries are owned with the agent object, so after release the agent hands out none.
    App::CAgent::Instance().ReleaseObject();
    EXPECT_EQ(App::CAgent::Instance().ServiceQueries(), nullptr);
}

TEST_F(AgentWiringTest, ASavedPolicyThatChangedIsUploaded)
{
    CUser user;
    user.m_orgName = QStringLiteral("Facebook");
    user.m_id = QStringLiteral("1001");
    user.m_email = QStringLiteral("a@example.org");
    user.m_userName = QStringLiteral("Alice");
    user.m_password = QStringLiteral("pw");
    ASSERT_TRUE(user.Save());
    ASSERT_TRUE(SetCurrentOrgName(user.m_orgName));
    ASSERT_TRUE(SetCurrentUser(user.m_orgName, user.m_id));
    ASSERT_TRUE(CreateAgent());

    // The settings take the saved user's identity so the uploaded call names that user; the
    // current org and user were set before creation.
    Settings::CSettings& settings = App::CAgent::Instance().SettingsObject();
    settings.m_orgName = user.m_orgName;
    settings.m_id = user.m_id;
    settings.m_email = user.m_email;
    settings.m_userName = user.m_userName;
    // The preset must load and the policy must save; that save is what the upload counter below
    // waits for.
    ASSERT_TRUE(settings.LoadPreset(158));
    ASSERT_TRUE(settings.SavePolicy());
    CWSSendPolicyQuery& upload = App::CAgent::Instance().ServiceQueries()->SendPolicy();
    ASSERT_TRUE(LumiveilTest::RunUntil([&] { return upload.PoliciesSent() == 1; }, 20000));
    const QJsonArray calls = Answered(QStringLiteral("SendPolicies"));
    ASSERT_EQ(calls.size(), 1);
    // Walks params.user.ID in the single recorded SendPolicies call; it must be the id of the user
    // saved above.
    EXPECT_EQ(calls[0]
                  .toObject()
                  .value(QStringLiteral("params"))
                  .toObject()
                  .value(QStringLiteral("user"))
                  .toObject()
                  .value(QStringLiteral("ID")),
        QStringLiteral("1001"));
}

TEST_F(AgentWiringTest, RegistrationRemakesTheLocalServerDatabase)
{
    const QString path = LocalDatabasePath(kServerDatabase);
    ASSERT_FALSE(path.isEmpty());
    // The file is removed first, so its existence afterwards can only come from registration
    // running the reset installed on the next line.
    QFile::remove(path);
    App::InstallLocalDatabaseReset();
    ASSERT_EQ(CFacebookModule::RegisterServer(QStringLiteral("/opt/lumiveil/Lumiveil.so")), Platform::Com::S_OK);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
