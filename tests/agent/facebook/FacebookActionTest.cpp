// Facebook's settings actions in real headless Chromium against the sandbox: each review reads
// what the server holds, each update saves the policy so that the server and a following
// review agree, an unattended job only narrows, and a failed attempt is retried.

#include "RunnerTest.h"

#include "agent/facebook/WaitAccount.h"
#include "agent/policy/FacebookSettings.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// Readable lists in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using FacebookTest::AliceWith;
using FacebookTest::CFacebookRunner;
using Settings::CFacebookSettings;
using Settings::IProperty;

using PropertyOf = std::function<IProperty&(CFacebookSettings&)>;

template <auto Member> PropertyOf Prop()
{
    return [](CFacebookSettings& settings) -> IProperty& { return settings.*Member; };
}

// One action: the sandbox setting it works on, the value seeded there and how the review must
// read it, then the policy an update writes and how the server must hold it afterwards.
struct ActionCase {
    const char* action;
    const char* key;
    QJsonValue seeded;
    int read;
    int policy;
    QJsonValue saved;
    PropertyOf property;
};

const std::vector<ActionCase>& Cases()
{
    using S = CFacebookSettings;
    static const std::vector<ActionCase> cases = {
        { "Privacy::CWhoCanSeeYourFuturePosts", "composer", "public", 0, 2, "friends",
            Prop<&S::m_EWhoCanSeeYourFuturePosts>() },
        { "Privacy::CWhoCanFollowMe", "follow", "public", 0, 2, "friends", Prop<&S::m_EWhoCanFollowMe>() },
        { "Privacy::CWhoCanLookYouUpByEmail", "findemail", "friends", 2, 0, "everyone",
            Prop<&S::m_EWhoCanLookYouUpByEmail>() },
        { "Privacy::CWhoCanLookYouUpByPhone", "findphone", "friends_of_friends", 1, 2, "friends",
            Prop<&S::m_EWhoCanLookYouUpByPhone>() },
        { "Privacy::CWhoCanSendYouFriendRequests", "canfriend", "friends_of_friends", 1, 0, "everyone",
            Prop<&S::m_EWhoCanSendYouFriendRequests>() },
        { "Privacy::CWhoCanSendYouMessages", "messagefilter", "strict", 2, 0, "basic",
            Prop<&S::m_EWhoCanSendYouMessages>() },
        { "Privacy::CPublicSearch", "publicSearch", true, 1, 0, false, Prop<&S::m_FPublicSearch>() },
        { "Tagging::CWhoCanPostOnTimeline", "posting", "only_me", 6, 2, "friends",
            Prop<&S::m_EWhoCanPostOnTimeline>() },
        { "Tagging::CReviewPostsFriendsTag", "tagApproval", true, 1, 0, false, Prop<&S::m_FReviewPostsFriendsTag>() },
        { "Tagging::CWhoCanSeeTaggedPosts", "tagging", "friends", 2, 6, "only_me",
            Prop<&S::m_EWhoCanSeeTaggedPosts>() },
        { "Tagging::CWhoCanSeeOthersPosts", "others", "everyone", 0, 2, "friends",
            Prop<&S::m_EWhoCanSeeOthersPosts>() },
        { "Tagging::CAddAudienceTaggedPosts", "expansion", "only_me", 6, 2, "friends",
            Prop<&S::m_EAddAudienceTaggedPosts>() },
        { "Tagging::CWhoCanSeeTagSuggestions", "tagSuggestions", "no_one", 6, 2, "friends",
            Prop<&S::m_EWhoCanSeeTagSuggestions>() },
        { "Tagging::CReviewOthersTagsBeforeAppear", "tagReview", true, 1, 0, false,
            Prop<&S::m_FReviewOthersTagsBeforeAppear>() },
        { "Tagging::CWhoCanSeeThirdPartyAds", "adsPlatform", "no_one", 6, 2, "friends",
            Prop<&S::m_EWhoCanSeeThirdPartyAds>() },
        { "Tagging::CPairSocialActionsWithAdsFor", "adsSocial", "no_one", 6, 2, "friends",
            Prop<&S::m_EPairSocialActionsWithAdsFor>() },
        { "Privacy::CFacebookAutoplayVideos", "autoplay", false, 0, 1, true, Prop<&S::m_FAutoplayVideos>() },
        { "Privacy::COldVersionsForMobile", "old_versions", "only_me", 6, 2, "friends",
            Prop<&S::m_EOldVersionsForMobile>() },
        // The same setting in its dialog form (no section of its own), and an audience section
        // that shows the older popover combo.
        { "Privacy::COldVersionsForMobile", "old_versions",
            QJsonObject { { "value", "friends" }, { "variant", "dialog" } }, 2, 6, "only_me",
            Prop<&S::m_EOldVersionsForMobile>() },
        { "Tagging::CWhoCanSeeTaggedPosts", "tagging", QJsonObject { { "value", "only_me" }, { "control", "popover" } },
            6, 2, "friends", Prop<&S::m_EWhoCanSeeTaggedPosts>() },
    };
    return cases;
}

