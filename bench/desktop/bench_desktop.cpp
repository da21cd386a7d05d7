// A whole interactive session of an existing Facebook account in the desktop program, as a
// person does it, timed from inside the GUI thread:
//   "Settings..." -> the account chooser -> the pre-login notice -> the review (progress
//   window) -> the settings editor with the site's values -> one setting changed -> OK -> the
//   pre-apply notice -> the update (progress window) -> "Settings..." offered again.
// The agent is made through its registered COM class as the host program makes it, so it
// has the desktop's real windows (offscreen); a client thread steers them through the UI
// driver. Before every run the sandbox account is wide open again, so every update writes the
// same settings.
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

#include "desktop/UiClient.h"
#include "sandbox/SandboxProcess.h"

#include "agent/app/AppInterfaces.h"
#include "agent/desktop/driver/UiDriver.h"
#include "host/HostProgram.h"

#include "platform/com/Activation.h"
#include "platform/com/Guid.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

using namespace Platform;

namespace {

constexpr char kDemoId[] = "100001";
constexpr char kDemoEmail[] = "demo@example.com";
constexpr char kDemoPassword[] = "demo-password";
constexpr int kRunMs = 900000;

struct Setup {
    QString bin;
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

int RunProgram(const QString& program, const QStringList& args, const QByteArray& input, QString* out)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(g_setup.bin + QLatin1Char('/') + program, args);
    if (!process.waitForStarted(10000))
        return -1;
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(kRunMs);
    *out = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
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
    const char* chooser = "Desktop::CLoginDlg";
    const char* editor = "Settings::CSettingsPropertySheet";
    // Without a notification area (offscreen) the commands window stands in for the icon.
    if (!step({ { "cmd", "wait" }, { "id", 33003 }, { "timeoutMs", 60000 } })
        || !step({ { "cmd", "click" }, { "id", 33003 } })
        || !step({ { "cmd", "wait" }, { "id", 1072 }, { "window", chooser }, { "timeoutMs", 60000 } })
        || !step({ { "cmd", "click" }, { "id", 1071 }, { "window", chooser } })
        || !step({ { "cmd", "select" }, { "id", 1072 }, { "window", chooser }, { "index", 0 } })
        || !step({ { "cmd", "click" }, { "id", 1 }, { "window", chooser } }))
        return false;
    QJsonObject answer;
    // The pre-login notice, unless a person ticked "don't show again" before.
    if (!step({ { "cmd", "wait" },
                  { "any",
                      QJsonArray { QJsonObject { { "id", 1 }, { "window", "Editor::CPreLoginDlg" } },
                          QJsonObject { { "id", 12320 }, { "window", editor } } } },
                  { "timeoutMs", kRunMs } },
            &answer))
        return false;
    if (answer.value("matched").toInt() == 0
        && !step({ { "cmd", "click" }, { "id", 1 }, { "window", "Editor::CPreLoginDlg" } }))
        return false;
    if (!step({ { "cmd", "wait" }, { "id", 12320 }, { "window", editor }, { "timeoutMs", kRunMs } })
        || !step({ { "cmd", "select" }, { "id", 12320 }, { "window", editor }, { "text", "Customized Settings" } })
        || !step({ { "cmd", "select" }, { "id", 12320 }, { "window", editor }, { "text", "Privacy" } })
        || !step({ { "cmd", "wait" }, { "id", 1013 }, { "window", editor }, { "timeoutMs", 60000 } })
        || !step({ { "cmd", "select" }, { "id", 1013 }, { "window", editor }, { "text", "Only Me" } })
        || !step({ { "cmd", "click" }, { "id", 1 }, { "window", editor } })
        || !step({ { "cmd", "wait" }, { "id", 203 }, { "window", "Editor::CPreApplyDlg" }, { "timeoutMs", 60000 } })
        || !step({ { "cmd", "click" }, { "id", 203 }, { "window", "Editor::CPreApplyDlg" } })
        || !step({ { "cmd", "click" }, { "id", 1 }, { "window", "Editor::CPreApplyDlg" } }))
        return false;
    // The update runs in the same session; the run controller shows no completion dialog
    // after the editor of an existing account, so its end is when "Settings..." is offered
    // again (the commands window hides it while a run goes on).
    return step({ { "cmd", "wait" }, { "id", 33003 }, { "gone", true }, { "timeoutMs", 60000 } })
        && step({ { "cmd", "wait" }, { "id", 33003 }, { "timeoutMs", kRunMs } });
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
    {
        int east = 12 - QDateTime::currentDateTimeUtc().time().hour();
        if (east > 12)
            east -= 24;
        qputenv("TZ", QByteArray("LMV") + QByteArray::number(-east));
        ::tzset();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The agent's own driver stays off: the benchmark runs its own in this process.
    qunsetenv(Driver::kDriverVariable);
    LumiveilTest::TestEnvironment env;
    RegistryResetForTesting();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    g_setup.bin = QCoreApplication::applicationDirPath();

    SandboxTest::SandboxProcess sandbox(SandboxTest::seedWith(DemoAccount()));
    if (!sandbox.started()) {
        std::fprintf(stderr, "bench_desktop: the sandbox did not start\n");
        return 1;
    }
    g_setup.sandbox = &sandbox;
    const QString facebook
        = sandbox.firstLines().section(QStringLiteral("site Facebook "), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    QString out;
    if (RunProgram(QStringLiteral("lumiveil-reg"),
            { QStringLiteral("set"), QStringLiteral("HKLM\\Software\\Vantorel\\Lumiveil\\Sites"),
                QStringLiteral("Facebook"), QStringLiteral("--type"), QStringLiteral("sz"), QStringLiteral("--data"),
                facebook },
            {}, &out)
            != 0
        || RunProgram(QStringLiteral("lumiveilctl"), { QStringLiteral("register") }, {}, &out) != 0
        || RunProgram(QStringLiteral("lumiveilctl"),
               { QStringLiteral("add"), QStringLiteral("Facebook"), kDemoEmail, QStringLiteral("--preset"),
                   QStringLiteral("recommended") },
               QByteArray(kDemoPassword) + '\n', &out)
            != 0) {
        std::fprintf(stderr, "bench_desktop: setting up failed: %s\n", qPrintable(out));
        return 1;
    }

    const QString folder = env.root() + QStringLiteral("/ui");
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Driver::CUiDriver driver;
    QString error;
    g_setup.socket = folder + QStringLiteral("/driver.sock");
    if (!driver.Listen(g_setup.socket, &error)) {
        std::fprintf(stderr, "bench_desktop: %s\n", qPrintable(error));
        return 1;
    }

    QString clsidText;
    QString library;
    Com::CLSID clsid {};
    if (!Host::FindAgent(&clsidText, &library, &error) || !Com::GUIDFromString(clsidText, &clsid)) {
        std::fprintf(stderr, "bench_desktop: %s\n", qPrintable(error));
        return 1;
    }
    DesktopBench::CStallProbe probe;
    g_setup.probe = &probe;
    probe.Start();
    {
        Com::ComPtr<App::IVTRSocialPrivacyApp> agent;
        const Com::HRESULT hr
            = Com::CoCreateInstance(clsid, Com::CLSCTX_INPROC_SERVER, App::IID_IVTRSocialPrivacyApp, &agent);
        if (Com::FAILED(hr) || !agent) {
            std::fprintf(stderr, "bench_desktop: the agent could not be created from %s\n", qPrintable(library));
            return 1;
        }
        agent->EnableTrayIcon(Com::VARIANT_TRUE);
        agent->EnableTrayMenu(Com::VARIANT_TRUE);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        agent.Reset();
    }
    QCoreApplication::processEvents();
    RegistryResetForTesting();
    return 0;
}
