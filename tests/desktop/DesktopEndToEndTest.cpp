// The desktop program as a person uses it, under a private X server with a notification area:
// the real Lumiveil program loads the registered agent, shows its tray icon in trayer, and its
// windows are steered through the agent's UI driver by control id, against the sandbox's
// Facebook in headless Chromium.
//
//   a) a new account: the chooser the agent opens at start (no account yet), a new account's
//      e-mail and password, the pre-login notice, the progress window, the policy dialog with
//      "Maximum Privacy", the pre-apply notice, the close-friends question; the deferred update
//      runs when the person leaves the session (tray menu, "Settings...", the chooser
//      cancelled); the completion dialog. The stored policy is the preset and the site
//      follows it.
//   b) an existing account: "Settings..." from the tray menu, the stored account chosen, the
//      review, the settings editor with the site values in colours, one setting changed, OK,
//      the pre-apply notice, the update, the completion dialog; the site holds the change.
//
// Every window passed through is saved as a picture in <build>/screenshots/desktop-e2e/.

#include "DesktopFixture.h"

#include "agent/policy/PresetLevels.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace DesktopTest;

std::string SiteValue(const SandboxTest::SandboxProcess& sandbox, const char* key)
{
    return sandbox.settingValue(QString::fromLatin1(kDemoId), key);
}

// The stored policy of the demo account, as the agent reads it back.
bool StoredPolicyIsPreset(int presetId)
{
    Platform::RegistryResetForTesting();
    Settings::CSettings settings;
    settings.m_orgName = QStringLiteral("Facebook");
    settings.m_id = QString::fromLatin1(kDemoId);
    if (Settings::CSettings::ReadStoredPolicy(settings.m_id, settings.m_orgName).isEmpty()
        || !settings.LoadStoredPolicy())
        return false;
    settings.RevertAll();
    return settings.IsPreset(presetId);
}