// The value a setting has on the server: the text, or the "value" of the object form.
QJsonValue ServerValue(const QJsonObject& settings, const QString& key)
{
    const QJsonValue value = settings.value(key);
    return value.isObject() ? value.toObject().value(QStringLiteral("value")) : value;
}

QString Ok(const char* action)
{
    return QString::fromLatin1(action).section(QStringLiteral("::"), -1) + QStringLiteral(":1:");
}

// One sandbox, one browser and one login for every case of a test.
class FacebookActions : public FacebookTest::CRunnerTest {
protected:
    // Seeds one setting and runs one action in review mode; the result lines.
    QStringList Review(const char* action, const QJsonObject& settings)
    {
        EXPECT_TRUE(runner->PutAlice(AliceWith(settings)));
        runner->settings.Reset();
        EXPECT_TRUE(runner->Run({ QString::fromLatin1(action) }, 1));
        return runner->log.results;
    }
};

// The cases in rounds of distinct settings, in table order: the cases of one round run
// together, as the actions of one job run against one account.
std::vector<std::vector<const ActionCase*>> Rounds(const std::vector<ActionCase>& cases)
{
    std::vector<std::vector<const ActionCase*>> rounds;
    for (const ActionCase& c : cases) {
        auto free = std::find_if(rounds.begin(), rounds.end(), [&c](const std::vector<const ActionCase*>& round) {
            return std::none_of(round.begin(), round.end(), [&c](const ActionCase* other) {
                return QLatin1String(other->key) == QLatin1String(c.key);
            });
        });
        if (free == rounds.end())
            free = rounds.emplace(rounds.end());
        free->push_back(&c);
    }
    return rounds;
}

TEST_F(FacebookActions, ReviewReadsTheSiteAndUpdateSavesThePolicy)
{
    for (const std::vector<const ActionCase*>& round : Rounds(Cases())) {
        QJsonObject seeded;
        QStringList actions;
        for (const ActionCase* c : round) {
            seeded.insert(QLatin1String(c->key), c->seeded);
            actions << QString::fromLatin1(c->action);
        }
        ASSERT_TRUE(runner->PutAlice(AliceWith(seeded)));
        runner->settings.Reset();
        ASSERT_TRUE(runner->Run(actions, 1));
        const QStringList reviewed = runner->log.results;
        for (const ActionCase* c : round) {
            SCOPED_TRACE(std::string(c->action) + " " + c->key);
            IProperty& property = c->property(runner->settings);
            EXPECT_TRUE(reviewed.contains(Ok(c->action))) << reviewed.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(property.GetValue(), c->read);
            EXPECT_FALSE(property.DiffersFromSite());
            property.SetValue(c->policy);
        }
        EXPECT_EQ(std::size_t(reviewed.size()), round.size()) << reviewed.join(QLatin1Char(' ')).toStdString();

        ASSERT_TRUE(runner->Run(actions, 0));
        const QStringList updated = runner->log.results;
        const QJsonObject server = runner->ServerSettings();
        for (const ActionCase* c : round) {
            SCOPED_TRACE(std::string(c->action) + " " + c->key);
            EXPECT_TRUE(updated.contains(Ok(c->action))) << updated.join(QLatin1Char(' ')).toStdString();
            EXPECT_EQ(ServerValue(server, QLatin1String(c->key)), c->saved);
            c->property(runner->settings).SetValue(c->read);
        }

        ASSERT_TRUE(runner->Run(actions, 1));
        for (const ActionCase* c : round) {
            SCOPED_TRACE(std::string(c->action) + " " + c->key);
            EXPECT_EQ(c->property(runner->settings).GetValue(), c->policy)
                << "a review after the update reads the policy back";
        }
    }
}

