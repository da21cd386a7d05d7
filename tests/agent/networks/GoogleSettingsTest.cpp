// Google+'s settings actions of check boxes, check lists and lists (notifications, general,
// profile, photos, endorsements) in headless Chromium against the sandbox, run by the agent's
// run controller: a review reads what the server holds, an update saves a narrow policy so that
// the server and a following review agree (the profile's and the endorsements' confirmations
// answered, the approved taggers removed), an unattended job only narrows, a disabled box counts
// as done, and a check list that lacks one box stops there with the boxes before it saved.
//
// One sandbox and one stored account serve every test of the binary; each test puts the
// account it needs on the server first.

#include "ActionTable.h"
#include "GoogleRunner.h"
#include "QtPrinters.h"
#include "RunnerSuite.h"

#include "agent/policy/GooglePermissionProp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace {

using GoogleTest::CGoogleRunner;
using LumiveilTest::CActionProperties;
using Settings::CGoogleSettings;
using Settings::IProperty;

// The five actions, each with the settings it names, in queue order.
const std::vector<CActionProperties>& Actions()
{
    static const std::vector<CActionProperties> actions = {
        { "GoogleNotifications",
            { "FEmailMentionsYouInPost", "FEmailSharesPostWithYou", "FEmailSharesPostFromYourCircle",
                "FEmailCommentsYourPost", "FEmailCommentsPostYouCommented", "FEmailSharesYourContent",
                "FPhoneMentionsYouInPost", "FPhoneSharesPostWithYou", "FPhoneSharesPostFromYourCircle",
                "FPhoneCommentsYourPost", "FPhoneCommentsPostYouCommented", "FPhoneSharesYourContent",
                "FEmailAddsYouToCircle", "FEmailSuggestsTotAddToYorCircles", "FEmailMyContactJoinsGplus",
                "FPhoneAddsYouToCircle", "FPhoneSuggestsTotAddToYorCircles", "FPhoneMyContactJoinsGplus",
                "FEmailTagsYouInPhoto", "FEmailTagsYourPhoto", "FEmailSuggestsProfilePhoto",
                "FEmailCommentsPhotoYouTaged", "FEmailSharesPhotoWithYou", "FPhoneTagsYouInPhoto",
                "FPhoneTagsYourPhoto", "FPhoneSuggestsProfilePhoto", "FPhoneCommentsPhotoYouTaged",
                "FPhoneSharesPhotoWithYou", "FEmailInvitesYouToVideo", "FEmailStartsHangoutWithYou",
                "FPhoneInvitesYouToVideo", "FPhoneStartsHangoutWithYou", "FEmailInvitesYouToEvent",
                "FEmailRemindsAboutEvent", "FEmailTakesActionOnYourEvent", "FPhoneInvitesYouToEvent",
                "FPhoneRemindsAboutEvent", "FPhoneTakesActionOnYourEvent", "FEmailInvitesYouToManagePages",
                "FPhoneInvitesYouToManagePages", "FEmailInvitesYouToCommunity", "FEmailSharesWithYourCommunity",
                "FPhoneInvitesYouToCommunity", "FPhoneSharesWithYourCommunity" } },
        { "GoogleGeneral",
            { "FSubscriptFriends", "FSubscriptOutside", "FChangePresentation", "FAddHashtags", "FLocationSharing" } },
        { "GoogleProfile",
            { "FShowCommuntiesPosts", "FShowInSearchResults", "FAllowSendMessageFromProfile",
                "EWhoCanSendMessageFromProfile", "FShowProfileTabsPhotos", "FShowProfileTabsVideos",
                "FShowProfileTabsPlusOne", "FShowProfileTabsReviews" } },
        { "GooglePhotos",
            { "FShowPhotosGeoLocation", "FAllowDownloadPhotos", "FFindMyFaceOnPhotos", "FAutoApproveTags",
                "FShowDrivePhotos", "FAutoAwesomePhotos" } },
        { "GoogleEndorsements", { "FShareEndorsements" } },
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
    return LumiveilTest::AllDone(QStringLiteral("GoogleLogin"), actions);
}

// A privacy choice of the server as the agent's value.
int PermissionOf(const QString& text)
{
    static const QMap<QString, int> values { { "anyone", Settings::GoogleAnyone },
        { "extended_circles", Settings::GoogleExtendedCircles }, { "your_circles", Settings::GoogleYourCircles },
        { "specific_people", Settings::GoogleSpecificPeople }, { "only_you", Settings::GoogleOnlyYou } };
    return values.value(text, Settings::GoogleUndefined);
}

// A server setting of the five actions as the agent's value (yes/no, or a privacy choice).
int AgentValue(const QJsonValue& server)
{
    return server.isBool() ? (server.toBool() ? 1 : 0) : PermissionOf(server.toString());
}

class GoogleSettingsActions : public LumiveilTest::CRunnerSuite<CGoogleRunner> {
protected:
    static void SetUpTestSuite()
    {
        OpenSuite(GoogleTest::Seed({ GoogleTest::Account() }), QString::fromLatin1(GoogleTest::kAccountId));
    }

    // Puts the account on the server; then, as if a review had read the server, makes every
    // setting of the five actions want what the server holds, so that an update changes only
    // what a test asks for.
    void Seed(const QJsonObject& settings, const QJsonObject& more = {})
    {
        ASSERT_TRUE(runner->PutAccount(GoogleTest::Account(settings, more)));
        const QJsonObject server = runner->ServerSettings();
        for (const CActionProperties& action : Actions()) {
            for (const QString& name : action.properties)
                Property(name).SetValue(AgentValue(server.value(name)));
        }
    }
};

// A wide-open account is read as it is; an update to a narrow policy saves every setting of the
// five actions (answering the profile's and the endorsements' confirmations, removing every
// approved tagger); a second review reads the policy back and finds no violation.
TEST_F(GoogleSettingsActions, ReviewUpdateAndReviewAgain)
{
    const QStringList approved { "Ann Tagger", "Ben Tagger", "Cy Tagger" };
    ASSERT_NO_FATAL_FAILURE(Seed({}, { { "approvedTaggers", QJsonArray::fromStringList(approved) } }));
    runner->settings.Reset();

    ASSERT_TRUE(runner->Run(AllActions(), 1));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            const int wide = name.startsWith('F') ? 1 : int(Settings::GoogleAnyone);
            EXPECT_EQ(Property(name).GetValue(), wide) << "the review reads the wide-open site";
            EXPECT_FALSE(Property(name).DiffersFromSite());
        }
    }

    // The narrow policy: every option off, messages from the profile only from the account itself.
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties)
            Property(name).SetValue(name.startsWith('F') ? 0 : int(Settings::GoogleOnlyYou));
    }
    ASSERT_TRUE(runner->Run(AllActions(), 0));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    const QJsonObject account = runner->ServerAccount();
    const QJsonObject server = account.value(QStringLiteral("settings")).toObject();
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            const QJsonValue narrow = name.startsWith('F') ? QJsonValue(false) : QJsonValue("only_you");
            EXPECT_EQ(server.value(name), narrow) << "the update saved the policy";
        }
    }
    EXPECT_EQ(account.value(QStringLiteral("approvedTaggers")).toArray(), QJsonArray())
        << "every approved tagger was removed";

    // Nothing read yet, as a new review of the stored narrow policy starts.
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties)
            Property(name).SetValue(name.startsWith('F') ? 1 : int(Settings::GoogleAnyone));
    }
    ASSERT_TRUE(runner->Run(AllActions(), 1));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    for (const CActionProperties& action : Actions()) {
        for (const QString& name : action.properties) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(Property(name).GetValue(), name.startsWith('F') ? 0 : int(Settings::GoogleOnlyYou));
        }
    }
    EXPECT_EQ(runner->LastJob().violations, 0) << "the second review finds the site as the policy wants it";
}

