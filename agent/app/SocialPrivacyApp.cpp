/*
 * Implements the automation object that outside hosts create through its class factory to drive
 * the agent's tray icon and menu commands. Calls by name go through a static dispatch table, which
 * maps each name to an id and to a lambda that forwards to the typed method. A shared counter of
 * live objects has the first object make the agent create its object, and the last one's
 * destruction release it. Events use a connection point embedded in the object; it shares the
 * object's reference count and keeps each advised sink under a cookie number.
 */
#include "agent/app/SocialPrivacyApp.h"

#include "agent/app/Agent.h"
#include "agent/app/Commands.h"
#include "agent/app/TrayIcon.h"

#include "platform/com/DispatchTable.h"
#include "platform/messages/Messages.h"

using namespace Platform::Com;

namespace App {

namespace {

// Live objects: the agent's windows are built by the first and torn down with the last.
int g_liveObjects = 0;

// The table is built once on first use and shared by every object. Each lambda reads its single
// argument from position 0 of the list.
const CDispatchTable<CSocialPrivacyApp>& Members()
{
    using Args = QList<CVariant>;
    static const CDispatchTable<CSocialPrivacyApp> table({
        { "EnableTrayIcon", kDispEnableTrayIcon,
            [](CSocialPrivacyApp& self, WORD, const Args& args, CVariant*) {
                return self.EnableTrayIcon(args.value(0).toBool() ? VARIANT_TRUE : VARIANT_FALSE);
            } },
        { "EnableTrayMenu", kDispEnableTrayMenu,
            [](CSocialPrivacyApp& self, WORD, const Args& args, CVariant*) {
                return self.EnableTrayMenu(args.value(0).toBool() ? VARIANT_TRUE : VARIANT_FALSE);
            } },
        { "GetMenuCommandState", kDispGetMenuCommandState,
            [](CSocialPrivacyApp& self, WORD, const Args& args, CVariant* result) {
                // Late-bound callers get the two out values back as a list [visible, enabled].
                VARIANT_BOOL visible = VARIANT_FALSE;
                VARIANT_BOOL enabled = VARIANT_FALSE;
                const HRESULT hr = self.GetMenuCommandState(std::int32_t(args.value(0).toInt()), &visible, &enabled);
                if (result)
                    *result = CVariant(
                        QList<CVariant> { CVariant(std::int32_t(visible)), CVariant(std::int32_t(enabled)) });
                return hr;
            } },
        { "Execute", kDispExecute,
            [](CSocialPrivacyApp& self, WORD, const Args& args, CVariant*) {
                return self.Execute(std::int32_t(args.value(0).toInt()));
            } },
    });
    return table;
}

VARIANT_BOOL ToVariantBool(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

} // namespace

CProxy_IVTRSocialPrivacyAppEvents::~CProxy_IVTRSocialPrivacyAppEvents() = default;

// The point answers only as IUnknown or IConnectionPoint. Each success adds a reference, which
// lands on the owning object.
HRESULT CProxy_IVTRSocialPrivacyAppEvents::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The point lives inside the object: its references are the object's.
ULONG CProxy_IVTRSocialPrivacyAppEvents::AddRef()
{
    return m_owner.AddRef();
}

ULONG CProxy_IVTRSocialPrivacyAppEvents::Release()
{
    return m_owner.Release();
}

HRESULT CProxy_IVTRSocialPrivacyAppEvents::GetConnectionInterface(IID* iid)
{
    if (!iid)
        return E_POINTER;
    *iid = DIID__IVTRSocialPrivacyAppEvents;
    return S_OK;
}

HRESULT CProxy_IVTRSocialPrivacyAppEvents::Advise(IUnknown* sink, DWORD* cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    // A sink must speak the event interface (or plain automation, which every event
    // interface is).
    ComPtr<IUnknown> events;
    if (FAILED(sink->QueryInterface(DIID__IVTRSocialPrivacyAppEvents, events.ReceiveVoid()))
        && FAILED(sink->QueryInterface(IID_IDispatch, events.ReceiveVoid())))
        return CONNECT_E_CANNOTCONNECT;
    *cookie = m_nextCookie++;
    m_sinks.append({ *cookie, events });
    return S_OK;
}

HRESULT CProxy_IVTRSocialPrivacyAppEvents::Unadvise(DWORD cookie)
{
    // Only the first sink with this cookie is removed. An unknown cookie, including one already
    // removed, gets CONNECT_E_NOCONNECTION.
    for (qsizetype i = 0; i < m_sinks.size(); ++i) {
        if (m_sinks[i].first == cookie) {
            m_sinks.removeAt(i);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

CSocialPrivacyApp::CSocialPrivacyApp()
{
    // Post-increment: only the step from 0 to 1 creates the agent's object, so later objects share
    // it.
    if (g_liveObjects++ == 0)
        CAgent::Instance().CreateObject();
}

CSocialPrivacyApp::~CSocialPrivacyApp()
{
    // Pre-decrement: the agent's object is released when the count returns to 0.
    if (--g_liveObjects == 0)
        CAgent::Instance().ReleaseObject();
}

HRESULT CSocialPrivacyApp::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    // IUnknown, IDispatch and the main interface all return the same pointer, so identity
    // comparisons see one address.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IVTRSocialPrivacyApp) {
        *object = static_cast<IVTRSocialPrivacyApp*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CSocialPrivacyApp::GetIDsOfNames(const QString& name, DISPID* id)
{
    return Members().GetIDsOfNames(name, id);
}

HRESULT CSocialPrivacyApp::Invoke(DISPID id, WORD flags, const QList<CVariant>& args, CVariant* result)
{
    return Members().Invoke(*this, id, flags, args, result);
}

HRESULT CSocialPrivacyApp::EnableTrayIcon(VARIANT_BOOL varbEnable)
{
    // With no tray the call still returns S_OK and changes nothing.
    if (CTrayIcon* tray = CAgent::Instance().Tray())
        tray->EnableIcon(varbEnable != VARIANT_FALSE);
    return S_OK;
}

HRESULT CSocialPrivacyApp::EnableTrayMenu(VARIANT_BOOL varbEnable)
{
    if (CTrayIcon* tray = CAgent::Instance().Tray())
        tray->EnableMenu(varbEnable != VARIANT_FALSE);
    return S_OK;
}

HRESULT CSocialPrivacyApp::GetMenuCommandState(
    std::int32_t lCommand, VARIANT_BOOL* pvarbVisible, VARIANT_BOOL* pvarbEnabled)
{
    // Visibility and enablement both come from the agent's current command state for the mapped
    // id. Null out pointers are skipped, and the result is always S_OK.
    const unsigned id = CommandIdFor(lCommand);
    const CommandState state = CAgent::Instance().CurrentCommandState();
    if (pvarbVisible)
        *pvarbVisible = ToVariantBool(IsCommandVisible(id, state));
    if (pvarbEnabled)
        *pvarbEnabled = ToVariantBool(IsCommandEnabled(id, state));
    return S_OK;
}

HRESULT CSocialPrivacyApp::Execute(std::int32_t lCommand)
{
    // The command runs later, from the host's message loop, through the icon's handlers; a
    // command number without a command does nothing.
    const unsigned id = CommandIdFor(lCommand);
    CTrayIcon* tray = CAgent::Instance().Tray();
    // Without a tray or its window the command is dropped, and S_OK is still returned.
    if (id != kCmdNone && tray && tray->IsWindow())
        Platform::PostMessage(tray->GetHwnd(), Platform::WM_COMMAND, id, 0);
    return S_OK;
}

HRESULT CSocialPrivacyApp::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    if (!point)
        return E_POINTER;
    *point = nullptr;
    // Only the event interface has a point. *point is cleared first, so a failure leaves it null.
    if (iid != DIID__IVTRSocialPrivacyAppEvents)
        return CONNECT_E_NOCONNECTION;
    *point = &m_events;
    m_events.AddRef();
    return S_OK;
}

ComPtr<IClassFactory> SocialPrivacyAppFactory()
{
    // There is one factory per process, made on first call. Its creator lambda builds a new object
    // each time it runs, and that object counts toward the live objects.
    static ComPtr<IClassFactory> factory(
        new CClassFactory([] { return ComPtr<IUnknown>(static_cast<IVTRSocialPrivacyApp*>(new CSocialPrivacyApp)); }));
    return factory;
}

} // namespace App