TEST_F(DesktopEndToEnd, NewAccountGetsMaximumPrivacyThroughThePolicyDialog)
{
    QString error;
    ASSERT_TRUE(StartProgram(&error)) << error.toStdString() << ProgramLog().toStdString();

    // No account yet: the agent opens the account chooser as it starts, in the form without
    // stored accounts (no "Another user" to choose: the e-mail is asked at once).
    QJsonObject answer;
    UI_ANSWER(answer,
        { { "cmd", "wait" },
            { "any",
                QJsonArray { QJsonObject { { "id", kAnotherUser }, { "window", kChooser } },
                    QJsonObject { { "id", kEmail }, { "window", kChooser } } } },
            { "timeoutMs", kWindowMs } });
    SHOT("a-account-chooser", kChooser);
    if (answer.value("matched").toInt() == 0)
        UI({ { "cmd", "click" }, { "id", kAnotherUser }, { "window", kChooser } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kIdOk }, { "window", kChooser } });
    EXPECT_FALSE(answer.value("state").toObject().value("enabled").toBool()) << "Log In before anything was typed";
    UI({ { "cmd", "text" }, { "id", kEmail }, { "window", kChooser }, { "value", kDemoEmail } });
    UI({ { "cmd", "text" }, { "id", kPassword }, { "window", kChooser }, { "value", kDemoPassword } });
    SHOT("a-account-chooser-filled", kChooser);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kChooser } });

    UI({ { "cmd", "wait" }, { "id", kIdOk }, { "window", kPreLogin }, { "timeoutMs", kWindowMs } });
    SHOT("a-pre-login-notice", kPreLogin);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreLogin } });

    UI({ { "cmd", "wait-window" }, { "window", kProgress }, { "timeoutMs", kWindowMs } });
    SHOT("a-progress-login", kProgress);
    SCREEN_SHOT("a-screen-progress");

    // The site told the account's id: a new account without a policy gets the policy dialog.
    UI({ { "cmd", "wait" }, { "id", kMaximumPrivacy }, { "window", kPolicyDialog }, { "timeoutMs", kRunMs } });
    SHOT("a-policy-dialog", kPolicyDialog);
    UI({ { "cmd", "click" }, { "id", kMaximumPrivacy }, { "window", kPolicyDialog } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kMaximumPrivacy }, { "window", kPolicyDialog } });
    EXPECT_TRUE(answer.value("state").toObject().value("checked").toBool()) << DesktopTest::Text(answer).toStdString();
    SHOT("a-policy-dialog-maximum", kPolicyDialog);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPolicyDialog } });

    UI({ { "cmd", "wait" }, { "id", kAutomaticMode }, { "window", kPreApply }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kAutomaticMode }, { "window", kPreApply } });
    SHOT("a-pre-apply-notice", kPreApply);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreApply } });

    UI({ { "cmd", "wait" }, { "id", kAnswerNo }, { "window", kMessageBox }, { "timeoutMs", kWindowMs } });
    SHOT("a-close-friends-question", kMessageBox);
    UI({ { "cmd", "click" }, { "id", kAnswerNo }, { "window", kMessageBox } });
    UI({ { "cmd", "wait-window" }, { "window", kPolicyDialog }, { "gone", true }, { "timeoutMs", kWindowMs } });

    const int maximum = Settings::PolicyLevels(QStringLiteral("Facebook"))[0].presetId;
    ASSERT_NE(maximum, 0);
    EXPECT_TRUE(StoredPolicyIsPreset(maximum)) << "the policy dialog stored another policy";
    // The new account's update waits until the person leaves the session.
    EXPECT_EQ(SiteValue(*m_sandbox, "follow"), "public");

    // The session ends with the completion dialog saying the update will follow; closing it
    // leaves the session and the deferred update runs.
    UI({ { "cmd", "wait" }, { "id", kAddAccount }, { "window", kCompletion }, { "timeoutMs", kWindowMs } });
    SHOT("a-completion-dialog-saved", kCompletion);
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kCompletionText }, { "window", kCompletion } });
    QString text = answer.value("state").toObject().value("text").toString();
    EXPECT_TRUE(text.contains("have been saved and will be applied within a few minutes")) << text.toStdString();
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kCompletion } });

    // The follow-up update, and the completion dialog once it is done.
    UI({ { "cmd", "wait-window" }, { "window", kProgress }, { "timeoutMs", kWindowMs } });
    SHOT("a-progress-update", kProgress);
    UI({ { "cmd", "wait" }, { "id", kAddAccount }, { "window", kCompletion }, { "timeoutMs", kRunMs } });
    SHOT("a-completion-dialog-applied", kCompletion);
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kCompletionText }, { "window", kCompletion } });
    text = answer.value("state").toObject().value("text").toString();
    EXPECT_TRUE(text.contains("have been applied to your account")) << text.toStdString();
    EXPECT_TRUE(text.contains("Demo User")) << text.toStdString();
    SCREEN_SHOT("a-screen-completion");
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kCompletion } });
    UI({ { "cmd", "wait-window" }, { "window", kCompletion }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // Idle again: the tray menu offers "Settings...", whose chooser now lists the account.
    UI_ANSWER(answer, { { "cmd", "tray-menu" }, { "timeoutMs", kWindowMs } });
    bool settingsOffered = false;
    for (const QJsonValue& item : answer.value("items").toArray()) {
        const QJsonObject entry = item.toObject();
        if (entry.value("id").toInt() == int(kSettingsCommand))
            settingsOffered = entry.value("enabled").toBool() && entry.value("text").toString() == "Settings...";
    }
    EXPECT_TRUE(settingsOffered) << DesktopTest::Text(answer).toStdString();
    SCREEN_SHOT("a-screen-tray-menu");
    UI({ { "cmd", "trigger" }, { "id", int(kSettingsCommand) } });
    UI({ { "cmd", "wait" }, { "id", kExistingUser }, { "window", kChooser }, { "timeoutMs", kWindowMs } });
    SHOT("a-account-chooser-stored-account", kChooser);
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kAccountList }, { "window", kChooser } });
    EXPECT_TRUE(DesktopTest::Text(answer).contains(kDemoEmail) || DesktopTest::Text(answer).contains("Demo User"))
        << DesktopTest::Text(answer).toStdString();
    UI({ { "cmd", "click" }, { "id", kIdCancel }, { "window", kChooser } });
    UI({ { "cmd", "wait-window" }, { "window", kChooser }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // The site now follows the maximum level: nothing stays as wide as it was.
    EXPECT_TRUE(StoredPolicyIsPreset(maximum));
    EXPECT_NE(SiteValue(*m_sandbox, "follow"), "public");
    EXPECT_EQ(SiteValue(*m_sandbox, "composer"), "close_friends");
    EXPECT_EQ(SiteValue(*m_sandbox, "tagging"), "close_friends");
    EXPECT_NE(SiteValue(*m_sandbox, "findemail"), "everyone");
    EXPECT_NE(SiteValue(*m_sandbox, "canfriend"), "everyone");
    EXPECT_EQ(SiteValue(*m_sandbox, "publicSearch"), "false");

    // And a review from the command line finds nothing left to report.
    StopProgram();
    QString out;
    EXPECT_EQ(
        Run(QStringLiteral("lumiveilctl"), { QStringLiteral("review"), QStringLiteral("Facebook"), kDemoId }, {}, &out),
        0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("review finished, no violations")))
        << out.toStdString() << QJsonDocument(m_sandbox->settings(kDemoId)).toJson().toStdString()
        << ReadTail(out.section(QStringLiteral("report: "), 1).section(QLatin1Char('\n'), 0, 0).trimmed(), 20000)
               .toStdString();
}

