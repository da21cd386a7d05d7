#pragma once

// The browser host's COM interface, for both sides of the process boundary: its identities,
// its members with their dispatch ids (one table, used by the serving object and by the
// client's typed proxy alike), and how a client creates a host.
//
// Using it from the engine:
//   ComPtr<IBrowserHost> host;
//   if (SUCCEEDED(BrowserHost::CreateBrowserHost(&host))) {
//       host->SetMinimized(VARIANT_FALSE);
//       host->Navigate(url);
//       ComPtr<IDispatch> document;
//       if (SUCCEEDED(host->GetDocument(&document)))   // only once readyState is "complete"
//           GetProperty(document.Get(), "body", &body); // every call crosses to the host
//   }
// DOM objects answer the page's members by name (see DomInterface.h for the two members of
// this system's own: running a function in the page, and real mouse events).

#include "platform/com/Dispatch.h"

#include <cstdint>
#include <utility>

namespace BrowserHost {

using Platform::Com::ComPtr;
using Platform::Com::DISPID;
using Platform::Com::HRESULT;
using Platform::Com::IDispatch;
using Platform::Com::VARIANT_BOOL;

inline const Platform::Com::CLSID CLSID_BrowserHost = Platform::Com::MakeGuid("{3DBCD6E9-2148-4D51-91ED-ECB225C47E08}");
inline const Platform::Com::IID IID_IBrowserHost = Platform::Com::MakeGuid("{C10152FE-6CC4-445E-8365-34EC27D777BF}");
inline const Platform::Com::GUID LIBID_BrowserHostLib
    = Platform::Com::MakeGuid("{607EDD1C-B9EC-4963-B944-D29D45DA6272}");
inline const Platform::Com::GUID APPID_BrowserHost = Platform::Com::MakeGuid("{F4C32DC8-3675-4435-B302-94E85FA4D870}");

// Dispatch ids 1 to 9 are the interface; 100 and up are the host's own members: the progress
// marker of the current navigation (as the hidden marker control shows it), the number of
// navigations the host has started (both read by tests), the page's readyState even while the
// page is not complete (the engine names the reason of a page time-out by it), and the top
// frame's address as the browser knows it (the engine checks it before it types a password
// into a page; the page's own document.URL can be made to say anything).
// 104 to 107 show the page to a person and take the person's input: pictures of the page as
// the browser paints it (its screencast) and input events sent into it (see below).
enum BrowserHostMember : DISPID {
    kNavigate = 1,
    kGetDocument = 2,
    kStop = 3,
    kSetVisible = 4,
    kIsBusy = 5,
    kSetMinimized = 6,
    kGetHtmlWindow = 7,
    kGetControlWindow = 8,
    kGetWindow = 9,
    kProgressMarker = 100,
    kNavigationCount = 101,
    kReadyState = 102,
    kTopFrameUrl = 103,
    kStartScreencast = 104,
    kScreencastFrame = 105,
    kStopScreencast = 106,
    kDispatchInput = 107,
};

struct BrowserHostMemberName {
    const char* name;
    DISPID id;
};
inline constexpr BrowserHostMemberName kBrowserHostMembers[] = {
    { "Navigate", kNavigate },
    { "GetDocument", kGetDocument },
    { "Stop", kStop },
    { "SetVisible", kSetVisible },
    { "IsBusy", kIsBusy },
    { "SetMinimized", kSetMinimized },
    { "GetHtmlWindow", kGetHtmlWindow },
    { "GetControlWindow", kGetControlWindow },
    { "GetWindow", kGetWindow },
    { "ProgressMarker", kProgressMarker },
    { "NavigationCount", kNavigationCount },
    { "ReadyState", kReadyState },
    { "TopFrameUrl", kTopFrameUrl },
    { "StartScreencast", kStartScreencast },
    { "ScreencastFrame", kScreencastFrame },
    { "StopScreencast", kStopScreencast },
    { "DispatchInput", kDispatchInput },
};

// The only DevTools methods DispatchInput sends into the page: a person's mouse, wheel and
// keys, and composed text. Anything else (a script, a navigation) would let the caller do
// more than a person at the window can, and is refused without reaching the browser.
inline constexpr const char* kScreenInputMethods[] = {
    "Input.dispatchMouseEvent",
    "Input.dispatchKeyEvent",
    "Input.insertText",
};
inline bool IsScreenInputMethod(const QString& method)
{
    for (const char* allowed : kScreenInputMethods) {
        if (method == QLatin1String(allowed))
            return true;
    }
    return false;
}

// One picture of the screencast as it crosses the boundary. A variant has no bytes, so the
// JPEG travels as the browser's own base64 text; the size is the viewport's, in CSS pixels.
struct ScreencastPicture {
    std::int64_t sequence = 0; // grows with every picture of the host; 0 is none
    QString jpegBase64;
    double cssWidth = 0;
    double cssHeight = 0;
};

// The picture as ScreencastFrame's result: the list [sequence, base64 JPEG, CSS width, CSS
// height]. The serving side writes it, the clients read it: both with these two.
inline Platform::Com::CVariant ScreencastPictureToVariant(const ScreencastPicture& picture)
{
    using Platform::Com::CVariant;
    return CVariant(QList<CVariant> { CVariant(picture.sequence), CVariant(picture.jpegBase64),
        CVariant(picture.cssWidth), CVariant(picture.cssHeight) });
}
// false for anything that is not such a list (Empty, the answer "nothing newer", among them).
inline bool ScreencastPictureFromVariant(const Platform::Com::CVariant& value, ScreencastPicture* picture)
{
    using Platform::Com::CVariant;
    if (value.type() != CVariant::Type::List)
        return false;
    const QList<CVariant> items = value.toList();
    if (items.size() != 4 || items[1].type() != CVariant::Type::String)
        return false;
    bool ok[3] = {};
    ScreencastPicture read;
    read.sequence = items[0].toInt(&ok[0]);
    read.jpegBase64 = items[1].toString();
    read.cssWidth = items[2].toDouble(&ok[1]);
    read.cssHeight = items[3].toDouble(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || read.sequence <= 0)
        return false;
    *picture = std::move(read);
    return true;
}

class IBrowserHost : public IDispatch {
public:
    virtual HRESULT Navigate(const QString& url) = 0;
    // E_FAIL (and *document untouched) unless the page's readyState is "complete".
    virtual HRESULT GetDocument(ComPtr<IDispatch>* document) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetVisible(VARIANT_BOOL visible) = 0;
    virtual HRESULT IsBusy(VARIANT_BOOL* busy) = 0;
    virtual HRESULT SetMinimized(VARIANT_BOOL minimized) = 0;
    virtual HRESULT GetHtmlWindow(std::int32_t* handle) = 0;
    virtual HRESULT GetControlWindow(std::int32_t* handle) = 0;
    virtual HRESULT GetWindow(std::int32_t* handle) = 0;

