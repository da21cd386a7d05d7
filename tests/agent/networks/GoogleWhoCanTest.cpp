// Google+'s who-can actions in headless Chromium against the sandbox, run by the agent's run
// controller: a review reads the two privacy selectors and the hangout dialog (three rows: two
// circles and everyone else), an update writes them so that the server and a following review
// agree, Specific People is read but never written, and an unattended job only narrows.

#include "GoogleRunner.h"
#include "QtPrinters.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using GoogleTest::CGoogleRunner;
using namespace Settings;

const QStringList kBoth { QStringLiteral("GoogleWhoCanInteract"), QStringLiteral("GoogleWhoCanHangout") };
const QStringList kBothDone { QStringLiteral("CGoogleLogin:1:"), QStringLiteral("CGoogleWhoCanInteract:1:"),
    QStringLiteral("CGoogleWhoCanHangout:1:") };

QJsonObject Row(const char* circle, const char* value)
{
    return { { "name", circle }, { "value", value } };
}

// The values of the hangout dialog's rows on the server: the circles', then everyone else's.
QStringList HangoutRows(const QJsonObject& account)
{
    QStringList values;
    for (const QJsonValue& row : account.value(QStringLiteral("hangoutCircles")).toArray())
        values << row.toObject().value(QStringLiteral("value")).toString();
    values << account.value(QStringLiteral("settings"))
                  .toObject()
                  .value(QStringLiteral("EHangoutEveryoneElse"))
                  .toString();
    return values;
}

class GoogleWhoCan : public ::testing::Test {
protected:
    void Open(const QJsonObject& account)
    {
        Platform::RegistryResetForTesting();
        runner = std::make_unique<CGoogleRunner>();
        QString error;
        ASSERT_TRUE(runner->Open(GoogleTest::Seed({ account }), &error)) << error.toStdString();
        ASSERT_TRUE(runner->StoreAccount(QString::fromLatin1(GoogleTest::kAccountId)));
        runner->settings.Reset();
    }
    void TearDown() override
    {
        runner.reset();
        Platform::RegistryResetForTesting();
    }

    LumiveilTest::TestEnvironment env;
    std::unique_ptr<CGoogleRunner> runner;
};

