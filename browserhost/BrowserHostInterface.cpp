/*
 * Maps the browser host's dispatch interface to its typed IBrowserHost methods in both directions.
 * On the serving side, BrowserHostIdOfName turns a member name into its id from
 * kBrowserHostMembers, and InvokeBrowserHost checks the argument count, calls the typed method and
 * packs its out-value into a CVariant. On the client side, CBrowserHostProxy turns each typed call
 * into one DISPATCH_METHOD Invoke on the remote IDispatch. RegisterBrowserHostProxy installs the
 * proxy's factory once, and CreateBrowserHost does that before asking CoCreateInstance for
 * IID_IBrowserHost. Three helpers read properties with DISPATCH_PROPERTYGET and give an empty
 * string or -1 when that fails.
 */
#include "browserhost/IBrowserHost.h"

#include "platform/com/Activation.h"

#include <mutex>

namespace BrowserHost {

using namespace Platform::Com;

// The scan is linear and ignores case, so "navigate" and "Navigate" give the same id; if two
// entries share a name, the first one wins.
HRESULT BrowserHostIdOfName(const QString& name, DISPID* id)
{
    if (!id)
        return E_POINTER;
    for (const auto& member : kBrowserHostMembers) {
        if (name.compare(QLatin1String(member.name), Qt::CaseInsensitive) == 0) {
            *id = member.id;
            return S_OK;
        }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

namespace {
// The value reaches the caller only on success and only when a result pointer was given; on
// failure *result is left as it was.
HRESULT handleResult(HRESULT hr, CVariant value, CVariant* result)
{
    if (SUCCEEDED(hr) && result)
        *result = std::move(value);
    return hr;
}
} // namespace

// Every case requires an exact argument count and returns DISP_E_BADPARAMCOUNT before touching the
// host. The call flags are not examined, and any id not listed here, including the property ids
// read below, gives DISP_E_MEMBERNOTFOUND.
HRESULT InvokeBrowserHost(IBrowserHost& host, DISPID id, const QList<CVariant>& args, CVariant* result)
{
    const auto needArgs = [&](qsizetype n) { return args.size() == n; };
    // These are declared before the switch so that every case can share them as out-values.
    std::int32_t handle = 0;
    VARIANT_BOOL flag = VARIANT_FALSE;
    switch (id) {
    case kNavigate:
        return needArgs(1) ? host.Navigate(args[0].toString()) : DISP_E_BADPARAMCOUNT;
    case kGetDocument: {
        if (!needArgs(0))
            return DISP_E_BADPARAMCOUNT;
        ComPtr<IDispatch> document;
        const HRESULT hr = host.GetDocument(&document);
        // A success with a null document is still packed; the proxy's GetDocument turns that case
        // into E_FAIL.
        return handleResult(hr, CVariant(document), result);
    }
    case kStop:
        return needArgs(0) ? host.Stop() : DISP_E_BADPARAMCOUNT;
    case kSetVisible:
        return needArgs(1) ? host.SetVisible(args[0].toBool() ? VARIANT_TRUE : VARIANT_FALSE) : DISP_E_BADPARAMCOUNT;
    case kIsBusy: {
        if (!needArgs(0))
            return DISP_E_BADPARAMCOUNT;
        const HRESULT hr = host.IsBusy(&flag);
        return handleResult(hr, CVariant(flag != VARIANT_FALSE), result);
    }
    case kSetMinimized:
        return needArgs(1) ? host.SetMinimized(args[0].toBool() ? VARIANT_TRUE : VARIANT_FALSE) : DISP_E_BADPARAMCOUNT;
    case kGetHtmlWindow:
    case kGetControlWindow:
    case kGetWindow: {
        if (!needArgs(0))
            return DISP_E_BADPARAMCOUNT;
        // Three ids share one body, and the id picks the getter.
        const HRESULT hr = id == kGetHtmlWindow ? host.GetHtmlWindow(&handle)
            : id == kGetControlWindow           ? host.GetControlWindow(&handle)
                                                : host.GetWindow(&handle);
        return handleResult(hr, CVariant(handle), result);
    }
    case kStartScreencast: {
        if (!needArgs(2))
            return DISP_E_BADPARAMCOUNT;
        const HRESULT hr = host.StartScreencast(std::int32_t(args[0].toInt()), std::int32_t(args[1].toInt()), &flag);
        return handleResult(hr, CVariant(flag != VARIANT_FALSE), result);
    }
    case kScreencastFrame: {
        if (!needArgs(1))
            return DISP_E_BADPARAMCOUNT;
        ScreencastPicture picture;
        // A picture is sent only when the host reports a newer frame; otherwise the answer is an
        // empty CVariant.
        const HRESULT hr = host.ScreencastFrame(args[0].toInt(), &picture, &flag);
        return handleResult(hr, flag != VARIANT_FALSE ? ScreencastPictureToVariant(picture) : CVariant(), result);
    }
    case kStopScreencast:
        return needArgs(0) ? host.StopScreencast() : DISP_E_BADPARAMCOUNT;
    case kDispatchInput: {
        if (!needArgs(2))
            return DISP_E_BADPARAMCOUNT;
        // This is the only case that checks argument types; an integer in either place gives
        // DISP_E_TYPEMISMATCH instead of being converted.
        if (args[0].type() != CVariant::Type::String || args[1].type() != CVariant::Type::String)
            return DISP_E_TYPEMISMATCH;
        const HRESULT hr = host.DispatchInput(args[0].toString(), args[1].toString(), &flag);
        return handleResult(hr, CVariant(flag != VARIANT_FALSE), result);
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

namespace {

// The client's typed proxy: every method is one dispatch call on the remote host.
class CBrowserHostProxy final : public IBrowserHost, public CRefCounted {
public:
    // Holds the remote dispatch for the proxy's whole life; every method below goes through it.
    explicit CBrowserHostProxy(ComPtr<IDispatch> remote)
        : m_remote(std::move(remote))
    {
    }
    LUMIVEIL_COM_REFCOUNT

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // All three interfaces get the same IBrowserHost pointer, with a reference added for the
        // caller.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IBrowserHost) {
            *object = static_cast<IBrowserHost*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Both calls are forwarded unchanged, so raw ids such as the property reads further down reach
    // the remote as they are.
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override { return m_remote->GetIDsOfNames(name, id); }
    HRESULT Invoke(DISPID id, Platform::Com::WORD flags, const QList<CVariant>& args, CVariant* result) override
    {
        return m_remote->Invoke(id, flags, args, result);
    }

    HRESULT Navigate(const QString& url) override { return call(kNavigate, { CVariant(url) }); }
    HRESULT GetDocument(ComPtr<IDispatch>* document) override
    {
        if (!document)
            return E_POINTER;
        CVariant value;
        const HRESULT hr = call(kGetDocument, {}, &value);
        if (SUCCEEDED(hr)) {
            // On success a null dispatch becomes E_FAIL, so an S_OK caller always gets a document;
            // on failure *document is left untouched.
            if (!value.toDispatch())
                return E_FAIL;
            *document = value.toDispatch();
        }
        return hr;
    }
    HRESULT Stop() override { return call(kStop, {}); }
    // Any nonzero VARIANT_BOOL becomes true, and the serving side turns it back into VARIANT_TRUE
    // or VARIANT_FALSE.
    HRESULT SetVisible(VARIANT_BOOL visible) override { return call(kSetVisible, { CVariant(visible != 0) }); }
    HRESULT IsBusy(VARIANT_BOOL* busy) override
    {
        if (!busy)
            return E_POINTER;
        CVariant value;
        const HRESULT hr = call(kIsBusy, {}, &value);
        if (SUCCEEDED(hr))
            *busy = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }
    HRESULT SetMinimized(VARIANT_BOOL minimized) override { return call(kSetMinimized, { CVariant(minimized != 0) }); }
    HRESULT GetHtmlWindow(std::int32_t* handle) override { return getHandle(kGetHtmlWindow, handle); }
    HRESULT GetControlWindow(std::int32_t* handle) override { return getHandle(kGetControlWindow, handle); }
    HRESULT GetWindow(std::int32_t* handle) override { return getHandle(kGetWindow, handle); }
    HRESULT StartScreencast(std::int32_t maxWidth, std::int32_t maxHeight, VARIANT_BOOL* started) override
    {
        return getFlag(kStartScreencast, { CVariant(maxWidth), CVariant(maxHeight) }, started);
    }
    HRESULT ScreencastFrame(std::int64_t afterSequence, ScreencastPicture* picture, VARIANT_BOOL* newer) override
    {
        if (!picture || !newer)
            return E_POINTER;
        CVariant value;
        const HRESULT hr = call(kScreencastFrame, { CVariant(afterSequence) }, &value);
        if (SUCCEEDED(hr))
            *newer = ScreencastPictureFromVariant(value, picture) ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }
    HRESULT StopScreencast() override { return call(kStopScreencast, {}); }
    HRESULT DispatchInput(const QString& method, const QString& paramsJson, VARIANT_BOOL* taken) override
    {
        return getFlag(kDispatchInput, { CVariant(method), CVariant(paramsJson) }, taken);
    }

private:
    // Every typed method is sent as DISPATCH_METHOD, and the result pointer may be null for calls
    // with no answer.
    HRESULT call(DISPID id, const QList<CVariant>& args, CVariant* result = nullptr)
    {
        return m_remote->Invoke(id, Platform::Com::DISPATCH_METHOD, args, result);
    }
    HRESULT getHandle(DISPID id, std::int32_t* handle)
    {
        // The out-pointer is checked before any remote call is made.
        if (!handle)
            return E_POINTER;
        CVariant value;
        const HRESULT hr = call(id, {}, &value);
        if (SUCCEEDED(hr))
            *handle = std::int32_t(value.toInt());
        return hr;
    }

    HRESULT getFlag(DISPID id, const QList<CVariant>& args, VARIANT_BOOL* flag)
    {
        if (!flag)
            return E_POINTER;
        CVariant value;
        const HRESULT hr = call(id, args, &value);
        if (SUCCEEDED(hr))
            *flag = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
        return hr;
    }

    ComPtr<IDispatch> m_remote;
};

} // namespace

void RegisterBrowserHostProxy()
{
    static std::once_flag once;
    // Because of call_once, repeated CreateBrowserHost calls install one factory. Each proxy is
    // AddRef'd before it is handed back.
    std::call_once(once, [] {
        RegisterInterfaceProxy(IID_IBrowserHost, [](ComPtr<IDispatch> remote) -> IUnknown* {
            auto* proxy = new CBrowserHostProxy(std::move(remote));
            proxy->AddRef();
            return static_cast<IBrowserHost*>(proxy);
        });
    });
}

HRESULT CreateBrowserHost(ComPtr<IBrowserHost>* host)
{
    // A null out-pointer fails here, before any host is created.
    if (!host)
        return E_POINTER;
    RegisterBrowserHostProxy();
    return CoCreateInstance(CLSID_BrowserHost, CLSCTX_ALL, IID_IBrowserHost, host);
}

QString BrowserHostProgressMarker(IBrowserHost* host)
{
    CVariant value;
    // A null host and a failed read both give an empty string.
    if (!host || FAILED(host->Invoke(kProgressMarker, Platform::Com::DISPATCH_PROPERTYGET, {}, &value)))
        return QString();
    return value.toString();
}

int BrowserHostNavigationCount(IBrowserHost* host)
{
    CVariant value;
    // -1 marks a failure, so it cannot be confused with a count of zero navigations.
    if (!host || FAILED(host->Invoke(kNavigationCount, Platform::Com::DISPATCH_PROPERTYGET, {}, &value)))
        return -1;
    return int(value.toInt());
}

QString BrowserHostTopFrameUrl(IBrowserHost* host)
{
    CVariant value;
    if (!host || FAILED(host->Invoke(kTopFrameUrl, Platform::Com::DISPATCH_PROPERTYGET, {}, &value)))
        return QString();
    return value.toString();
}

} // namespace BrowserHost
