#pragma once

// The agent's COM class SocialPrivacyApp: the host's only way in. It holds nothing of its own
// besides its reference count and the sinks of its event connection point; creating it
// builds the agent's windows (CAgent::CreateObject), releasing the last reference tears them
// down.

#include "agent/app/AppInterfaces.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/Unknown.h"

#include <QList>

namespace App {

class CSocialPrivacyApp;

// The connection point of _IVTRSocialPrivacyAppEvents: sinks come and go, no event is ever
// fired (the interface declares none).
class CProxy_IVTRSocialPrivacyAppEvents final : public IConnectionPoint {
public:
    explicit CProxy_IVTRSocialPrivacyAppEvents(CSocialPrivacyApp& owner)
        : m_owner(owner)
    {
    }
    ~CProxy_IVTRSocialPrivacyAppEvents();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    Platform::Com::ULONG AddRef() override;
    Platform::Com::ULONG Release() override;
    HRESULT GetConnectionInterface(Platform::Com::IID* iid) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    int SinkCount() const { return int(m_sinks.size()); }

private:
    CSocialPrivacyApp& m_owner;
    QList<QPair<DWORD, Platform::Com::ComPtr<IUnknown>>> m_sinks;
    DWORD m_nextCookie = 1;
};

class CSocialPrivacyApp final : public IVTRSocialPrivacyApp,
                                public IConnectionPointContainer,
                                public Platform::Com::CRefCounted {
public:
    // The creation steps run here; the object holds one module lock while it lives.
    CSocialPrivacyApp();
    ~CSocialPrivacyApp() override;

    Platform::Com::ULONG AddRef() override { return AddRefImpl(); }
    Platform::Com::ULONG Release() override { return ReleaseImpl(); }
    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT GetIDsOfNames(const QString& name, Platform::Com::DISPID* id) override;
    HRESULT Invoke(Platform::Com::DISPID id, Platform::Com::WORD flags, const QList<Platform::Com::CVariant>& args,
        Platform::Com::CVariant* result) override;

    HRESULT EnableTrayIcon(VARIANT_BOOL varbEnable) override;
    HRESULT EnableTrayMenu(VARIANT_BOOL varbEnable) override;
    HRESULT GetMenuCommandState(std::int32_t lCommand, VARIANT_BOOL* pvarbVisible, VARIANT_BOOL* pvarbEnabled) override;
    HRESULT Execute(std::int32_t lCommand) override;

    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    CProxy_IVTRSocialPrivacyAppEvents& EventPoint() { return m_events; }

private:
    Platform::Com::CModuleLock m_lock;
    CProxy_IVTRSocialPrivacyAppEvents m_events { *this };
};

// The class factory of SocialPrivacyApp (one process holds at most one live object: a second
// creation while one lives shares the agent's windows with the first).
Platform::Com::ComPtr<Platform::Com::IClassFactory> SocialPrivacyAppFactory();

} // namespace App