// An unattended job (automatic-test mode off) never turns an option on, on every kind of writer:
// plain boxes, ARIA boxes, check lists, the tag list and the endorsements form; it turns off
// what the policy wants off.
TEST_F(GoogleSettingsActions, AnUnattendedUpdateOnlyNarrows)
{
    struct Narrowing {
        const char* name;
        bool seeded;
        int policy;
        bool saved;
    };
    const Narrowing cases[] = {
        // General: plain boxes (by id, by data attributes) and the location sharing ARIA box.
        { "FChangePresentation", false, 1, false },
        { "FAddHashtags", true, 0, false },
        { "FSubscriptFriends", false, 1, false },
        { "FLocationSharing", false, 1, false },
        { "FSubscriptOutside", true, 0, false },
        // Notifications: the check list.
        { "FEmailMentionsYouInPost", false, 1, false },
        { "FPhoneMentionsYouInPost", true, 0, false },
        // Profile: a plain box and the tabs' ARIA boxes.
        { "FShowCommuntiesPosts", false, 1, false },
        { "FShowProfileTabsPhotos", false, 1, false },
        { "FShowProfileTabsVideos", true, 0, false },
        // Photos: plain boxes and the empty tag list with the policy yes.
        { "FAllowDownloadPhotos", false, 1, false },
        { "FShowDrivePhotos", true, 0, false },
        { "FAutoApproveTags", false, 1, false },
        // Endorsements: the form's box.
        { "FShareEndorsements", false, 1, false },
    };
    QJsonObject seeded;
    for (const Narrowing& c : cases)
        seeded.insert(QLatin1String(c.name), c.seeded);
    ASSERT_NO_FATAL_FAILURE(Seed(seeded, { { "approvedTaggers", QJsonArray() } }));
    for (const Narrowing& c : cases)
        Property(QLatin1String(c.name)).SetValue(c.policy);

    runner->SetAutomaticTest(false);
    runner->unattended = true;
    ASSERT_TRUE(runner->Run(AllActions(), 0));
    EXPECT_EQ(runner->results, AllDone(AllActions()));
    const QJsonObject server = runner->ServerSettings();
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server.value(QLatin1String(c.name)), QJsonValue(c.saved));
    }
    EXPECT_EQ(runner->ServerAccount().value(QStringLiteral("approvedTaggers")).toArray(), QJsonArray())
        << "nobody is added to an empty list";
}

