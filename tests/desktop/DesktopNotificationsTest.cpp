// What the desktop program tells a person who was away, under a private X server with a
// notification area: the demo account's scheduled review runs unattended against the sandbox's
// wide-open Facebook and finds many settings wider than its policy.
//
//   a) The alert rises in the screen's corner by the tray and the icon shows unread reports;
//      the alert's link opens the notifications list, and opening the report from the list's
//      context menu marks it read, hands it to the desktop's browser and the icon is normal
//      again.
//   b) With an administrator password set, the alert's link asks for the password (again after
//      a wrong one) before the notifications list is shown.
//
// The desktop's browser is never started: the program opens reports with xdg-open, and the
// test puts a script of that name first on the program's PATH that records its argument.
// Every window passed through is saved as a picture in <build>/screenshots/desktop-e2e/.

#include "DesktopFixture.h"

#include "agent/accounts/Scheduling.h"
#include "common/Admin.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "support/RunUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace DesktopTest;

// The alert, its link and text; the notifications list and its items' menu; the lock's prompt.
constexpr char kAlert[] = "trayAlert";
constexpr int kAlertText = 1161;
constexpr int kAlertLink = 1270;
constexpr char kNotifications[] = "Desktop::CNotificationsDlg";
constexpr int kNotificationList = 1090;
constexpr int kMarkAllRead = 1167;
constexpr int kOpenReport = 32802;
constexpr char kAdminLogin[] = "Desktop::CAdminLoginDlg";
constexpr int kAdminPassword = 1075;
constexpr int kAdminHeader = 1083;
constexpr char kLockPassword[] = "Lock-1";

// The program's local time is about noon (NoonTimeZone): a schedule at 12:00 every day is due.
constexpr int kScheduledHour = 12;

QJsonObject Rect(const QJsonObject& answer, const char* key)
{
    return answer.value(QLatin1String(key)).toObject();
}

int Right(const QJsonObject& rect)
{
    return rect.value("x").toInt() + rect.value("width").toInt();
}

int Bottom(const QJsonObject& rect)
{
    return rect.value("y").toInt() + rect.value("height").toInt();
}

