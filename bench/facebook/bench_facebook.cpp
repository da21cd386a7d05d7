// A full review and a full update of a sandbox account over the privacy, timeline, tagging and
// ads actions, each timed as a whole run in headless Chromium. Besides the time, each run
// reports where it went:
//   settle_ms   the actions' fixed 1000 ms settles (closing a section, the follow menu);
//   steps_ms    inside the actions' steps: DOM calls across to the browser host, the DOM
//               controls' own waits, and the settles above;
//   outside_ms  between steps: page loads, a new browser host per action, and the 50 ms tick
//               (a step or a completed page waits for the next tick);
//   tick_est_ms the tick's share, estimated as half a tick per step call and per action.
//
//   bench_facebook --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "agent/facebook/FacebookActions.h"
#include "agent/facebook/WaitAccount.h"

#include "agent/facebook/FacebookRunner.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

FacebookTest::CFacebookRunner* g_runner = nullptr;

// Every setting away from the policy below, so that an update writes all of them.
QJsonObject Seeded()
{
    return QJsonObject {
        { "composer", "public" },
        { "follow", "public" },
        { "findemail", "everyone" },
        { "findphone", "everyone" },
        { "canfriend", "everyone" },
        { "messagefilter", "basic" },
        { "publicSearch", true },
        { "posting", "friends" },
        { "tagApproval", false },
        { "tagging", "friends_of_friends" },
        { "others", "friends_of_friends" },
        { "expansion", "friends" },
        { "tagSuggestions", "friends" },
        { "tagReview", false },
        { "adsPlatform", "friends" },
        { "adsSocial", "friends" },
        { "autoplay", true },
        { "old_versions", "friends" },
        { "pastPostsLimited", false },
        { "searchHistory", QJsonArray { "one", "two" } },
    };
}

void SetPolicy(Settings::CFacebookSettings& s)
{
    s.m_EWhoCanSeeYourFuturePosts.SetValue(2);
    s.m_EWhoCanFollowMe.SetValue(2);
    s.m_EWhoCanLookYouUpByEmail.SetValue(2);
    s.m_EWhoCanLookYouUpByPhone.SetValue(2);
    s.m_EWhoCanSendYouFriendRequests.SetValue(1);
    s.m_EWhoCanSendYouMessages.SetValue(2);
    s.m_FPublicSearch.SetValue(0);
    s.m_EWhoCanPostOnTimeline.SetValue(6);
    s.m_FReviewPostsFriendsTag.SetValue(1);
    s.m_EWhoCanSeeTaggedPosts.SetValue(6);
    s.m_EWhoCanSeeOthersPosts.SetValue(6);
    s.m_EAddAudienceTaggedPosts.SetValue(6);
    s.m_EWhoCanSeeTagSuggestions.SetValue(6);
    s.m_FReviewOthersTagsBeforeAppear.SetValue(1);
    s.m_EWhoCanSeeThirdPartyAds.SetValue(6);
    s.m_EPairSocialActionsWithAdsFor.SetValue(6);
    s.m_FAutoplayVideos.SetValue(0);
    s.m_EOldVersionsForMobile.SetValue(6);
    s.m_FLimitAudience.SetValue(1);
    s.m_FClearSearches.SetValue(1);
}

void RunWhole(benchmark::State& state, int reviewMode)
{
    const QStringList names = Facebook::SectionActionNames();
    double total = 0, settle = 0, steps = 0, tick = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_runner->PutAlice(FacebookTest::AliceWith(Seeded()));
        g_runner->settings.Reset();
        if (!reviewMode)
            SetPolicy(g_runner->settings);
        Facebook::ResetWaitAccount();
        state.ResumeTiming();
        QElapsedTimer elapsed;
        elapsed.start();
        const bool finished = g_runner->Run(names, reviewMode, 600000);
        const double ms = double(elapsed.elapsed());
        state.SetIterationTime(ms / 1000.0);
        const int succeeded = int(g_runner->log.results.filter(QStringLiteral(":1:")).size());
        if (!finished || succeeded != names.size()) {
            state.SkipWithError(qPrintable(QStringLiteral("run did not complete: ") + g_runner->log.results.join(' ')));
            break;
        }
        const Facebook::CWaitAccount& account = Facebook::WaitAccount();
        total += ms;
        settle += double(account.settleMs);
        steps += double(account.stepMs);
        tick += 25.0 * double(account.stepCalls + names.size());
    }
    const double runs = double(state.iterations());
    state.counters["total_ms"] = total / runs;
    state.counters["settle_ms"] = settle / runs;
    state.counters["steps_ms"] = steps / runs;
    state.counters["outside_ms"] = (total - steps) / runs;
    state.counters["tick_est_ms"] = tick / runs;
    state.counters["fixed_wait_share"] = total > 0 ? (settle + tick) / total : 0;
    state.counters["actions"] = double(names.size());
}

void BM_FacebookReview(benchmark::State& state)
{
    RunWhole(state, 1);
}
void BM_FacebookUpdate(benchmark::State& state)
{
    RunWhole(state, 0);
}

BENCHMARK(BM_FacebookReview)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FacebookUpdate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    LumiveilTest::TestEnvironment env;
    Platform::RegistryResetForTesting();
    auto runner = std::make_unique<FacebookTest::CFacebookRunner>();
    QString error;
    if (!runner->Open(&error)) {
        std::fprintf(stderr, "cannot open the sandbox run: %s\n", qPrintable(error));
        return 1;
    }
    std::printf(
        "sandbox %s\n", qPrintable(QStringLiteral("http://facebook.localhost:%1").arg(runner->Sandbox().port())));
    g_runner = runner.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_runner = nullptr;
    runner.reset();
    Platform::RegistryResetForTesting();
    return 0;
}
