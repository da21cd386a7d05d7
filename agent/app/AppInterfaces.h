/*
 * Declares the agent's COM interfaces by hand. IVTRSocialPrivacyApp adds four methods after
 * IDispatch, and the connection point interfaces carry their error codes. The dispatch ids let
 * late-bound callers reach the same four methods by number. The destructors are protected and
 * non-virtual, so no one can delete an object through an interface pointer; lifetime goes through
 * Release.
 */
#pragma once

// The agent's COM interface as the host program sees it: the dual interface
// IVTRSocialPrivacyApp (dispatch ids 1 to 4) and the connection point machinery for its empty
// event interface.

#include "agent/app/AgentIds.h"

#include "platform/com/Dispatch.h"

#include <cstdint>

namespace App {

using Platform::Com::DWORD;
using Platform::Com::HRESULT;
using Platform::Com::IUnknown;
using Platform::Com::REFIID;
using Platform::Com::VARIANT_BOOL;

// Late-bound callers use these numbers, so each id has to stay paired with its method.
enum AppDispId : Platform::Com::DISPID {
    kDispEnableTrayIcon = 1,
    kDispEnableTrayMenu = 2,
    kDispGetMenuCommandState = 3,
    kDispExecute = 4,
};

// The order of the pure virtual methods fixes the vtable layout that compiled clients call into,
// so reordering or inserting methods breaks them.
class IVTRSocialPrivacyApp : public Platform::Com::IDispatch {
public:
    virtual HRESULT EnableTrayIcon(VARIANT_BOOL varbEnable) = 0;
    virtual HRESULT EnableTrayMenu(VARIANT_BOOL varbEnable) = 0;
    // Both flags are out parameters that the callee writes.
    virtual HRESULT GetMenuCommandState(std::int32_t lCommand, VARIANT_BOOL* pvarbVisible, VARIANT_BOOL* pvarbEnabled)
        = 0;
    virtual HRESULT Execute(std::int32_t lCommand) = 0;

protected:
    ~IVTRSocialPrivacyApp() = default;
};

inline const Platform::Com::IID IID_IConnectionPointContainer
    = Platform::Com::MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline const Platform::Com::IID IID_IConnectionPoint
    = Platform::Com::MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr HRESULT CONNECT_E_NOCONNECTION = Platform::Com::MakeHResult(0x80040200);
inline constexpr HRESULT CONNECT_E_NOINTERFACE = Platform::Com::MakeHResult(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = Platform::Com::MakeHResult(0x80040202);

class IConnectionPoint : public IUnknown {
public:
    virtual HRESULT GetConnectionInterface(Platform::Com::IID* iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
public:
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

} // namespace App