// A plain box that the page shows disabled cannot be changed and counts as done, in a page's
// own boxes and in the check list; the other boxes of the same actions are saved. General's
// box of people outside the circles is found by its class on pages without its id.
TEST_F(GoogleSettingsActions, ADisabledPlainBoxCountsAsDone)
{
    const QStringList disabled { "FShowDrivePhotos", "FEmailSharesPostWithYou", "FAddHashtags" };
    ASSERT_NO_FATAL_FAILURE(Seed({}, { { "disabled", QJsonArray::fromStringList(disabled) }, { "gicById", false } }));
    const QStringList actions { "GoogleNotifications", "GoogleGeneral", "GooglePhotos" };
    const QStringList saved { "FAllowDownloadPhotos", "FEmailMentionsYouInPost", "FSubscriptOutside",
        "FChangePresentation" };
    for (const QString& name : disabled + saved)
        Property(name).SetValue(0);

    ASSERT_TRUE(runner->Run(actions, 0));
    EXPECT_EQ(runner->results, AllDone(actions));
    const QJsonObject server = runner->ServerSettings();
    for (const QString& name : disabled)
        EXPECT_EQ(server.value(name), QJsonValue(true)) << name.toStdString() << " stays as the page shows it";
    for (const QString& name : saved)
        EXPECT_EQ(server.value(name), QJsonValue(false)) << name.toStdString() << " was saved";
}

// A check list whose page lacks one (data-dest, data-bid) pair stops at that item: the attempt
// fails on the step time-out, the items before it are saved, the item and those after it not.
TEST_F(GoogleSettingsActions, ACheckListMissingOneBoxStopsAtIt)
{
    // The phone column's "mentions me" box: the seventh item.
    const QJsonObject missing { { "kind", "missing" }, { "selector", "input[data-dest=\"2\"][data-bid=\"4\"]" },
        { "page", "/settings/plus" } };
    ASSERT_NO_FATAL_FAILURE(Seed({}, { { "faults", QJsonArray { missing } } }));
    const CActionProperties& notifications = Actions().front();
    ASSERT_EQ(QLatin1String(notifications.action), QLatin1String("GoogleNotifications"));
    for (const QString& name : notifications.properties)
        Property(name).SetValue(0);

    runner->SetAutomaticTest(true, 0, 8000);
    ASSERT_TRUE(runner->Run({ QStringLiteral("GoogleNotifications") }, 0));
    ASSERT_EQ(runner->results.size(), 2) << runner->results.join(' ').toStdString();
    EXPECT_EQ(runner->results.front(), QStringLiteral("CGoogleLogin:1:"));
    EXPECT_TRUE(runner->results.back().startsWith(QStringLiteral("CGoogleNotifications:0:")))
        << runner->results.back().toStdString();
    const QJsonObject server = runner->ServerSettings();
    for (qsizetype i = 0; i < notifications.properties.size(); ++i) {
        const QString& name = notifications.properties.at(i);
        EXPECT_EQ(server.value(name), QJsonValue(i >= 6)) << name.toStdString() << " (item " << i + 1 << ")";
    }
}

// The endorsements form saves only once its confirmation is answered: without the dialog's
// "yes" the attempt fails and the server keeps sharing; with it the server stops sharing.
TEST_F(GoogleSettingsActions, EndorsementsConfirmTheChange)
{
    const QJsonObject noYes { { "kind", "missing" }, { "selector", "[role=dialog] [name=yes]" },
        { "page", "/settings/endorsements" } };
    struct Case {
        const char* label;
        QJsonArray faults;
        const char* result;
        bool shared;
    };
    const Case cases[] = {
        { "the dialog has no yes", QJsonArray { noYes }, "CGoogleEndorsements:0:", true },
        { "the dialog is answered", QJsonArray {}, "CGoogleEndorsements:1:", false },
    };
    runner->SetAutomaticTest(true, 0, 8000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_NO_FATAL_FAILURE(Seed({ { "FShareEndorsements", true } }, { { "faults", c.faults } }));
        Property(QStringLiteral("FShareEndorsements")).SetValue(0);
        ASSERT_TRUE(runner->Run({ QStringLiteral("GoogleEndorsements") }, 0));
        ASSERT_EQ(runner->results.size(), 2) << runner->results.join(' ').toStdString();
        EXPECT_TRUE(runner->results.back().startsWith(QLatin1String(c.result))) << runner->results.back().toStdString();
        EXPECT_EQ(runner->ServerSettings().value(QStringLiteral("FShareEndorsements")), QJsonValue(c.shared));
    }
}

} // namespace