class DesktopNotifications : public DesktopEndToEnd {
protected:
    void SetUp() override
    {
        DesktopEndToEnd::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_opener = m_env->root() + QStringLiteral("/opener");
        m_opened = m_opener + QStringLiteral("/opened.txt");
        ASSERT_TRUE(QDir().mkpath(m_opener));
        QFile script(m_opener + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(m_opened).toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // The demo account as lumiveilctl add stores it, with the maximum level as its policy: the
    // wide-open site differs from it in many settings.
    void AddAccount()
    {
        QString out;
        ASSERT_EQ(AddDemoAccount(QStringLiteral("maximum"), &out), 0) << out.toStdString();
    }

    // The account's unattended review is due now: every day at noon, in review mode, never run.
    static void ScheduleReviewNow()
    {
        Platform::RegistryResetForTesting();
        Settings::CScheduling schedule;
        schedule.m_automatic = 0;
        schedule.m_hour = kScheduledHour;
        schedule.m_days = Settings::CScheduling::kEveryDay;
        ASSERT_TRUE(schedule.Save(QStringLiteral("Facebook"), QString::fromLatin1(kDemoId)));
        ASSERT_TRUE(Settings::WriteLastUpdate(QStringLiteral("Facebook"), QString::fromLatin1(kDemoId), 0));
    }

    // The program with the recording xdg-open first on its PATH.
    bool StartWithOpener(QString* error)
    {
        const QString opener = m_opener;
        return StartProgram(error, [opener](QProcessEnvironment& environment) {
            environment.insert(QStringLiteral("PATH"), opener + QLatin1Char(':') + environment.value("PATH"));
        });
    }

    // The report files of the reports folder, mail reports aside.
    static QStringList Reports()
    {
        QStringList names = QDir(Platform::ReportsFolder()).entryList({ QStringLiteral("*.htm") }, QDir::Files);
        names.erase(std::remove_if(names.begin(), names.end(),
                        [](const QString& name) { return name.contains("[EMAIL]", Qt::CaseInsensitive); }),
            names.end());
        return names;
    }

    // What the recording xdg-open was given, once it has written its line (it runs detached).
    QStringList Opened(int timeoutMs) const
    {
        QString text;
        const auto written = [&] {
            QFile file(m_opened);
            text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            return text.endsWith(QLatin1Char('\n'));
        };
        LumiveilTest::RunUntil(written, timeoutMs);
        written();
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The scheduled review has run and found many changes: the alert is up. Its geometry.
    QJsonObject WaitForAlert()
    {
        QJsonObject answer;
        QString failure;
        EXPECT_TRUE(m_ui.Do(QJsonObject { { "cmd", "wait-window" }, { "window", kAlert }, { "timeoutMs", kRunMs } },
            &failure, &answer, kRunMs))
            << failure.toStdString() << ProgramLog().toStdString();
        return answer.value("window").toObject().value("geometry").toObject();
    }

    QString m_opener;
    QString m_opened;
};

TEST_F(DesktopNotifications, ManyChangesRaiseTheAlertAndOpeningTheReportClearsTheUnreadIcon)
{
    AddAccount();
    ScheduleReviewNow();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Reports().isEmpty()) << Reports().join(", ").toStdString();

    QString error;
    ASSERT_TRUE(StartWithOpener(&error)) << error.toStdString() << ProgramLog().toStdString();
    QJsonObject tray;
    UI_ANSWER(tray, { { "cmd", "tray-state" }, { "timeoutMs", kWindowMs } });
    EXPECT_EQ(tray.value("picture").toString(), "normal") << "no report yet";

    // The scheduler's tick (once a minute) starts the review; the alert comes after it.
    const QJsonObject alert = WaitForAlert();
    ASSERT_FALSE(alert.isEmpty());
    SHOT("n-tray-alert", kAlert);
    UI_ANSWER(tray, { { "cmd", "tray-state" }, { "picture", "unread" }, { "timeoutMs", kWindowMs } });
    SCREEN_SHOT("n-screen-alert-and-unread-icon");
    QJsonObject answer;
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kAlertText }, { "window", kAlert } });
    EXPECT_TRUE(answer.value("state").toObject().value("text").toString().contains("detected many changes"))
        << Text(answer).toStdString();

    // The alert sits in the work area's corner next to the icon: trayer docks it at the
    // bottom-right, which is also the corner for a tray whose place is unknown.
    const QJsonObject workArea = Rect(tray, "primaryScreen").value("workArea").toObject();
    EXPECT_EQ(Right(alert), Right(workArea)) << Text(tray).toStdString() << Text(alert).toStdString();
    EXPECT_EQ(Bottom(alert), Bottom(workArea)) << Text(tray).toStdString() << Text(alert).toStdString();
    const QJsonObject icon = Rect(tray, "iconGeometry");
    if (icon.value("width").toInt() > 0) {
        EXPECT_GT(icon.value("x").toInt(), workArea.value("width").toInt() / 2) << Text(tray).toStdString();
        EXPECT_GT(icon.value("y").toInt(), workArea.value("height").toInt() / 2) << Text(tray).toStdString();
    }

    // The review saved one unread report.
    QStringList reports = Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(", ").toStdString();
    EXPECT_FALSE(reports.first().contains("[READ]", Qt::CaseInsensitive));

    // No lock: the link hides the alert and opens the list, the report unread (bold).
    UI({ { "cmd", "click" }, { "id", kAlertLink }, { "window", kAlert } });
    UI({ { "cmd", "wait-window" }, { "window", kNotifications }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "wait-window" }, { "window", kAlert }, { "gone", true }, { "timeoutMs", kWindowMs } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kNotificationList }, { "window", kNotifications } });
    const QJsonArray items = answer.value("state").toObject().value("items").toArray();
    ASSERT_EQ(items.size(), 1) << Text(answer).toStdString();
    EXPECT_TRUE(items.at(0).toString().contains("Demo User")) << "the item shows the report's header and time";
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kMarkAllRead }, { "window", kNotifications } });
    EXPECT_TRUE(answer.value("state").toObject().value("enabled").toBool()) << "an unread report is listed";
    SHOT("n-notifications-unread", kNotifications);

    // "Open" from the item's context menu.
    UI({ { "cmd", "select" }, { "id", kNotificationList }, { "window", kNotifications }, { "index", 0 },
        { "button", "right" } });
    SCREEN_SHOT("n-screen-item-menu");
    UI({ { "cmd", "trigger" }, { "id", kOpenReport } });

    const QStringList opened = Opened(kWindowMs);
    reports = Reports();
    ASSERT_EQ(reports.size(), 1) << reports.join(", ").toStdString();
    EXPECT_TRUE(reports.first().endsWith("-[READ].htm")) << reports.first().toStdString();
    ASSERT_EQ(opened.size(), 1) << opened.join(", ").toStdString();
    EXPECT_EQ(QUrl(opened.first()).toLocalFile(), QDir(Platform::ReportsFolder()).filePath(reports.first()))
        << "the browser got the read report";

    UI_ANSWER(tray, { { "cmd", "tray-state" }, { "picture", "normal" }, { "timeoutMs", kWindowMs } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kMarkAllRead }, { "window", kNotifications } });
    EXPECT_FALSE(answer.value("state").toObject().value("enabled").toBool()) << "nothing left unread";
    SHOT("n-notifications-read", kNotifications);
    SCREEN_SHOT("n-screen-normal-icon");
}

