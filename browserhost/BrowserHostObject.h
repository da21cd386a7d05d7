#pragma once

// The BrowserHost object: one browser tab on a worker thread of its own, handed to the
// client through IBrowserHost. Lives on the server's main thread, where its calls arrive.

#include "browserhost/BrowserWorker.h"
#include "browserhost/DomObject.h"
#include "browserhost/IBrowserHost.h"
#include "browserhost/Keeper.h"
#include "platform/com/ClassFactory.h"

#include <memory>

namespace BrowserHost {

class CBrowserHostObject final : public IBrowserHost, public Platform::Com::CRefCounted {
public:
    explicit CBrowserHostObject(NavigationSettings settings);
    ~CBrowserHostObject() override;
    LUMIVEIL_COM_REFCOUNT

    HRESULT QueryInterface(Platform::Com::REFIID iid, void** object) override;
    HRESULT GetIDsOfNames(const QString& name, DISPID* id) override;
    HRESULT Invoke(DISPID id, Platform::Com::WORD flags, const QList<Platform::Com::CVariant>& args,
        Platform::Com::CVariant* result) override;

    HRESULT Navigate(const QString& url) override;
    HRESULT GetDocument(ComPtr<IDispatch>* document) override;
    HRESULT Stop() override;
    HRESULT SetVisible(VARIANT_BOOL visible) override;
    HRESULT IsBusy(VARIANT_BOOL* busy) override;
    HRESULT SetMinimized(VARIANT_BOOL minimized) override;
    HRESULT GetHtmlWindow(std::int32_t* handle) override;
    HRESULT GetControlWindow(std::int32_t* handle) override;
    HRESULT GetWindow(std::int32_t* handle) override;
    HRESULT StartScreencast(std::int32_t maxWidth, std::int32_t maxHeight, VARIANT_BOOL* started) override;
    HRESULT ScreencastFrame(std::int64_t afterSequence, ScreencastPicture* picture, VARIANT_BOOL* newer) override;
    HRESULT StopScreencast() override;
    HRESULT DispatchInput(const QString& method, const QString& paramsJson, VARIANT_BOOL* taken) override;

    // The class factory of BrowserHost for this process; each object reads the settings anew.
    static ComPtr<Platform::Com::IClassFactory> MakeFactory();

private:
    std::int32_t handle(int kind) const;
    // The page's readyState as the page reports it; "uninitialized" before a requested
    // navigation has begun or when there is no document.
    QString readyState();
    // The top frame's address from the browser's frame tree; empty without a document.
    QString topFrameUrl();

    Platform::Com::CModuleLock m_lock;
    CBrowserWorker m_worker;
    std::shared_ptr<CDomContext> m_dom; // null without a browser
    int m_index;
    bool m_visible = false;
    bool m_visibilityApplied = false;
    const bool m_headless = BrowserRunsHeadless();
};

} // namespace BrowserHost
