// lumiveilctl and the maker's service in the sandbox: a scan of two Facebook accounts, one of
// them with settings wider than its policy, leaves the notification e-mails the run controller
// builds in the service (the administrator's combined report first, no double copy), and a
// saved policy is uploaded. Real headless Chromium logs into the sandbox's Facebook.

#include "../sandbox/SandboxProcess.h"
#include "CtlRunner.h"

#include "agent/server/AuthProxy.h"

#include "agent/accounts/User.h"
#include "agent/policy/Settings.h"

#include "common/Admin.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using CtlRun::Ctl;
using CtlRun::Result;

// Saves a Facebook profile and then a policy for it. The policy takes its values from preset
// presetId and is keyed by the same org name, id, e-mail and user name, so a scan finds the
// account and the policy that goes with it. The ASSERTs return only from this helper, so the
// calling test carries on after a failure here.
void StoreAccount(const char* id, const char* email, const char* password, const char* name, int presetId)
{
    CUser user;
    user.m_orgName = QStringLiteral("Facebook");
    user.m_id = QLatin1String(id);
    user.m_email = QLatin1String(email);
    user.m_password = QLatin1String(password);
    user.m_userName = QLatin1String(name);
    ASSERT_TRUE(user.Save());
    // The policy's identity fields are copied from the saved user, so it is stored under the same
    // account key the profile uses.
    Settings::CSettings settings;
    settings.m_orgName = user.m_orgName;
    settings.m_id = user.m_id;
    settings.m_email = user.m_email;
    settings.m_userName = user.m_userName;
    // The preset is loaded before SavePolicy, so what is stored is exactly that preset's values. A
    // preset id that fails to load stops the save.
    ASSERT_TRUE(settings.LoadPreset(presetId));
    ASSERT_TRUE(settings.SavePolicy());
}

// Fetches the sandbox's record of service calls and keeps, in the order the sandbox lists them,
// those with the given operation that carry no "fault" key. If the sandbox cannot be reached or
// answers with a status other than 200, the result is an empty array, so a caller's size check
// fails instead of reading garbage.
QJsonArray Answered(const SandboxTest::SandboxProcess& sandbox, const QString& operation)
{
    const auto result = sandbox.adminClient()->Get("/__sandbox/service/received");
    QJsonArray matching;
    if (!result || result->status != 200)
        return matching;
    // The body is expected to look like {"received":[...]}. Malformed JSON gives an empty object
    // and so an empty list.
    const QJsonArray all = QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                               .object()
                               .value(QStringLiteral("received"))
                               .toArray();
    for (const QJsonValue& entry : all) {
        const QJsonObject call = entry.toObject();
        // Calls that were answered with a fault are left out, so the counts below measure only
        // deliveries the service accepted.
        if (call.value(QStringLiteral("operation")).toString() == operation && !call.contains(QStringLiteral("fault")))
            matching.append(call);
    }
    return matching;
}

// Returns the "params" object of one recorded call. If that key is missing, the result is an empty
// object whose values read as empty strings or 0.
QJsonObject Params(const QJsonValue& call)
{
    return call.toObject().value(QStringLiteral("params")).toObject();
}