TEST_F(DesktopEndToEnd, ExistingAccountIsReviewedEditedAndUpdated)
{
    // An account whose policy is stored but not applied, as lumiveilctl add leaves it.
    QString out;
    ASSERT_EQ(AddDemoAccount(QStringLiteral("recommended"), &out), 0) << out.toStdString();
    ASSERT_EQ(SiteValue(*m_sandbox, "composer"), "public");

    QString error;
    ASSERT_TRUE(StartProgram(&error)) << error.toStdString() << ProgramLog().toStdString();
    QJsonObject answer;
    UI_ANSWER(answer, { { "cmd", "tray-menu" }, { "timeoutMs", kWindowMs } });
    SCREEN_SHOT("b-screen-tray-menu");
    UI({ { "cmd", "trigger" }, { "id", int(kSettingsCommand) } });

    UI({ { "cmd", "wait" }, { "id", kAccountList }, { "window", kChooser }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kExistingUser }, { "window", kChooser } });
    UI({ { "cmd", "select" }, { "id", kAccountList }, { "window", kChooser }, { "index", 0 } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kAccountList }, { "window", kChooser } });
    EXPECT_TRUE(DesktopTest::Text(answer).contains(kDemoEmail) || DesktopTest::Text(answer).contains("Demo User"))
        << DesktopTest::Text(answer).toStdString();
    SHOT("b-account-chooser-existing", kChooser);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kChooser } });

    UI({ { "cmd", "wait" }, { "id", kIdOk }, { "window", kPreLogin }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreLogin } });
    UI({ { "cmd", "wait-window" }, { "window", kProgress }, { "timeoutMs", kWindowMs } });
    SHOT("b-progress-review", kProgress);

    // The review's results: the editor shows the site's values against the policy.
    UI({ { "cmd", "wait" }, { "id", kSheetTabs }, { "window", kEditor }, { "timeoutMs", kRunMs } });
    SHOT("b-settings-editor", kEditor);
    // The editor opens on the level page; the settings one by one are in the customized
    // layout, whose first page is Privacy.
    UI({ { "cmd", "select" }, { "id", kSheetTabs }, { "window", kEditor }, { "text", "Customized Settings" } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kSheetTabs }, { "window", kEditor } });
    const QJsonArray tabs = answer.value("state").toObject().value("items").toArray();
    int privacyTab = -1;
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).toString().remove('&') == QLatin1String("Privacy"))
            privacyTab = i;
    }
    ASSERT_GE(privacyTab, 0) << DesktopTest::Text(answer).toStdString();
    if (answer.value("state").toObject().value("currentIndex").toInt() != privacyTab)
        UI({ { "cmd", "select" }, { "id", kSheetTabs }, { "window", kEditor }, { "index", privacyTab } });
    UI({ { "cmd", "wait" }, { "id", kFuturePosts }, { "window", kEditor }, { "timeoutMs", kWindowMs } });
    SHOT("b-settings-editor-privacy", kEditor);
    // The site shares future posts with everyone, the policy with friends: the site is wider
    // than the policy, which the editor draws in blue.
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kFuturePosts }, { "window", kEditor } });
    QJsonObject state = answer.value("state").toObject();
    EXPECT_EQ(state.value("currentText").toString(), "Friends") << DesktopTest::Text(answer).toStdString();
    const QColor colour(state.value("textColor").toString());
    EXPECT_TRUE(colour.isValid()) << DesktopTest::Text(answer).toStdString();
    EXPECT_GT(colour.blue(), 150) << DesktopTest::Text(answer).toStdString();
    EXPECT_LT(colour.red(), 100) << DesktopTest::Text(answer).toStdString();

    UI({ { "cmd", "select" }, { "id", kFuturePosts }, { "window", kEditor }, { "text", "Only Me" } });
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kFuturePosts }, { "window", kEditor } });
    EXPECT_EQ(answer.value("state").toObject().value("currentText").toString(), "Only Me");
    SHOT("b-settings-editor-changed", kEditor);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kEditor } });

    UI({ { "cmd", "wait" }, { "id", kAutomaticMode }, { "window", kPreApply }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kAutomaticMode }, { "window", kPreApply } });
    SHOT("b-pre-apply-notice", kPreApply);
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreApply } });

    // The update runs at once in the same session and ends with the completion dialog.
    UI({ { "cmd", "wait" }, { "id", kAddAccount }, { "window", kCompletion }, { "timeoutMs", kRunMs } });
    SHOT("b-completion-dialog", kCompletion);
    UI_ANSWER(answer, { { "cmd", "state" }, { "id", kCompletionText }, { "window", kCompletion } });
    const QString text = answer.value("state").toObject().value("text").toString();
    EXPECT_TRUE(text.contains("have been applied to your account")) << text.toStdString();
    UI({ { "cmd", "click" }, { "id", kIdOk }, { "window", kCompletion } });
    UI({ { "cmd", "wait-window" }, { "window", kCompletion }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // The agent is ready again: the tray menu offers "Settings...".
    UI_ANSWER(answer, { { "cmd", "tray-menu" }, { "untilId", int(kSettingsCommand) }, { "timeoutMs", kRunMs } });
    SCREEN_SHOT("b-screen-tray-menu-after-update");
    UI({ { "cmd", "trigger" }, { "id", int(kSettingsCommand) } });
    UI({ { "cmd", "wait" }, { "id", kIdCancel }, { "window", kChooser }, { "timeoutMs", kWindowMs } });
    UI({ { "cmd", "click" }, { "id", kIdCancel }, { "window", kChooser } });
    UI({ { "cmd", "wait-window" }, { "window", kChooser }, { "gone", true }, { "timeoutMs", kWindowMs } });

    // The changed setting reached the site, and the rest of the policy with it.
    EXPECT_EQ(SiteValue(*m_sandbox, "composer"), "only_me");
    EXPECT_NE(SiteValue(*m_sandbox, "follow"), "public");
    EXPECT_NE(SiteValue(*m_sandbox, "findemail"), "everyone");
}

} // namespace
