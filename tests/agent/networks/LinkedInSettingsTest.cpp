// LinkedIn's ten settings actions in headless Chromium against the sandbox, run by the agent's
// run controller: a review reads what the server holds, an update saves a narrow policy through
// every kind of control (check boxes, the two permission lists, the radio groups, the picture
// dialog) so that the server and a following review agree; an unattended job only narrows; the
// picture's Only You, which has no button, is never written; a page that asks to sign in again
// in the middle of the settings phase is signed in and the phase goes on.
//
// One sandbox and one stored account serve every test of the binary; each test puts the account
// it needs on the server first.

#include "ActionTable.h"
#include "LinkedInRunner.h"
#include "QtPrinters.h"
#include "RunnerSuite.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

using LinkedInTest::CLinkedInRunner;
using LumiveilTest::CActionProperties;
using Settings::IProperty;

// The ten actions (log names), each with the settings it synchronises, in queue order.
const std::vector<CActionProperties>& Actions()
{
    static const std::vector<CActionProperties> actions = {
        { "LinkedInActivityBroadcast", { "FActivityBroadcast" } },
        { "LinkedInWhoCanSeeActivityFeed", { "EWhoCanSeeActivityFeed" } },
        { "LinkedInWhoCanSeeConnections", { "EWhoCanSeeConnections" } },
        { "LinkedInWhatOthersSee", { "EWhatOthersSee" } },
        { "LinkedInWhoCanSeePhoto", { "EWhoCanSeePhoto" } },
        { "LinkedInLinkedInViewersBox", { "FDisplayViewersBox" } },
        { "LinkedInSecurity", { "FSecureBrowsing" } },
        { "LinkedInPartnersInMail", { "FPartnerInMailMarketing", "FPartnerInMailHiring" } },
        { "LinkedInMessages",
            { "EMessageTypes", "FCareer", "FExpertise", "FConsulting", "FBusiness", "FVentures", "FPersonal", "FJob",
                "FRequests" } },
        { "LinkedInWhoCanSendInvitations", { "EWhoCanSendInvitations" } },
    };
    return actions;
}

QStringList AllActions()
{
    return LumiveilTest::ActionNames(Actions());
}

// What a job of these actions logs when every attempt succeeds: the login, then each action.
QStringList AllDone(const QStringList& actions)
{
    return LumiveilTest::AllDone(QStringLiteral("LinkedInLogin"), actions);
}

// The server's values of a choice, in the order of the agent's values (0, 1, ...).
QStringList ServerValues(const QString& name)
{
    if (name == QLatin1String("EWhatOthersSee"))
        return { "name_headline", "industry_title", "anonymous" };
    if (name == QLatin1String("EMessageTypes"))
        return { "introductions_inmail", "introductions_only" };
    if (name == QLatin1String("EWhoCanSendInvitations"))
        return { "everyone", "email_or_imported", "imported_only" };
    return { "everyone", "network", "connections", "only_you" };
}

// A server setting as the agent's value, and back.
int AgentValue(const QString& name, const QJsonValue& server)
{
    return server.isBool() ? (server.toBool() ? 1 : 0) : int(ServerValues(name).indexOf(server.toString()));
}
QJsonValue ServerValue(const QString& name, int value)
{
    return name.startsWith(QLatin1Char('F')) ? QJsonValue(value != 0) : QJsonValue(ServerValues(name).value(value));
}

class LinkedInSettingsActions : public LumiveilTest::CRunnerSuite<CLinkedInRunner> {
protected:
    static void SetUpTestSuite()
    {
        OpenSuite(LinkedInTest::Seed({ LinkedInTest::Account() }), QString::fromLatin1(LinkedInTest::kAccountId));
    }

    // The narrow value of a setting: a flag's private side; the narrowest choice that has a
    // control (the picture has no button for Only You).
    int Narrow(const QString& name)
    {
        if (name.startsWith(QLatin1Char('F')))
            return static_cast<Settings::CBoolProp&>(Property(name)).m_restrictive;
        if (name == QLatin1String("EWhoCanSeePhoto"))
            return Settings::LinkedInYourConnections;
        return int(ServerValues(name).size()) - 1;
    }

    // Puts the account on the server; then, as if a review had read the server, makes every
    // setting want what the server holds, so that an update changes only what a test asks for.
    void Seed(const QJsonObject& settings, const QJsonObject& more = {})
    {
        ASSERT_TRUE(runner->PutAccount(LinkedInTest::Account(settings, more)));
        const QJsonObject server = runner->ServerSettings();
        for (const CActionProperties& action : Actions()) {
            for (const QString& name : action.properties)
                Property(name).SetValue(AgentValue(name, server.value(name)));
        }
    }
};

// The seeded account is read as the server holds it; an update to a narrow policy saves every
// setting of the ten pages; a second review reads the policy back and finds no violation.
TEST_F(LinkedInSettingsActions, ReviewUpdateAndReviewAgain)
{
    ASSERT_NO_FATAL_FAILURE(Seed({}));
    const QJsonObject seeded = runner->ServerSettings();
    runner->settings.Reset();

    ASSERT_TRUE(runner->Run(AllActions(), 1));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(Property(name).GetValue(), AgentValue(name, seeded.value(name)))
                << "the review reads what the server holds";
            EXPECT_FALSE(Property(name).DiffersFromSite());
        }
    }

    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties)
            Property(name).SetValue(Narrow(name));
    }
    ASSERT_TRUE(runner->Run(AllActions(), 0));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    const QJsonObject server = runner->ServerSettings();
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(server.value(name), ServerValue(name, Narrow(name))) << "the update saved the policy";
        }
    }

    // Nothing read yet, as a new review of the stored narrow policy starts.
    runner->settings.Reset();
    ASSERT_TRUE(runner->Run(AllActions(), 1));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(Property(name).GetValue(), Narrow(name));
        }
    }
    EXPECT_EQ(runner->LastJob().violations, 0) << "the second review finds the site as the policy wants it";
}