TEST_F(FacebookActions, AnUpdateLetsASectionSaveOnlyAfterWritingIt)
{
    // Audience sections of both controls and the radio section, each closed after the update;
    // in queue order.
    const char* const actions[]
        = { "Privacy::CWhoCanSeeYourFuturePosts", "Privacy::CWhoCanSendYouMessages", "Tagging::CWhoCanSeeTaggedPosts" };
    QStringList names;
    QStringList ok;
    for (const char* action : actions) {
        names << QString::fromLatin1(action);
        ok << Ok(action);
    }
    ASSERT_TRUE(runner->PutAlice(AliceWith(
        { { "composer", "friends" }, { "tagging", QJsonObject { { "value", "only_me" }, { "control", "popover" } } },
            { "messagefilter", "basic" } })));
    CFacebookSettings& settings = runner->settings;
    struct Case {
        const char* label;
        int composerPolicy;
        int settles;
        const char* composerSaved;
    };
    const Case cases[] = {
        { "the site holds the policy: nothing written, no section waits", 2, 0, "friends" },
        { "one section written: its close alone waits", 6, 1, "only_me" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Nothing read yet, as in a new update: every action runs and reads its section.
        settings.Reset();
        settings.m_EWhoCanSeeYourFuturePosts.SetValue(c.composerPolicy);
        settings.m_EWhoCanSeeTaggedPosts.SetValue(6);
        settings.m_EWhoCanSendYouMessages.SetValue(0);
        Facebook::ResetWaitAccount();
        ASSERT_TRUE(runner->Run(names, 0));
        EXPECT_EQ(runner->log.results, ok);
        EXPECT_EQ(Facebook::WaitAccount().settles, c.settles);
        const QJsonObject server = runner->ServerSettings();
        EXPECT_EQ(ServerValue(server, QStringLiteral("composer")), QString::fromLatin1(c.composerSaved));
        EXPECT_EQ(ServerValue(server, QStringLiteral("tagging")), QStringLiteral("only_me"));
        EXPECT_EQ(ServerValue(server, QStringLiteral("messagefilter")), QStringLiteral("basic"));
    }
}

// The one-way commands read nothing in a review and act in an update only when asked to.
TEST_F(FacebookActions, OneWayCommandsActOnlyInAnUpdateWithThePolicyYes)
{
    const QJsonObject seeded { { "pastPostsLimited", false }, { "searchHistory", QJsonArray { "alpha", "beta" } } };
    const QStringList both { "Privacy::CLimitAudience", "Privacy::CFacebookClearSearches" };
    EXPECT_EQ(Review("Privacy::CLimitAudience", seeded), QStringList { Ok("Privacy::CLimitAudience") });

    runner->settings.m_FLimitAudience.SetValue(0);
    runner->settings.m_FClearSearches.SetValue(0);
    ASSERT_TRUE(runner->Run(both, 0));
    EXPECT_EQ(
        runner->log.results, (QStringList { Ok("Privacy::CLimitAudience"), Ok("Privacy::CFacebookClearSearches") }));
    EXPECT_EQ(runner->ServerSettings().value("pastPostsLimited"), QJsonValue(false));
    EXPECT_EQ(runner->ServerSettings().value("searchHistory").toArray().size(), 2);

    runner->settings.m_FLimitAudience.SetValue(1);
    runner->settings.m_FClearSearches.SetValue(1);
    ASSERT_TRUE(runner->Run(both, 0));
    EXPECT_EQ(
        runner->log.results, (QStringList { Ok("Privacy::CLimitAudience"), Ok("Privacy::CFacebookClearSearches") }));
    EXPECT_EQ(runner->ServerSettings().value("pastPostsLimited"), QJsonValue(true));
    EXPECT_EQ(runner->ServerSettings().value("searchHistory").toArray().size(), 0);
}

// An unattended job (automatic-test mode off) fixes violations and never widens a setting.
TEST_F(FacebookActions, AnUnattendedUpdateOnlyNarrows)
{
    struct Narrowing {
        const char* action;
        const char* key;
        QJsonValue seeded;
        int policy;
        QJsonValue expected;
        PropertyOf property;
    };
    using S = CFacebookSettings;
    const std::vector<Narrowing> cases = {
        // Only Me is narrower than the policy's Friends: left alone.
        { "Privacy::CWhoCanSeeYourFuturePosts", "composer", "only_me", 2, "only_me",
            Prop<&S::m_EWhoCanSeeYourFuturePosts>() },
        // Public is wider: narrowed to Friends.
        { "Privacy::CWhoCanSeeYourFuturePosts", "composer", "public", 2, "friends",
            Prop<&S::m_EWhoCanSeeYourFuturePosts>() },
        { "Tagging::CWhoCanSeeThirdPartyAds", "adsPlatform", "no_one", 2, "no_one",
            Prop<&S::m_EWhoCanSeeThirdPartyAds>() },
        { "Privacy::CPublicSearch", "publicSearch", false, 1, false, Prop<&S::m_FPublicSearch>() },
        { "Privacy::CPublicSearch", "publicSearch", true, 0, false, Prop<&S::m_FPublicSearch>() },
        { "Privacy::CWhoCanSendYouMessages", "messagefilter", "strict", 0, "strict",
            Prop<&S::m_EWhoCanSendYouMessages>() },
    };
    runner->SetAutomaticTest(false);
    runner->unattended = true;
    for (const Narrowing& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.key);
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(runner->PutAlice(AliceWith({ { key, c.seeded } })));
        c.property(runner->settings).SetValue(c.policy);
        ASSERT_TRUE(runner->Run({ QString::fromLatin1(c.action) }, 0));
        EXPECT_EQ(runner->log.results, QStringList { Ok(c.action) });
        EXPECT_EQ(ServerValue(runner->ServerSettings(), key), c.expected);
    }
}

