#include "FacebookRunner.h"

#include "agent/facebook/FacebookActions.h"

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/ControlContext.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/SiteAddresses.h"

#include "browserhost/HostRegistration.h"
#include "platform/registry/Registry.h"
#include "support/AutomaticTest.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace FacebookTest {

namespace {

const QString kProductKey = QStringLiteral("Software\\Vantorel\\Lumiveil");

// Logs the account in through the site's own form, as a person would; done once the page
// shows the logout form. The product's login is tested on its own; the settings actions only
// need a session.
class CTestLogin : public CWebLoginAction {
public:
    using CWebLoginAction::CWebLoginAction;

    int Run() override
    {
        const int started = Start(Engine::FacebookUrl(QStringLiteral("/login.php")));
        m_steps.push_back(&CTestLogin::FillForm);
        m_steps.push_back(&CTestLogin::LoggedIn);
        return started;
    }
    CWebAction* Clone() override { return new CTestLogin(static_cast<const CUser&>(*this)); }
    QString GetName() const override { return QStringLiteral("CTestLogin"); }

private:
    static int FillForm(Mshtml::CDispatchDriver& document, CWebAction* action)
    {
        if (Mshtml::ElementById(document, QStringLiteral("logout_form")))
            return 1;
        const auto* self = static_cast<CTestLogin*>(action);
        const Mshtml::CDispatchDriver form = Mshtml::ElementById(document, QStringLiteral("login_form"));
        const Mshtml::CDispatchDriver email = FirstByName(document, QStringLiteral("email"));
        const Mshtml::CDispatchDriver pass = FirstByName(document, QStringLiteral("pass"));
        if (!form || !email || !pass)
            return 0;
        SetValue(email, self->m_email);
        SetValue(pass, self->m_password);
        SubmitForm(form);
        return 1;
    }
    static int LoggedIn(Mshtml::CDispatchDriver& document, CWebAction*)
    {
        return Mshtml::ElementById(document, QStringLiteral("logout_form")) ? 1 : 0;
    }
};

} // namespace

void CTestLog::LogActionResult(const CWebAction& action, bool succeeded, const QString& reason)
{
    results << QStringLiteral("%1:%2:%3").arg(action.GetName()).arg(succeeded ? 1 : 0).arg(reason);
    if (!succeeded && onFailure)
        onFailure();
}

QJsonObject AliceWith(const QJsonObject& settings, const QJsonArray& faults)
{
    QJsonObject alice = SandboxTest::aliceAccount();
    alice.insert(QStringLiteral("settings"), settings);
    alice.insert(QStringLiteral("faults"), faults);
    return alice;
}

CFacebookRunner::CFacebookRunner() = default;

CFacebookRunner::~CFacebookRunner()
{
    if (m_view)
        m_view->Abort();
    Engine::ControlContext() = Engine::CControlContext();
    m_view.reset();
}

bool CFacebookRunner::Open(QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    m_sandbox = std::make_unique<SandboxTest::SandboxProcess>(SandboxTest::seedWith(AliceWith({})));
    if (!m_sandbox->started())
        return fail(QStringLiteral("the sandbox did not start: ") + m_sandbox->firstLines());
    Platform::CRegKey sites;
    if (sites.Create(Platform::HKEY_LOCAL_MACHINE, kProductKey + QStringLiteral("\\Sites"),
            Platform::KEY_READ | Platform::KEY_WRITE | Platform::KEY_WOW64_64KEY)
            != Platform::ERROR_SUCCESS
        || sites.SetStringValue(
               QStringLiteral("Facebook"), QStringLiteral("http://facebook.localhost:%1").arg(m_sandbox->port()))
            != Platform::ERROR_SUCCESS)
        return fail(QStringLiteral("cannot set the Facebook address"));
    if (BrowserHost::RegisterHost(LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/LumiveilQuery"))
        != Platform::Com::S_OK)
        return fail(QStringLiteral("cannot register the browser host"));

    Facebook::RegisterSectionActions(m_all, settings);
    m_all.Register(QStringLiteral("Login::CLogin"), [](const Engine::CActionContext& context) {
        return std::make_unique<CTestLogin>(context.user ? *context.user : CUser());
    });
    m_view = std::make_unique<CFacebookView>(m_registry, controller, nullptr, &log);
    QString why;
    if (!m_view->CreateView(&why))
        return fail(QStringLiteral("cannot create the view: ") + why);
    Engine::ControlContext() = Engine::CControlContext { &controller, &settings, m_view.get() };

    CUser alice;
    alice.m_orgName = QStringLiteral("Facebook");
    alice.m_id = QStringLiteral("100001");
    alice.m_email = QStringLiteral("alice@example.com");
    alice.m_password = QStringLiteral("alice-pw");
    m_registry = Engine::CActionRegistry();
    m_registry.Register(QStringLiteral("Login::CLogin"), [this](const Engine::CActionContext& context) {
        return m_all.Create(QStringLiteral("Login::CLogin"), context);
    });
    if (!RunPhase([&] { m_view->StartLogin(alice, 1); }, 120000) || controller.lastOk != 1)
        return fail(QStringLiteral("the login did not finish: ") + log.results.join(QLatin1Char(' ')));
    return true;
}

bool CFacebookRunner::Run(const QStringList& names, int reviewMode, int timeoutMs)
{
    m_registry = Engine::CActionRegistry();
    for (const QString& name : names) {
        m_registry.Register(
            name, [this, name](const Engine::CActionContext& context) { return m_all.Create(name, context); });
    }
    Engine::State().reviewMode = reviewMode;
    return RunPhase([this] { m_view->StartSettings(); }, timeoutMs);
}

bool CFacebookRunner::RunPhase(const std::function<void()>& start, int timeoutMs)
{
    log.results.clear();
    const int before = controller.phases;
    start();
    return RunUntil([&] { return controller.phases > before; }, timeoutMs);
}

bool CFacebookRunner::PutAlice(const QJsonObject& account)
{
    const auto result = m_sandbox->adminClient()->Put("/__sandbox/accounts/100001",
        QJsonDocument(account).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    return result && result->status == 200;
}

QJsonObject CFacebookRunner::ServerSettings() const
{
    return m_sandbox->settings(QStringLiteral("100001"));
}

void CFacebookRunner::SetAutomaticTest(bool enabled, std::uint32_t pageMs, std::uint32_t stepMs)
{
    LumiveilTest::SetAutomaticTest(enabled, pageMs, stepMs);
}

} // namespace FacebookTest