TEST_F(DesktopNotifications, WithALockTheAlertsLinkAsksForThePasswordFirst)
{
    AddAccount();
    ScheduleReviewNow();
    if (HasFatalFailure())
        return;
    {
        CAdmin admin;
        admin.m_password = QString::fromLatin1(kLockPassword);
        ASSERT_TRUE(admin.Save());
    }

    QString error;
    ASSERT_TRUE(StartWithOpener(&error)) << error.toStdString() << ProgramLog().toStdString();
    ASSERT_FALSE(WaitForAlert().isEmpty());
    SHOT("l-tray-alert", kAlert);

    // The link asks first; the alert stays until the check has passed and no list is shown.
    UI({ { "cmd", "click" }, { "id", kAlertLink }, { "window", kAlert } });
    UI({ { "cmd", "wait" }, { "id", kAdminPassword }, { "window", kAdminLogin }, { "timeoutMs", kWindowMs } });
    SHOT("l-password-prompt", kAdminLogin);
    QJsonObject answer;
    UI_ANSWER(answer, { { "cmd", "windows" } });
    EXPECT_FALSE(Text(answer).contains(kNotifications)) << Text(answer).toStdString();
    EXPECT_TRUE(Text(answer).contains(kAlert)) << Text(answer).toStdString();
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kAdminHeader }, { "window", kAdminLogin } });
    EXPECT_FALSE(answer.value("state").toObject().value("visible").toBool()) << Text(answer).toStdString();

    // A wrong password: asked again under the error header.
    UI({ { "cmd", "text" }, { "id", kAdminPassword }, { "window", kAdminLogin }, { "value", "lock-1" } });
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kAdminLogin } });
    UI_ANSWER(
        answer, { { "cmd", "wait" }, { "id", kAdminHeader }, { "window", kAdminLogin }, { "timeoutMs", kWindowMs } });
    EXPECT_EQ(answer.value("state").toObject().value("text").toString(), "Wrong administrator password!")
        << Text(answer).toStdString();
    SHOT("l-password-prompt-wrong", kAdminLogin);
    UI_ANSWER(answer, { { "cmd", "windows" } });
    EXPECT_FALSE(Text(answer).contains(kNotifications)) << Text(answer).toStdString();

    // The right one: the alert goes and the list opens.
    UI({ { "cmd", "text" }, { "id", kAdminPassword }, { "window", kAdminLogin }, { "value", kLockPassword } });
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kAdminLogin } });
    UI({ { "cmd", "wait-window" }, { "window", kNotifications }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "wait-window" }, { "window", kAlert }, { "gone", true }, { "timeoutMs", kWindowMs } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kNotificationList }, { "window", kNotifications } });
    EXPECT_EQ(answer.value("state").toObject().value("items").toArray().size(), 1) << Text(answer).toStdString();
    SHOT("l-notifications", kNotifications);
    EXPECT_TRUE(Opened(0).isEmpty()) << "nothing was opened in the browser";
}

} // namespace