TEST_F(GoogleWhoCan, ReviewThenUpdateThenReviewAgain)
{
    ASSERT_NO_FATAL_FAILURE(Open(GoogleTest::Account(
        { { "EWhoCanSendYouNotifications", "your_circles" }, { "EWhoCanCommentYourPosts", "specific_people" },
            { "EHangoutEveryoneElse", "ignore" }, { "FGetNotifiedHangoutRequest", false } },
        { { "hangoutCircles", QJsonArray { Row("Friends", "hangout"), Row("Family", "request") } } })));
    CGoogleSettings& settings = runner->settings;

    // The review: the last circle row gives the circles' value; the fifth option is Specific People.
    ASSERT_TRUE(runner->Run(kBoth, 1));
    EXPECT_EQ(runner->results, kBothDone);
    EXPECT_EQ(settings.m_EWhoCanSendYouNotifications.GetValue(), GoogleYourCircles);
    EXPECT_EQ(settings.m_EWhoCanCommentYourPosts.GetValue(), GoogleSpecificPeople);
    EXPECT_EQ(settings.m_EHangoutCircles.GetValue(), HangoutSendRequest);
    EXPECT_EQ(settings.m_EHangoutEveryoneElse.GetValue(), HangoutIgnore);
    EXPECT_EQ(settings.m_FGetNotifiedHangoutRequest.GetValue(), 0);

    // The update: both circle rows take the circles' policy, the third row its own; Specific
    // People stays as the site has it.
    settings.m_EWhoCanSendYouNotifications.SetValue(GoogleOnlyYou);
    settings.m_EWhoCanCommentYourPosts.SetValue(GoogleSpecificPeople);
    settings.m_EHangoutCircles.SetValue(HangoutIgnore);
    settings.m_EHangoutEveryoneElse.SetValue(HangoutSendRequest);
    settings.m_FGetNotifiedHangoutRequest.SetValue(1);
    ASSERT_TRUE(runner->Run(kBoth, 0));
    EXPECT_EQ(runner->results, kBothDone);
    EXPECT_EQ(runner->LastJob().failed, 0);
    const QJsonObject account = runner->ServerAccount();
    const QJsonObject server = account.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(server.value(QStringLiteral("EWhoCanSendYouNotifications")).toString(), QStringLiteral("only_you"));
    EXPECT_EQ(server.value(QStringLiteral("EWhoCanCommentYourPosts")).toString(), QStringLiteral("specific_people"));
    EXPECT_EQ(server.value(QStringLiteral("FGetNotifiedHangoutRequest")), QJsonValue(true));
    EXPECT_EQ(HangoutRows(account), (QStringList { "ignore", "ignore", "request" }));

    // A review afterwards reads the policy back.
    settings.Reset();
    ASSERT_TRUE(runner->Run(kBoth, 1));
    EXPECT_EQ(runner->results, kBothDone);
    EXPECT_EQ(runner->LastJob().violations, 0);
    EXPECT_EQ(settings.m_EWhoCanSendYouNotifications.GetValue(), GoogleOnlyYou);
    EXPECT_EQ(settings.m_EWhoCanCommentYourPosts.GetValue(), GoogleSpecificPeople);
    EXPECT_EQ(settings.m_EHangoutCircles.GetValue(), HangoutIgnore);
    EXPECT_EQ(settings.m_EHangoutEveryoneElse.GetValue(), HangoutSendRequest);
    EXPECT_EQ(settings.m_FGetNotifiedHangoutRequest.GetValue(), 1);
}

// An unattended job (automatic-test mode off) narrows what is wider than the policy and leaves
// what is stricter, and never turns an option on.
TEST_F(GoogleWhoCan, AnUnattendedUpdateOnlyNarrows)
{
    ASSERT_NO_FATAL_FAILURE(Open(
        GoogleTest::Account({ { "EWhoCanSendYouNotifications", "only_you" }, { "EWhoCanCommentYourPosts", "anyone" },
                                { "EHangoutEveryoneElse", "ignore" }, { "FGetNotifiedHangoutRequest", false } },
            { { "hangoutCircles", QJsonArray { Row("Friends", "hangout"), Row("Family", "hangout") } } })));
    CGoogleSettings& settings = runner->settings;
    settings.m_EWhoCanSendYouNotifications.SetValue(GoogleYourCircles); // the site's Only you is stricter
    settings.m_EWhoCanCommentYourPosts.SetValue(GoogleYourCircles); // the site's Anyone is wider
    settings.m_EHangoutCircles.SetValue(HangoutSendRequest); // hangout directly is wider
    settings.m_EHangoutEveryoneElse.SetValue(HangoutWithYou); // ignore is stricter
    settings.m_FGetNotifiedHangoutRequest.SetValue(1); // off: never turned on
    runner->SetAutomaticTest(false);
    runner->unattended = true;

    ASSERT_TRUE(runner->Run(kBoth, 0));
    EXPECT_EQ(runner->results, kBothDone);
    const QJsonObject account = runner->ServerAccount();
    const QJsonObject server = account.value(QStringLiteral("settings")).toObject();
    EXPECT_EQ(server.value(QStringLiteral("EWhoCanSendYouNotifications")).toString(), QStringLiteral("only_you"));
    EXPECT_EQ(server.value(QStringLiteral("EWhoCanCommentYourPosts")).toString(), QStringLiteral("your_circles"));
    EXPECT_EQ(server.value(QStringLiteral("FGetNotifiedHangoutRequest")), QJsonValue(false));
    EXPECT_EQ(HangoutRows(account), (QStringList { "request", "request", "ignore" }));
}

} // namespace