// A form the site answers slowly: the action ends only once the answer's page has arrived. An
// action that ended at the submit would have its browser released, the request given up and
// nothing saved.
TEST_F(FacebookActions, ASubmittedFormEndsTheActionOnlyOnceItsAnswerArrived)
{
    struct SlowForm {
        const char* action;
        const char* key;
        QJsonValue seeded;
        int policy;
        QJsonValue saved;
        const char* formAction;
        PropertyOf property;
    };
    using S = CFacebookSettings;
    const SlowForm forms[] = {
        { "Privacy::CFacebookAutoplayVideos", "autoplay", true, 0, false, "/ajax/settings/videos/autoplay.php",
            Prop<&S::m_FAutoplayVideos>() },
        { "Tagging::CWhoCanSeeTagSuggestions", "tagSuggestions", "no_one", 2, "friends",
            "/ajax/settings/timeline/suggestions.php", Prop<&S::m_EWhoCanSeeTagSuggestions>() },
    };
    for (const SlowForm& f : forms) {
        SCOPED_TRACE(f.action);
        const QString key = QString::fromLatin1(f.key);
        const QJsonObject slow { { "kind", "slow" }, { "ms", 2000 }, { "page", f.formAction }, { "times", 1 } };
        ASSERT_TRUE(runner->PutAlice(AliceWith({ { key, f.seeded } }, QJsonArray { slow })));
        f.property(runner->settings).SetValue(f.policy);
        ASSERT_TRUE(runner->Run({ QString::fromLatin1(f.action) }, 0));
        EXPECT_EQ(runner->log.results, QStringList { Ok(f.action) });
        EXPECT_EQ(ServerValue(runner->ServerSettings(), key), f.saved);
    }
}

// A control that never appears fails the attempt on the step time-out (a failure without a
// reason); an unattended job's retry then succeeds, while a job someone asked for skips the
// action and counts the failure.
TEST_F(FacebookActions, AFailedAttemptIsRetriedInAnUnattendedJobOnly)
{
    struct Fault {
        const char* action;
        const char* selector;
        const char* page;
    };
    const std::vector<Fault> faults = {
        { "Privacy::CWhoCanSeeYourFuturePosts", ".audienceSelector", "section=composer" },
        { "Privacy::CWhoCanFollowMe", "div.uiPopover", "tab=followers" },
        { "Privacy::CPublicSearch", "input[name=search_filter_public]", "section=search" },
    };
    runner->SetAutomaticTest(true, 20000, 5000);
    for (const bool unattended : { true, false }) {
        runner->unattended = unattended;
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(f.action) + (unattended ? " unattended" : " attended"));
            const QJsonObject fault { { "kind", "missing" }, { "selector", f.selector }, { "page", f.page },
                { "times", 1 } };
            ASSERT_TRUE(runner->PutAlice(AliceWith({}, QJsonArray { fault })));
            runner->settings.Reset();
            const int failuresBefore = runner->FailuresGivenUp();
            ASSERT_TRUE(runner->Run({ QString::fromLatin1(f.action) }, 1));
            const QString failed
                = QString::fromLatin1(f.action).section(QStringLiteral("::"), -1) + QStringLiteral(":0:");
            if (unattended) {
                ASSERT_EQ(runner->log.results.size(), 2);
                EXPECT_TRUE(runner->log.results.front().startsWith(failed));
                EXPECT_EQ(runner->log.results.back(), Ok(f.action));
                EXPECT_EQ(runner->FailuresGivenUp(), failuresBefore);
            } else {
                ASSERT_EQ(runner->log.results.size(), 1);
                EXPECT_TRUE(runner->log.results.front().startsWith(failed));
                EXPECT_EQ(runner->FailuresGivenUp(), failuresBefore + 1);
            }
            EXPECT_EQ(runner->LastJob().failed, 0) << "a settings action that fails for good does not end the run";
        }
    }
}

