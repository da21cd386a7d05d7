// A whole interactive session of an existing Facebook account in the desktop program, as a
// person does it, timed from inside the GUI thread:
//   "Settings..." -> the account chooser -> the pre-login notice -> the review (progress
//   window) -> the settings editor with the site's values -> one setting changed -> OK -> the
//   pre-apply notice -> the update (progress window) -> "Settings..." offered again.
// The agent is made as the host program makes it (Host::StartAgent), so it has the desktop's
// real windows (offscreen); a client thread steers them through the agent's own UI driver.
// Before every run the sandbox account is wide open again, so every update writes the same
// settings.
//
// Reported per run (medians over --benchmark_repetitions):
//   time                the time from OK in the editor (the pre-apply notice's OK) to the
//                       start of the update (the progress window says "Updating ...")
//   stall_update_ms     the longest the GUI thread's event loop did not turn during the
//                       update, from that OK to its end (target: under 100 ms)
//   stall_running_ms    the same from the update's start on (the OK's own work left out)
//   stall_review_ms     the same for the login and review, up to the editor being shown
//   stall_editor_ms     the same for the editor's opening (the review's end to the editor)
//   update_ms           from OK to the end of the update ("Settings..." offered again; the
//                       commands window tells it within a second)
//
//   bench_desktop --benchmark_repetitions=3 --benchmark_report_aggregates_only=true

#include "StallProbe.h"

#include "desktop/DesktopSetup.h"
#include "desktop/SessionIds.h"
#include "desktop/UiClient.h"
#include "sandbox/SandboxProcess.h"

#include "agent/desktop/driver/UiDriver.h"
#include "host/HostProgram.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <thread>

using namespace DesktopTest;
using namespace Platform;

namespace {

constexpr int kWindowMs = 60000;
constexpr int kRunMs = 900000;

struct Setup {
    QString socket;
    SandboxTest::SandboxProcess* sandbox = nullptr;
    DesktopBench::CStallProbe* probe = nullptr;
};
Setup g_setup;

QJsonObject DemoAccount()
{
    return QJsonObject {
        { "id", kDemoId },
        { "email", kDemoEmail },
        { "password", kDemoPassword },
        { "name", "Demo User" },
        { "username", "demo.user" },
        { "settings",
            QJsonObject { { "composer", "public" }, { "follow", "public" }, { "findemail", "everyone" },
                { "findphone", "everyone" }, { "canfriend", "everyone" }, { "publicSearch", true },
                { "others", "everyone" }, { "tagging", "everyone" }, { "tagReview", false }, { "tagApproval", false },
                { "old_versions", "public" } } },
    };
}

// The person's part of one session, run by the client thread. False with the failed step.
bool Session(QString* failure)
{
    DesktopTest::CUiClient ui;
    if (!ui.ConnectTo(g_setup.socket, 10000, failure))
        return false;
    const auto step = [&](const QJsonObject& request, QJsonObject* answer = nullptr) {
        return ui.Do(request, failure, answer, kRunMs);
    };
    const int settings = int(kSettingsCommand);
    // Without a notification area (offscreen) the commands window stands in for the icon.
    if (!step({ { "cmd", "wait" }, { "id", settings }, { "timeoutMs", kWindowMs } })
        || !step({ { "cmd", "click" }, { "id", settings } })
        || !step({ { "cmd", "wait" }, { "id", kAccountList }, { "window", kChooser }, { "timeoutMs", kWindowMs } })
        || !step({ { "cmd", "click" }, { "id", kExistingUser }, { "window", kChooser } })
        || !step({ { "cmd", "select" }, { "id", kAccountList }, { "window", kChooser }, { "index", 0 } })
        || !step({ { "cmd", "click" }, { "id", kIdOk }, { "window", kChooser } }))
        return false;
    QJsonObject answer;
    // The pre-login notice, unless a person ticked "don't show again" before.
    if (!step({ { "cmd", "wait" },
                  { "any",
                      QJsonArray { QJsonObject { { "id", kIdOk }, { "window", kPreLogin } },
                          QJsonObject { { "id", kSheetTabs }, { "window", kEditor } } } },
                  { "timeoutMs", kRunMs } },
            &answer))
        return false;
    if (answer.value("matched").toInt() == 0 && !step({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreLogin } }))
        return false;
    if (!step({ { "cmd", "wait" }, { "id", kSheetTabs }, { "window", kEditor }, { "timeoutMs", kRunMs } })
        || !step(
            { { "cmd", "select" }, { "id", kSheetTabs }, { "window", kEditor }, { "text", "Customized Settings" } })
        || !step({ { "cmd", "select" }, { "id", kSheetTabs }, { "window", kEditor }, { "text", "Privacy" } })
        || !step({ { "cmd", "wait" }, { "id", kFuturePosts }, { "window", kEditor }, { "timeoutMs", kWindowMs } })
        || !step({ { "cmd", "select" }, { "id", kFuturePosts }, { "window", kEditor }, { "text", "Only Me" } })
        || !step({ { "cmd", "click" }, { "id", kIdOk }, { "window", kEditor } })
        || !step({ { "cmd", "wait" }, { "id", kAutomaticMode }, { "window", kPreApply }, { "timeoutMs", kWindowMs } })
        || !step({ { "cmd", "click" }, { "id", kAutomaticMode }, { "window", kPreApply } })
        || !step({ { "cmd", "click" }, { "id", kIdOk }, { "window", kPreApply } }))
        return false;
    // The update runs in the same session; the run controller shows no completion dialog
    // after the editor of an existing account, so its end is when "Settings..." is offered
    // again (the commands window hides it while a run goes on).
    return step({ { "cmd", "wait" }, { "id", settings }, { "gone", true }, { "timeoutMs", kWindowMs } })
        && step({ { "cmd", "wait" }, { "id", settings }, { "timeoutMs", kRunMs } });
}

