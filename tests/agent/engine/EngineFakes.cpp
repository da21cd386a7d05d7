/*
 * Fakes for the engine tests: an in-process browser host registered as the BrowserHost class, a
 * hook on the engine's clock, a log that records each attempt, and test actions whose one step is
 * supplied by the test. Every fake host and document reads and writes one shared FakeHostState,
 * and RegisterFakeHost resets it before registering, so counts and records start empty. Test
 * actions are built by registry factories that capture a shared Behaviour. Every action built from
 * a factory, and every clone of one, therefore counts its runs in the same place and calls the
 * same step.
 */
#include "EngineFakes.h"

#include "agent/engine/EngineSettings.h"

#include "platform/com/Activation.h"
#include "platform/com/DispatchTable.h"

namespace EngineTest {

using namespace Platform::Com;

// A single state for the whole process, created on first use, so a test can steer hosts and
// documents it never holds.
FakeHostState& HostState()
{
    static FakeHostState state;
    return state;
}

namespace {

// A document that knows only readyState (id 1). It reads the shared state at each call, so
// changing readyState also changes what documents already handed out report.
class CFakeDocument final : public IDispatch, public CRefCounted {
public:
    LUMIVEIL_COM_REFCOUNT
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override
    {
        if (name.compare(QLatin1String("readyState"), Qt::CaseInsensitive) == 0) {
            *id = 1;
            return S_OK;
        }
        return DISP_E_UNKNOWNNAME; // getElementById and the rest: no such element here
    }
    HRESULT Invoke(DISPID id, WORD, const QList<CVariant>&, CVariant* result) override
    {
        if (id != 1)
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            *result = HostState().readyState;
        return S_OK;
    }
};

// created counts every host ever made and alive counts those not yet freed, so a test can see
// whether the engine released its host.
class CFakeHost final : public IDispatch, public CRefCounted {
public:
    CFakeHost()
    {
        ++HostState().created;
        ++HostState().alive;
    }
    ~CFakeHost() override { --HostState().alive; }
    LUMIVEIL_COM_REFCOUNT
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT GetIDsOfNames(const QString&, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID id, WORD, const QList<CVariant>& args, CVariant* result) override
    {
        FakeHostState& state = HostState();
        switch (id) {
        case BrowserHost::kNavigate:
            state.navigations << args.value(0).toString();
            return S_OK;
        // The hook runs before the state is read, so it can move the clock or readyState for this
        // very call. With readyState "loading" and handOutIncomplete false the call fails with
        // E_FAIL; with "Complete" in any case it hands out a new document.
        case BrowserHost::kGetDocument: {
            if (state.onGetDocument)
                state.onGetDocument();
            const bool complete = state.readyState.compare(QLatin1String("complete"), Qt::CaseInsensitive) == 0;
            if (!complete && !state.handOutIncomplete)
                return E_FAIL;
            ComPtr<IDispatch> document(new CFakeDocument);
            if (result)
                *result = CVariant(document);
            return S_OK;
        }
        case BrowserHost::kSetVisible:
            state.visibility << args.value(0).toBool();
            return S_OK;
        case BrowserHost::kReadyState:
            if (result)
                *result = CVariant(state.readyState);
            return S_OK;
        case BrowserHost::kIsBusy:
            if (state.onIsBusy)
                state.onIsBusy();
            if (result)
                *result = CVariant(state.busy);
            return S_OK;
        case BrowserHost::kStop:
        case BrowserHost::kSetMinimized:
            return S_OK;
        // The window getters answer with a zero handle, since the fake has no window.
        case BrowserHost::kGetHtmlWindow:
        case BrowserHost::kGetControlWindow:
        case BrowserHost::kGetWindow:
            if (result)
                *result = CVariant(std::int32_t(0));
            return S_OK;
        // Any id not listed, the real host's other methods included, is reported as not found.
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

} // namespace

DWORD RegisterFakeHost()
{
    // Reset first, so counts and records from an earlier registration do not carry over.
    HostState() = FakeHostState();
    ComPtr<IClassFactory> factory(
        new CClassFactory([] { return ComPtr<IUnknown>(static_cast<IDispatch*>(new CFakeHost)); }));
    DWORD cookie = 0;
    CoRegisterClassObject(Engine::CLSID_BrowserHost, factory.Get(), &cookie);
    return cookie;
}

void RevokeFakeHost(DWORD cookie)
{
    CoRevokeClassObject(cookie);
}

FakeClock::FakeClock()
{
    // The engine's tick source reads now on every call; the destructor puts back the default by
    // passing an empty function, so the clock must outlive the code that reads it.
    Engine::SetTickSourceForTesting([this] { return now; });
}

FakeClock::~FakeClock()
{
    Engine::SetTickSourceForTesting({});
}

void FakeLog::LogActionResult(const CWebAction& action, bool ok, const QString& reason)
{
    // For example, a failed attempt of "CTwitterPrivacy" with reason "loading" gives
    // "CTwitterPrivacy:0:loading". times gets the engine tick at the same moment, so tests can
    // measure how long an attempt took.
    results << QStringLiteral("%1:%2:%3").arg(action.GetName()).arg(ok ? 1 : 0).arg(reason);
    times << Engine::GetTickCount();
}

namespace {
// The step that Run installs. It finds the behaviour of either test action type; for any other
// action, or a behaviour with no step, it returns 1, so the step is done at once.
int RunBehaviourStep(Mshtml::CDispatchDriver&, CWebAction* action)
{
    Behaviour* behaviour = nullptr;
    if (auto* test = dynamic_cast<CTestAction*>(action))
        behaviour = &test->behaviour();
    else if (auto* login = dynamic_cast<CTestLoginAction*>(action))
        behaviour = &login->behaviour();
    if (!behaviour || !behaviour->step)
        return 1;
    return behaviour->step(*action);
}
} // namespace

int CTestAction::Run()
{
    // The run is counted before the page starts, so an attempt counts even if Start fails.
    ++m_behaviour->runs;
    const int started = Start(m_behaviour->page);
    m_steps.push_back(&RunBehaviourStep);
    return started;
}

int CTestLoginAction::Run()
{
    ++m_behaviour->runs;
    const int started = Start(m_behaviour->page);
    m_steps.push_back(&RunBehaviourStep);
    return started;
}

namespace {
Engine::CActionRegistry::Factory TestActionFactory(const std::shared_ptr<Behaviour>& behaviour)
{
    return
        [behaviour](const Engine::CActionContext&) { return std::unique_ptr<CWebAction>(new CTestAction(behaviour)); };
}

Engine::CActionRegistry::Factory TestLoginFactory(const std::shared_ptr<Behaviour>& behaviour)
{
    return [behaviour](const Engine::CActionContext& context) {
        // With no user in the context, the login action gets a default CUser.
        return std::unique_ptr<CWebAction>(new CTestLoginAction(context.user ? *context.user : CUser(), behaviour));
    };
}

std::shared_ptr<Behaviour> NewBehaviour(const QString& name)
{
    auto behaviour = std::make_shared<Behaviour>();
    // "Twitter::CTwitterPrivacy" becomes "CTwitterPrivacy": GetName and the log use this short
    // name, while the registry keeps the full name.
    behaviour->name = name.section(QStringLiteral("::"), -1);
    return behaviour;
}
} // namespace

std::shared_ptr<Behaviour> AddAction(Engine::CActionRegistry& registry, const QString& name)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(name, TestActionFactory(behaviour));
    return behaviour;
}

std::shared_ptr<Behaviour> AddLoginAction(Engine::CActionRegistry& registry, const QString& name)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(name, TestLoginFactory(behaviour));
    return behaviour;
}

std::shared_ptr<Behaviour> AddFacebookAction(
    Engine::CActionRegistry& registry, const QString& name, Engine::QueuePlace place)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(Engine::Network::Facebook, name, place, TestActionFactory(behaviour));
    return behaviour;
}

std::shared_ptr<Behaviour> AddFacebookLoginAction(Engine::CActionRegistry& registry, const QString& name)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(Engine::Network::Facebook, name, Engine::QueuePlace::Login, TestLoginFactory(behaviour));
    return behaviour;
}

std::shared_ptr<Behaviour> AddTwitterAction(Engine::CActionRegistry& registry, const QString& name)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(Engine::Network::Twitter, name, Engine::QueuePlace::Settings, TestActionFactory(behaviour));
    return behaviour;
}

std::shared_ptr<Behaviour> AddTwitterLoginAction(Engine::CActionRegistry& registry, const QString& name)
{
    auto behaviour = NewBehaviour(name);
    registry.Register(Engine::Network::Twitter, name, Engine::QueuePlace::Login, TestLoginFactory(behaviour));
    return behaviour;
}

} // namespace EngineTest