TEST(CtlServiceEndToEnd, AScanLeavesTheNotificationMailsAndASavedPolicyIsUploaded)
{
    LumiveilTest::TestEnvironment env;
    // Starts from an empty registry, so the keys written below are the only site and service
    // settings the commands see.
    Platform::RegistryResetForTesting();
    // The first account is wide open (wider than the recommended level), the second narrow
    // under the widest level.
    SandboxTest::SandboxProcess sandbox(
        QJsonDocument::fromJson(R"({"accounts":[)"
                                R"({"id":"100001","email":"demo@example.com","password":"demo-pw",)"
                                R"("name":"Demo User","username":"demo.user",)"
                                R"("settings":{"composer":"public","follow":"public","findemail":"everyone",)"
                                R"("findphone":"everyone","canfriend":"everyone","publicSearch":true}},)"
                                R"({"id":"100002","email":"quiet@example.com","password":"quiet-pw",)"
                                R"("name":"Quiet User","username":"quiet.user",)"
                                R"("settings":{"composer":"friends","follow":"friends","findemail":"friends",)"
                                R"("findphone":"friends","canfriend":"friends_of_friends","publicSearch":false}}]})")
            .object());
    ASSERT_TRUE(sandbox.started());
    const QString service = sandbox.SiteUrl(QStringLiteral("Service"));
    // An empty URL means the sandbox published no "Service" site; the sandbox's first output lines
    // are printed to show why.
    ASSERT_FALSE(service.isEmpty()) << sandbox.firstLines().toStdString();
    {
        Platform::CRegKey sites;
        // The agent's Facebook site is pointed at the sandbox, so the scan logs in there instead
        // of the real site.
        ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), sandbox.facebookAddress()), Platform::ERROR_SUCCESS);
        Platform::CRegKey settings;
        ASSERT_EQ(
            settings.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
            Platform::ERROR_SUCCESS);
        ASSERT_EQ(settings.SetStringValue(QStringLiteral("Endpoint"), service), Platform::ERROR_SUCCESS);
        ASSERT_EQ(
            settings.SetStringValue(QStringLiteral("DefaultHost"), QUrl(service).host()), Platform::ERROR_SUCCESS);
    }
    // The administrator has an e-mail and no password (no lock).
    CAdmin admin;
    admin.m_email = QStringLiteral("admin@example.org");
    // Saved with an e-mail and no password, so guarded commands ask for nothing, and the combined
    // report has an address to go to.
    ASSERT_TRUE(admin.Save());
    // The first account's live settings on the sandbox are wider than preset 159. The second
    // account's live settings are narrower than preset 161's level.
    StoreAccount("100001", "demo@example.com", "demo-pw", "Demo User", 159);
    StoreAccount("100002", "quiet@example.com", "quiet-pw", "Quiet User", 161);
    qputenv("LUMIVEIL_INSTALL_DIR", LumiveilTest::TestEnvironment::buildBinDir().toUtf8());
    // LUMIVEIL_INSTALL_DIR points the commands at the build's binaries, and the wait for the
    // service is set to 60. Both variables are unset at the end of the test.
    qputenv("LUMIVEIL_CTL_SERVICE_WAIT", "60");

    Result r = Ctl({ "register" });
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    r = Ctl({ "scan" });
    // These checks are EXPECTs, so the recorded mails are still examined when the scan's exit code
    // or output is wrong.
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("summary: 2 job(s)"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Facebook 100001:"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("notification e-mail(s) sent through the Lumiveil service")))
        << r.out.toStdString() << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("could not be sent"))) << r.err.toStdString();

    const QJsonArray mails = Answered(sandbox, QStringLiteral("SendNotifEmail"));
    // There must be at least two mails: the administrator's combined report and the open account's
    // own mail.
    ASSERT_GE(mails.size(), 2) << r.out.toStdString();
    // The administrator's combined report first, then the account's own.
    EXPECT_EQ(Params(mails[0]).value(QStringLiteral("e")).toString(), QStringLiteral("admin@example.org"));
    EXPECT_TRUE(
        Params(mails[0]).value(QStringLiteral("sub")).toString().contains(QStringLiteral("Policy Violation Report")));
    // Every mail must have "h" equal to 1 and a non-empty "bd", and its recipient must not have
    // appeared earlier. A second mail to any address fails the test.
    QSet<QString> recipients;
    for (const QJsonValue& mail : mails) {
        EXPECT_EQ(Params(mail).value(QStringLiteral("h")).toInt(), 1);
        EXPECT_FALSE(Params(mail).value(QStringLiteral("bd")).toString().isEmpty());
        const QString to = Params(mail).value(QStringLiteral("e")).toString();
        EXPECT_FALSE(recipients.contains(to)) << "a second copy to " << to.toStdString();
        recipients.insert(to);
    }
    // Only the open account's owner must get a mail of their own. The narrow account may or may
    // not get one.
    EXPECT_TRUE(recipients.contains(QStringLiteral("demo@example.com")));
    // The count that lumiveilctl prints must match the sandbox's count of accepted mails. For
    // example, three accepted SendNotifEmail calls require "3 notification e-mail(s) sent" in the
    // output.
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 notification e-mail(s) sent").arg(mails.size())))
        << r.out.toStdString();

    // A saved policy goes up with the account it belongs to.
    r = Ctl({ "policy", "Facebook", "100001", "--preset", "minimal" });
    ASSERT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("policy uploaded to the Lumiveil service"))) << r.out.toStdString();
    const QJsonArray uploads = Answered(sandbox, QStringLiteral("SendPolicies"));
    // Exactly one upload is expected across the whole test. This means the scan above made no
    // accepted SendPolicies call, and the policy command made exactly one.
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject user = Params(uploads[0]).value(QStringLiteral("user")).toObject();
    // The uploaded user must carry the network code 10 together with the account's id and e-mail.
    EXPECT_EQ(user.value(QStringLiteral("Network")).toInt(), 10);
    EXPECT_EQ(user.value(QStringLiteral("ID")).toString(), QStringLiteral("100001"));
    EXPECT_EQ(user.value(QStringLiteral("Email")).toString(), QStringLiteral("demo@example.com"));
    // Exactly the stored text, its CR LF line ends included.
    EXPECT_EQ(Params(uploads[0]).value(QStringLiteral("policies")).toString(),
        Settings::CSettings::ReadStoredPolicy(QStringLiteral("100001"), QStringLiteral("Facebook")));

    // The exit code of unregister is not checked. If an ASSERT above fails, the test body returns
    // early and none of this cleanup runs.
    Ctl({ "unregister" });
    qunsetenv("LUMIVEIL_INSTALL_DIR");
    qunsetenv("LUMIVEIL_CTL_SERVICE_WAIT");
    Platform::RegistryResetForTesting();
}