void BM_DesktopSessionUpdate(benchmark::State& state)
{
    DesktopBench::CStallProbe& probe = *g_setup.probe;
    for (auto _ : state) {
        // The site wide open again.
        const QByteArray account = QJsonDocument(DemoAccount()).toJson(QJsonDocument::Compact);
        auto admin = g_setup.sandbox->adminClient();
        auto put = admin->Put((std::string("/__sandbox/accounts/") + kDemoId).c_str(), account.constData(),
            size_t(account.size()), "application/json");
        if (!put || put->status != 200) {
            state.SkipWithError("the sandbox account could not be reset");
            break;
        }
        probe.Reset();
        QString failure;
        bool ok = false;
        QEventLoop loop;
        std::thread person([&] {
            ok = Session(&failure);
            if (!ok) {
                // A modal window the script could not finish stays open on the GUI thread,
                // above this benchmark's event loop: nothing would return. Say why and end.
                std::fprintf(stderr, "bench_desktop: the session did not complete: %s\n", qPrintable(failure));
                std::fflush(stderr);
                std::_Exit(1);
            }
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
        loop.exec();
        person.join();
        const DesktopBench::Marks marks = probe.RunMarks();
        if (!ok || marks.editorOk < 0 || marks.updateStarted < 0 || marks.readyAgain < 0) {
            state.SkipWithError(qPrintable(QStringLiteral("the session did not complete: ") + failure));
            break;
        }
        state.SetIterationTime(double(marks.updateStarted - marks.editorOk) / 1e9);
        state.counters["stall_update_ms"] = probe.LongestGapMs(marks.editorOk, marks.readyAgain);
        state.counters["stall_running_ms"] = probe.LongestGapMs(marks.updateStarted + 1, marks.readyAgain);
        state.counters["stall_review_ms"] = probe.LongestGapMs(marks.loginShown, marks.editorShown - 1);
        state.counters["stall_editor_ms"] = probe.LongestGapMs(marks.editorShown, marks.editorShown + 1000000000);
        state.counters["update_ms"] = double(marks.readyAgain - marks.editorOk) / 1e6;
        state.counters["review_ms"] = double(marks.editorShown - marks.loginShown) / 1e6;
        std::printf("run: ok_to_update_ms %.1f stall_update_ms %.1f stall_running_ms %.1f stall_review_ms %.1f "
                    "update_ms %.0f\n",
            double(marks.updateStarted - marks.editorOk) / 1e6, probe.LongestGapMs(marks.editorOk, marks.readyAgain),
            probe.LongestGapMs(marks.updateStarted + 1, marks.readyAgain),
            probe.LongestGapMs(marks.loginShown, marks.editorShown - 1),
            double(marks.readyAgain - marks.editorOk) / 1e6);
        std::fflush(stdout);
    }
}

BENCHMARK(BM_DesktopSessionUpdate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Local time about noon: stored accounts are scanned in the three hours after 03:00 by
    // default, which would start a scheduled run in the middle of the benchmark.
    qputenv("TZ", DesktopTest::NoonTimeZone().toLatin1());
    ::tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    LumiveilTest::TestEnvironment env;
    RegistryResetForTesting();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    SandboxTest::SandboxProcess sandbox(SandboxTest::seedWith(DemoAccount()));
    if (!sandbox.started()) {
        std::fprintf(stderr, "bench_desktop: the sandbox did not start\n");
        return 1;
    }
    g_setup.sandbox = &sandbox;
    QString out;
    if (!DesktopTest::RegisterAgentForSandbox(sandbox, &out)
        || DesktopTest::RunBuiltProgram(QStringLiteral("lumiveilctl"),
               { QStringLiteral("add"), QStringLiteral("Facebook"), kDemoEmail, QStringLiteral("--preset"),
                   QStringLiteral("recommended") },
               QByteArray(kDemoPassword) + '\n', &out, kRunMs)
            != 0) {
        std::fprintf(stderr, "bench_desktop: setting up failed: %s\n", qPrintable(out));
        return 1;
    }

    // The agent's UI driver, switched on as the end-to-end test does it: a socket in a folder
    // of this user's alone. The agent listens there once it is made.
    const QString folder = env.root() + QStringLiteral("/ui");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_setup.socket = folder + QStringLiteral("/driver.sock");
    qputenv(Driver::kDriverVariable, QFile::encodeName(g_setup.socket));

    DesktopBench::CStallProbe probe;
    g_setup.probe = &probe;
    probe.Start();
    {
        Com::ComPtr<App::IVTRSocialPrivacyApp> agent;
        QString error;
        if (!Host::StartAgent(&agent, &error)) {
            std::fprintf(stderr, "bench_desktop: %s\n", qPrintable(error));
            return 1;
        }
        if (!QFile::exists(g_setup.socket)) {
            std::fprintf(
                stderr, "bench_desktop: the agent's UI driver does not listen on %s\n", qPrintable(g_setup.socket));
            return 1;
        }
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        agent.Reset();
    }
    QCoreApplication::processEvents();
    RegistryResetForTesting();
    return 0;
}