// An unattended job (automatic-test mode off) leaves a narrower site value as it is and narrows
// a wider one, on every kind of writer: check boxes, a permission list, radio groups and the
// picture dialog's group.
TEST_F(LinkedInSettingsActions, AnUnattendedUpdateOnlyNarrows)
{
    struct Narrowing {
        const char* name;
        QJsonValue seeded;
        int policy;
        QJsonValue saved;
    };
    const Narrowing cases[] = {
        { "FActivityBroadcast", false, 1, false },
        { "FPartnerInMailHiring", true, 0, false },
        { "FPartnerInMailMarketing", false, 1, false },
        { "EWhoCanSeeConnections", "only_you", Settings::LinkedInEveryone, "only_you" },
        { "EWhoCanSeeActivityFeed", "everyone", Settings::LinkedInYourConnections, "connections" },
        { "EWhatOthersSee", "anonymous", Settings::VisibilityNameHeadline, "anonymous" },
        { "EWhoCanSendInvitations", "everyone", Settings::InvitationsImportedOnly, "imported_only" },
        { "EWhoCanSeePhoto", "connections", Settings::LinkedInEveryone, "connections" },
        { "EMessageTypes", "introductions_inmail", Settings::MessageTypesIntroductionsOnly, "introductions_only" },
        { "FCareer", false, 1, false },
    };
    QJsonObject seeded;
    for (const Narrowing& c : cases)
        seeded.insert(QLatin1String(c.name), c.seeded);
    ASSERT_NO_FATAL_FAILURE(Seed(seeded));
    for (const Narrowing& c : cases)
        Property(QLatin1String(c.name)).SetValue(c.policy);

    runner->SetAutomaticTest(false);
    runner->unattended = true;
    const QStringList names { "LinkedInActivityBroadcast", "LinkedInWhoCanSeeActivityFeed",
        "LinkedInWhoCanSeeConnections", "LinkedInWhatOthersSee", "LinkedInWhoCanSeePhoto", "LinkedInPartnersInMail",
        "LinkedInMessages", "LinkedInWhoCanSendInvitations" };
    ASSERT_TRUE(runner->Run(names, 0));
    EXPECT_EQ(runner->results, AllDone(names));
    const QJsonObject server = runner->ServerSettings();
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.value(QLatin1String(c.name)), c.saved);
    }
}

// The picture has no button for Only You: a policy of Only You that differs from the page cannot
// be written, the action fails on its step time-out and the server keeps its value.
TEST_F(LinkedInSettingsActions, ThePicturesOnlyYouIsNeverWritten)
{
    ASSERT_NO_FATAL_FAILURE(Seed({ { "EWhoCanSeePhoto", "everyone" } }));
    Property(QStringLiteral("EWhoCanSeePhoto")).SetValue(Settings::LinkedInOnlyYou);
    runner->SetAutomaticTest(true, 20000, 3000);
    ASSERT_TRUE(runner->Run({ QStringLiteral("LinkedInWhoCanSeePhoto") }, 0));
    ASSERT_GE(runner->results.size(), 2);
    EXPECT_EQ(runner->results.front(), QStringLiteral("CLinkedInLogin:1:"));
    for (qsizetype i = 1; i < runner->results.size(); ++i)
        EXPECT_TRUE(runner->results[i].startsWith(QStringLiteral("CLinkedInWhoCanSeePhoto:0:")))
            << runner->results[i].toStdString();
    EXPECT_EQ(runner->ServerSettings().value(QStringLiteral("EWhoCanSeePhoto")), QJsonValue("everyone"));
}

// The session ends in the middle of the settings phase: the partners' page answers with the
// sign-in form instead; the action signs the account in again with its stored e-mail and
// password, the page comes back, and every action of the phase still succeeds at its first
// attempt.
TEST_F(LinkedInSettingsActions, ASignInInTheMiddleOfThePhase)
{
    const QJsonArray faults { QJsonObject {
        { "kind", "reprompt" }, { "page", "/settings/partner-inmail" }, { "times", 1 } } };
    ASSERT_NO_FATAL_FAILURE(
        Seed({ { "FPartnerInMailMarketing", true }, { "FActivityBroadcast", true }, { "FCareer", true } },
            { { "faults", faults } }));
    const QStringList names { "LinkedInActivityBroadcast", "LinkedInPartnersInMail", "LinkedInMessages" };
    for (const char* name : { "FPartnerInMailMarketing", "FActivityBroadcast", "FCareer" })
        Property(QLatin1String(name)).SetValue(0);
    ASSERT_TRUE(runner->Run(names, 0));
    EXPECT_EQ(runner->results, AllDone(names));
    const QJsonObject account = runner->ServerAccount();
    const QJsonObject server = account.value(QStringLiteral("settings")).toObject();
    for (const char* name : { "FPartnerInMailMarketing", "FActivityBroadcast", "FCareer" })
        EXPECT_EQ(server.value(QLatin1String(name)), QJsonValue(false)) << name;
    EXPECT_EQ(account.value(QStringLiteral("faults")).toArray(), QJsonArray()) << "the page did ask to sign in again";
}

} // namespace
