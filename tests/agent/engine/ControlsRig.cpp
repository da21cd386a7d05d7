/*
 * Builds one browser test environment. It installs the query host under a test-only name, starts
 * the sandbox from a seed, points the Facebook site setting at the sandbox and creates a Facebook
 * view wired to a recording controller and log. The registered factories build a probe action from
 * the current m_probePage and m_probeStep, so RunProbeAt stores both before starting the settings
 * phase. RunProbeAt and RunLogin start a phase, pump events until the controller's counters show
 * it ended, then abort the view. The recording classes turn what the engine reports into strings
 * that the tests compare.
 */
#include "ControlsRig.h"

#include "agent/engine/EngineState.h"
#include "agent/engine/SiteAddresses.h"

#include "browserhost/HostRegistration.h"

#include "platform/registry/Registry.h"

#include "support/AutomaticTest.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <httplib.h>

namespace ControlsTest {

namespace {

// Links LumiveilQuery into folder under a name of this test's own, so that the engine's
// clean-up of stray hosts only ever ends this test's hosts, and registers it as BrowserHost.
bool InstallHost(const QString& folder)
{
    // The keeper's path is put in the environment before registration; the function is false when
    // the link cannot be made or registration returns non-zero.
    const QString bin = LumiveilTest::TestEnvironment::buildBinDir();
    const QString link = folder + QStringLiteral("/LqControls");
    // Removes a link left by an earlier run, since QFile::link fails when the link name already
    // exists.
    QFile::remove(link);
    if (!QFile::link(bin + QStringLiteral("/LumiveilQuery"), link))
        return false;
    qputenv("LUMIVEIL_BROWSER_KEEPER", (bin + QStringLiteral("/LumiveilBrowserKeeper")).toLocal8Bit());
    return BrowserHost::RegisterHost(link) == 0;
}

// A web action with a single step that calls the test's ProbeStep. Clone copies the page and the
// step, so a retry runs the same probe.
class CProbeAction final : public CFacebookWebAction {
public:
    CProbeAction(QString page, ProbeStep step)
        : m_page(std::move(page))
        , m_step(std::move(step))
    {
    }
    int Run() override
    {
        // Every attempt loads its own address ("...&attempt=N"), so that a fault can be aimed
        // at one attempt.
        const QChar separator = m_page.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        // For example, ".../settings?tab=privacy&section=composer" becomes "...&attempt=1" on the
        // first run and "...&attempt=2" on the retry.
        const QString page = m_page + separator + QStringLiteral("attempt=%1").arg(m_retryCount + 1);
        const int started = Start(page);
        // The step is stored as a plain callable that gets the action back, so it casts to
        // CProbeAction to reach m_step.
        m_steps.push_back([](Mshtml::CDispatchDriver& document, CWebAction* action) {
            return static_cast<CProbeAction*>(action)->m_step(document);
        });
        return started;
    }
    CWebAction* Clone() override { return new CProbeAction(m_page, m_step); }
    QString GetName() const override { return QStringLiteral("CProbe"); }

private:
    QString m_page;
    ProbeStep m_step;
};

} // namespace

CSandbox::CSandbox(const QJsonObject& seed)
    : m_process(seed)
{
}

// Sends the compact JSON to the account's admin address; a request that got no response, or any
// status outside 200 to 299, gives false.
bool CSandbox::PutAccount(const QJsonObject& account)
{
    const std::string body = QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString();
    const auto result = m_process.adminClient()->Put(
        "/__sandbox/accounts/" + account.value("id").toString().toStdString(), body, "application/json");
    return result && result->status / 100 == 2;
}

QJsonObject CSandbox::Account(const QString& id)
{
    return m_process.account(id);
}

bool CSandbox::LogEveryoneOut()
{
    const auto result = m_process.adminClient()->Delete("/__sandbox/sessions");
    return result && result->status / 100 == 2;
}

bool CSandbox::PutFixture(const QString& name, const QString& html)
{
    const auto result = m_process.adminClient()->Put(
        "/__sandbox/fixtures/" + name.toStdString(), html.toUtf8().toStdString(), "text/html; charset=utf-8");
    return result && result->status / 100 == 2;
}

// The password follows the rule "id-pw" that the tests use when logging in.
QJsonObject Account(const QString& id, const QString& email, const QString& name, const QString& username)
{
    return QJsonObject { { "id", id }, { "email", email }, { "password", id + QStringLiteral("-pw") }, { "name", name },
        { "username", username }, { "language", "en" } };
}

// RunProbeAt and RunLogin wait until phases grows past the count taken before they started.
void CRecordingController::PhaseFinished(int ok)
{
    ++phases;
    lastPhase = ok;
    events << QStringLiteral("PhaseFinished:%1").arg(ok);
}

void CRecordingController::LoginFinished(int ok)
{
    loginFinished = ok;
    events << QStringLiteral("LoginFinished:%1").arg(ok);
    // The run controller ends the run after a refused login.
    if (!ok && view)
        view->Abort();
}

void CRecordingController::SetFailedLogin(const QString& id, const QString& email)
{
    events << QStringLiteral("SetFailedLogin:%1:%2").arg(id, email);
}

void CRecordingController::SetLoggedInAccount(const CUser& account)
{
    loggedIn = account;
    events << QStringLiteral("SetLoggedInAccount:%1").arg(account.m_id);
}

// For example, a failed probe with no reason is recorded as "CProbe:0:".
void CRecordingLog::LogActionResult(const CWebAction& action, bool ok, const QString& reason)
{
    results << QStringLiteral("%1:%2:%3").arg(action.GetName()).arg(ok ? 1 : 0).arg(reason);
}

// Keeps the test environment alive as long as the rig, since its root folder holds the host link.
struct CRig::Saved {
    LumiveilTest::TestEnvironment env;
    bool hostInstalled = false;
};

CRig::CRig(const QJsonObject& seed)
    : m_saved(std::make_unique<Saved>())
{
    // The idle times are set before the host is installed and the view is made, so the processes
    // they start see them.
    qputenv("LUMIVEIL_HOST_IDLE_MS", "300");
    qputenv("LUMIVEIL_KEEPER_IDLE_MS", "4000");
    // Starts from an empty registry and an empty host name, then writes the sandbox base as the
    // Facebook site address that Ready checks.
    Platform::RegistryResetForTesting();
    Engine::State().hostExecutableName.clear();
    m_saved->hostInstalled = InstallHost(m_saved->env.root());
    m_sandbox = std::make_unique<CSandbox>(seed);
    Platform::CRegKey sites;
    sites.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\Sites"));
    sites.SetStringValue(QStringLiteral("Facebook"), m_sandbox->FacebookBase());

    m_view = std::make_unique<CFacebookView>(m_registry, controller, settings, nullptr, &log);
    m_view->CreateView();
    // Lets LoginFinished abort this view after a refused login.
    controller.view = m_view.get();
    services.controller = &controller;
    services.facebook = &facebook;

    // The probe is registered under Twitter for the Settings queue, and RunProbeAt sets the
    // controller's network to "Twitter" before starting the settings phase. The factory copies
    // m_probePage and m_probeStep when it builds the action.
    m_registry.Register(Engine::Network::Twitter, QStringLiteral("Twitter::CTwitterPrivacy"),
        Engine::QueuePlace::Settings,
        [this](const Engine::CActionContext&) { return std::make_unique<CProbeAction>(m_probePage, m_probeStep); });
    m_registry.Register(Engine::Network::Facebook, QStringLiteral("Login::CLogin"), Engine::QueuePlace::Login,
        [this](const Engine::CActionContext& context) {
            // Without a user in the context, the factory returns an empty pointer.
            return std::unique_ptr<CWebAction>(context.user ? new Login::CLogin(*context.user, services) : nullptr);
        });
    m_registry.Register(Engine::Network::Facebook, QStringLiteral("Login::CLoginEnd"), Engine::QueuePlace::LoginEnd,
        [this](const Engine::CActionContext&) { return std::make_unique<Login::CLoginEnd>(&controller); });
}

CRig::~CRig()
{
    // The view goes before the sandbox, and the registry is reset last.
    m_view.reset();
    m_sandbox.reset();
    Platform::RegistryResetForTesting();
}

// Checks the host, then the sandbox port, then that the engine reads back the sandbox's base
// address. why gets the first failing reason and is left untouched when everything is ready.
bool CRig::Ready(QString* why) const
{
    if (!m_saved->hostInstalled)
        *why = QStringLiteral("browser host not registered");
    else if (m_sandbox->Port() <= 0)
        *why = QStringLiteral("sandbox did not start");
    else if (QString base, error; !Engine::FacebookUrl(QString(), &base, &error) || base != m_sandbox->FacebookBase())
        *why = QStringLiteral("site address setting not read: ") + base + error;
    else
        return true;
    return false;
}

bool CRig::RunProbe(const QString& path, int reviewMode, ProbeStep step)
{
    // Admin fixture pages need the admin token, added with '?' or '&' depending on whether the
    // path already has a query.
    m_probePage = m_sandbox->FacebookBase() + path;
    if (path.startsWith(QLatin1String("/__sandbox/")))
        m_probePage += (path.contains(QLatin1Char('?')) ? QStringLiteral("&token=") : QStringLiteral("?token="))
            + m_sandbox->AdminToken();
    return RunProbeAt(m_probePage, reviewMode, std::move(step));
}

bool CRig::RunProbeAt(const QString& url, int reviewMode, ProbeStep step)
{
    m_probePage = url;
    m_probeStep = std::move(step);
    controller.network = QStringLiteral("Twitter");
    controller.review = reviewMode;
    // The phase count is taken before starting so that only this run's PhaseFinished ends the wait
    // of up to 180 s. The view is aborted whether or not it ended.
    const int before = controller.phases;
    m_view->StartSettings();
    const bool ended = RunUntil([&] { return controller.phases > before; }, 180000);
    m_view->Abort();
    return ended;
}

bool CRig::RunLogin(const CUser& user)
{
    controller.network = QStringLiteral("Facebook");
    // Reset so that a value from an earlier login cannot end this wait; the wait gives up after
    // 120 s.
    controller.loginFinished = -1;
    const int before = controller.phases;
    m_view->StartLogin(user, 0);
    // A refused password ends it through LoginFinished; anything else through the phase's end.
    const bool ended = RunUntil([&] { return controller.loginFinished == 0 || controller.phases > before; }, 120000);
    m_view->Abort();
    return ended;
}

void CRig::SetAutomaticTest(bool on, int pageTimeoutMs, int stepTimeoutMs)
{
    LumiveilTest::SetAutomaticTest(on, std::uint32_t(pageTimeoutMs), std::uint32_t(stepTimeoutMs));
}

// Polls the callback, running a nested event loop for 500 ms between polls, until it succeeds,
// Close sets a result or 60 s pass. It returns kIdOk on success, the closing result when non-zero,
// and kIdCancel otherwise. m_result is cleared at the start, so a Close made before showing does
// not count.
int CScriptedBrowserDlg::ShowModal(Callback callback, void* data)
{
    ++shown;
    m_open = true;
    m_result = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    if (onShow)
        onShow();
    while (!m_result && elapsed.elapsed() < 60000) {
        if (callback(data)) {
            m_result = Login::kIdOk;
            break;
        }
        QEventLoop wait;
        QTimer::singleShot(500, &wait, &QEventLoop::quit);
        wait.exec();
    }
    m_open = false;
    return m_result ? m_result : Login::kIdCancel;
}

} // namespace ControlsTest