    // The screencast: pictures no larger than maxWidth x maxHeight device pixels, sent by the
    // browser whenever the page repaints (and once at the start). *started false when there is
    // no browser or it refused.
    virtual HRESULT StartScreencast(std::int32_t maxWidth, std::int32_t maxHeight, VARIANT_BOOL* started) = 0;
    // The newest picture when its sequence is above afterSequence: *newer says whether there
    // was one (*picture is untouched when not). Only the newest is kept; older ones are gone.
    virtual HRESULT ScreencastFrame(std::int64_t afterSequence, ScreencastPicture* picture, VARIANT_BOOL* newer) = 0;
    virtual HRESULT StopScreencast() = 0;
    // Sends one input event, method one of kScreenInputMethods and paramsJson the DevTools
    // parameters as a JSON object's text. E_INVALIDARG, and nothing sent, for another method or
    // parameters that are not an object; *taken false when the browser did not take it.
    virtual HRESULT DispatchInput(const QString& method, const QString& paramsJson, VARIANT_BOOL* taken) = 0;

protected:
    ~IBrowserHost() = default;
};

// Name lookup over the member table (without regard to case).
HRESULT BrowserHostIdOfName(const QString& name, DISPID* id);
// The serving side: a dispatch call on a host, decoded from the table into the typed method.
HRESULT InvokeBrowserHost(
    IBrowserHost& host, DISPID id, const QList<Platform::Com::CVariant>& args, Platform::Com::CVariant* result);

// Makes IID_IBrowserHost available on remote objects (idempotent).
void RegisterBrowserHostProxy();
// Creates a host object (the host program is started by the COM layer when needed).
HRESULT CreateBrowserHost(ComPtr<IBrowserHost>* host);
// A host's diagnostics (see above); empty on failure.
QString BrowserHostProgressMarker(IBrowserHost* host);
int BrowserHostNavigationCount(IBrowserHost* host);
// The top frame's address as the browser holds it; empty without a document or on failure.
QString BrowserHostTopFrameUrl(IBrowserHost* host);

} // namespace BrowserHost