// A page that never answers fails the attempt on the page time-out with the reason
// "navigation", one that never completes with "loading"; once the site behaves again, the
// unattended job's retry reads the page.
TEST_F(FacebookActions, APageFaultFailsTheAttemptWithItsReasonAndTheRetryWorks)
{
    struct PageFault {
        const char* kind;
        const char* reason;
    };
    const PageFault faults[] = { { "hang", "navigation" }, { "stall", "loading" } };
    runner->SetAutomaticTest(true, 6000, 10000);
    runner->unattended = true;
    const char* action = "Privacy::CWhoCanSeeYourFuturePosts";
    for (const PageFault& f : faults) {
        SCOPED_TRACE(f.kind);
        const QJsonObject fault { { "kind", f.kind }, { "page", "section=composer" } };
        ASSERT_TRUE(runner->PutAlice(AliceWith({ { "composer", "public" } }, QJsonArray { fault })));
        runner->log.onFailure = [&] {
            EXPECT_TRUE(runner->PutAlice(AliceWith({ { "composer", "public" } })));
            runner->Sandbox().adminClient()->Post("/__sandbox/release");
        };
        runner->settings.Reset();
        ASSERT_TRUE(runner->Run({ QString::fromLatin1(action) }, 1));
        runner->log.onFailure = nullptr;
        EXPECT_EQ(runner->log.results,
            (QStringList {
                QStringLiteral("CWhoCanSeeYourFuturePosts:0:") + QString::fromLatin1(f.reason), Ok(action) }));
        EXPECT_EQ(runner->settings.m_EWhoCanSeeYourFuturePosts.GetValue(), 0);
    }
}

// The site's own password re-prompt is answered with the stored password: the checks that keep
// the password on the site let the site itself through.
TEST_F(FacebookActions, TheSitesOwnPasswordRepromptIsAnswered)
{
    const QJsonObject reprompt { { "kind", "reprompt" }, { "times", 1 } };
    ASSERT_TRUE(runner->PutAlice(AliceWith({ { "follow", "public" } }, QJsonArray { reprompt })));
    runner->settings.Reset();
    ASSERT_TRUE(runner->Run({ QStringLiteral("Privacy::CWhoCanFollowMe") }, 1));
    EXPECT_EQ(runner->log.results, QStringList { Ok("Privacy::CWhoCanFollowMe") });
    EXPECT_EQ(runner->settings.m_EWhoCanFollowMe.GetValue(), 0);
}

// A Facebook site address on plain http that is not loopback is refused where it is used: the
// job fails with the setting's error, and nothing is loaded from it.
TEST_F(FacebookActions, APlainHttpSiteOffTheMachineFailsTheJobWithTheReason)
{
    Platform::CRegKey sites;
    ASSERT_EQ(sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites")),
        Platform::ERROR_SUCCESS);
    ASSERT_EQ(sites.SetStringValue(QStringLiteral("Facebook"), QStringLiteral("http://www.facebook.com")),
        Platform::ERROR_SUCCESS);
    ASSERT_TRUE(runner->Run({ QStringLiteral("Privacy::CWhoCanFollowMe") }, 1));
    EXPECT_EQ(runner->LastJob().failed, 1);
    EXPECT_TRUE(runner->LastJob().failureReason.contains(QStringLiteral("plain http")))
        << runner->LastJob().failureReason.toStdString();
    EXPECT_TRUE(runner->LastJob().failureReason.contains(QStringLiteral("Sites")))
        << runner->LastJob().failureReason.toStdString();
    EXPECT_EQ(runner->log.results, QStringList()) << "no settings action ran";
}

} // namespace
