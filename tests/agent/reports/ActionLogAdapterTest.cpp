// The engine's action log as the agent wires it: an ended attempt of the applications action
// writes the account's app entries into the CSV session file by app name; other actions
// write their own properties only.

#include "agent/app/ActionLogAdapter.h"
#include "agent/engine/WebAction.h"
#include "agent/policy/Settings.h"
#include "agent/reports/HtmlReport.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An action as the log sees it: a class name and a property list. It is never run.
class CNamedAction : public CWebAction {
public:
    explicit CNamedAction(QString name)
        : m_name(std::move(name))
    {
    }
    int Run() override { return 0; }
    CWebAction* Clone() override { return new CNamedAction(m_name); }
    QString GetName() const override { return m_name; }

private:
    QString m_name;
};

class ActionLogAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_report.Log().SetEnabledQuery([] { return true; });
        m_report.Log().SetFolder([this] { return m_folder.path(); });
        m_report.ResetLogSession();
        m_settings.m_email = QStringLiteral("bob@example.com");

        auto& facebook = m_settings.m_facebook;
        facebook.m_FRemoveAllNonrequired.m_policy = 1;
        facebook.m_FRemoveAllNonrequired.m_site = 0;
        Settings::CAppEntry& farm = facebook.m_apps.emplace_back();
        farm.m_name = QStringLiteral("Farm Game");
        farm.m_ECanSee.m_policy = Settings::FacebookPublic;
        farm.m_ECanSee.m_site = Settings::FacebookPublic;
        farm.m_FNonrequired.m_policy = 1;
        farm.m_FNonrequired.m_site = 1;
    }

    // The session file's lines after its header and separator.
    QStringList sessionLines()
    {
        QFile file(m_report.Log().SessionFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines.mid(2);
    }

    LumiveilTest::TestEnvironment m_env;
    QTemporaryDir m_folder;
    Settings::CSettings m_settings;
    CHtmlReport m_report { m_settings };
    App::CActionLogAdapter m_adapter { m_report, m_settings };
};

TEST_F(ActionLogAdapterTest, TheApplicationsActionLogsEveryAppEntryByName)
{
    // As a review makes it: the entries come while it runs, so its list holds the switch only.
    CNamedAction applications(QStringLiteral("CApplications"));
    applications.m_properties.push_back(&m_settings.m_facebook.m_FRemoveAllNonrequired);
    m_adapter.LogActionResult(applications, true, QString());

    const QStringList lines = sessionLines();
    ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",apply,succeeded,Applications,"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral(",,,,,,FRemoveAllNonrequired,Yes,No"));
    EXPECT_EQ(lines[2], QStringLiteral(",,,,,,ECanSee (Farm Game),Public,Public"));
    EXPECT_EQ(lines[3], QStringLiteral(",,,,,,FNonrequired (Farm Game),Yes,Yes"));
}

TEST_F(ActionLogAdapterTest, OtherActionsLogTheirOwnPropertiesOnly)
{
    CNamedAction bringInfo(QStringLiteral("CBringInfo"));
    auto& bio = m_settings.m_facebook.m_FBio;
    bio.m_policy = 0;
    bio.m_site = 1;
    bringInfo.m_properties.push_back(&bio);
    m_adapter.LogActionResult(bringInfo, true, QString());

    const QStringList lines = sessionLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[1], QStringLiteral(",,,,,,FBio,No,Yes"));
}

TEST_F(ActionLogAdapterTest, AGooglePlusActionLogsItsPropertiesInItsOrderAndNoFacebookApps)
{
    // The hangout action as an update leaves it: the policy written, the site's old values.
    auto& google = m_settings.m_google;
    m_settings.m_orgName = QStringLiteral("Google+");
    CNamedAction hangout(QStringLiteral("CGoogleWhoCanHangout"));
    google.m_EHangoutCircles.m_policy = Settings::HangoutSendRequest;
    google.m_EHangoutCircles.m_site = Settings::HangoutWithYou;
    google.m_EHangoutEveryoneElse.m_policy = Settings::HangoutIgnore;
    google.m_EHangoutEveryoneElse.m_site = Settings::HangoutUndefined; // the dialog had no such row
    google.m_FGetNotifiedHangoutRequest.m_policy = 1;
    google.m_FGetNotifiedHangoutRequest.m_site = 0;
    hangout.m_properties
        = { &google.m_EHangoutCircles, &google.m_EHangoutEveryoneElse, &google.m_FGetNotifiedHangoutRequest };
    m_adapter.LogActionResult(hangout, true, QString());
    // A failed attempt names the action only.
    m_adapter.LogActionResult(hangout, false, QStringLiteral("loading"));

    const QStringList lines = sessionLines();
    ASSERT_EQ(lines.size(), 5) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",bob@example.com,apply,succeeded,GoogleWhoCanHangout,")))
        << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1, 3),
        (QStringList { QStringLiteral(",,,,,,EHangoutCircles,Send Request,Hangout With You"),
            QStringLiteral(",,,,,,EHangoutEveryoneElse,Ignore,"),
            QStringLiteral(",,,,,,FGetNotifiedHangoutRequest,Yes,No") }));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral(",apply,failed(loading),GoogleWhoCanHangout,")))
        << lines[4].toStdString();
}

} // namespace