// The service's settings pointed at the sandbox, for the commands that call it.
void PointServiceAt(const SandboxTest::SandboxProcess& sandbox)
{
    // Writes the same Endpoint and DefaultHost keys as the end-to-end test. A failed ASSERT
    // returns only from this helper.
    const QString service = sandbox.SiteUrl(QStringLiteral("Service"));
    ASSERT_FALSE(service.isEmpty()) << sandbox.firstLines().toStdString();
    Platform::CRegKey settings;
    ASSERT_EQ(settings.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Service")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(settings.SetStringValue(QStringLiteral("Endpoint"), service), Platform::ERROR_SUCCESS);
    ASSERT_EQ(settings.SetStringValue(QStringLiteral("DefaultHost"), QUrl(service).host()), Platform::ERROR_SUCCESS);
}

TEST(CtlService, RemindPasswordPrintsTheServicesAnswer)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    // An empty configuration gives a sandbox with no accounts; these commands only call the
    // service.
    SandboxTest::SandboxProcess sandbox(QJsonObject {});
    ASSERT_TRUE(sandbox.started());
    PointServiceAt(sandbox);
    const Result r = Ctl({ "remind-password" });
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Your administrator password for"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("was sent to you by email."))) << r.out.toStdString();
    // The product-name placeholder in the service's answer must be replaced before the answer is
    // printed.
    EXPECT_FALSE(r.out.contains(QStringLiteral("[PRODUCTNAME]")));
    // Exactly one accepted RemindPass call, so the command asks the service only once.
    EXPECT_EQ(Answered(sandbox, QStringLiteral("RemindPass")).size(), 1);
    Platform::RegistryResetForTesting();
}

TEST(CtlService, ProxyStoresOnlyCredentialsTheProxyAccepts)
{
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    SandboxTest::SandboxProcess sandbox(QJsonObject {});
    ASSERT_TRUE(sandbox.started());
    PointServiceAt(sandbox);
    // Asks the sandbox's admin interface for the address of its proxy.
    const auto result = sandbox.adminClient()->Get("/__sandbox/proxy");
    ASSERT_TRUE(result && result->status == 200);
    const QUrl proxyUrl(QJsonDocument::fromJson(QByteArray::fromStdString(result->body))
                            .object()
                            .value(QStringLiteral("address"))
                            .toString());
    const QString proxy = QStringLiteral("%1:%2").arg(proxyUrl.host()).arg(proxyUrl.port());

    // The second argument is the command's standard input, which supplies the proxy password. A
    // refused password must end with kExitError, and nothing must be saved.
    Result r = Ctl({ "proxy", proxy, "proxyuser" }, QStringLiteral("wrong\n"));
    EXPECT_EQ(r.code, Ctl::kExitError);
    EXPECT_TRUE(r.err.contains(QStringLiteral("refused the credentials"))) << r.err.toStdString();
    CAuthProxyInfo stored;
    EXPECT_FALSE(stored.LoadSaved());

    // When the proxy accepts the credentials, they are stored as a Basic-scheme entry with the
    // proxy's host and port. The password must not appear in the output.
    r = Ctl({ "proxy", proxy, "proxyuser" }, QStringLiteral("proxy-secret\n"));
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("verified and stored"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("proxy-secret")));
    ASSERT_TRUE(stored.LoadSaved());
    EXPECT_EQ(stored.scheme, int(CAuthProxyInfo::Basic));
    EXPECT_EQ(stored.host, proxyUrl.host());
    EXPECT_EQ(stored.port, proxyUrl.port());
    EXPECT_EQ(stored.user, QStringLiteral("proxyuser"));
    EXPECT_EQ(stored.password, QStringLiteral("proxy-secret"));

    // Running the command again with the same credentials succeeds and reports them as already
    // stored.
    r = Ctl({ "proxy", proxy, "proxyuser" }, QStringLiteral("proxy-secret\n"));
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("stored already"))) << r.out.toStdString();
    Platform::RegistryResetForTesting();
}

} // namespace
