/*
 * Drives the browser host through late-bound IDispatch calls on one held object. Navigate creates
 * the host on demand, and every other method goes through Call, which turns a missing host into
 * E_POINTER and a failed call into an empty variant. The readers of text or flags check for the
 * host first and answer empty or false without one. HostCount grows with each created host, and
 * Release drops the object so that the next Navigate makes a new one.
 */
#include "agent/engine/BrowserHostClient.h"

#include "agent/engine/EngineSettings.h"

#include "platform/com/Activation.h"

namespace Engine {

using namespace Platform::Com;

CVariant CBrowserHostClient::Call(DISPID id, const QList<CVariant>& args, HRESULT* hr)
{
    CVariant result;
    // Without a host no call is made, but the caller still gets a status through hr.
    const HRESULT status = m_host ? m_host->Invoke(id, DISPATCH_METHOD, args, &result) : E_POINTER;
    if (hr)
        *hr = status;
    return SUCCEEDED(status) ? result : CVariant();
}

void CBrowserHostClient::Navigate(const QString* url)
{
    if (!m_host) {
        // Host processes left from earlier attempts are ended before a new host is created.
        EndStrayHosts(HostExecutableName());
        if (FAILED(CoCreateInstance(CLSID_BrowserHost, CLSCTX_ALL, IID_IDispatch, &m_host)) || !m_host) {
            // A failed creation leaves no host, so the next Navigate tries again from the start.
            m_host.Reset();
            return;
        }
        ++m_hostCount;
        Call(BrowserHost::kSetMinimized, { false });
    }
    // A null url navigates to an empty string.
    Call(BrowserHost::kNavigate, { url ? CVariant(*url) : CVariant(QString()) });
}

Mshtml::CDispatchDriver CBrowserHostClient::GetDocument()
{
    if (!m_host)
        return {};
    // Re-applied at every tick, so that switching DebugMode shows or hides the running browser.
    SetVisible(IsDebugMode());
    HRESULT hr = S_OK;
    const CVariant document = Call(BrowserHost::kGetDocument, {}, &hr);
    // When the call fails, the document is an empty driver.
    return SUCCEEDED(hr) ? Mshtml::CDispatchDriver(document.toDispatch()) : Mshtml::CDispatchDriver();
}

void CBrowserHostClient::Stop()
{
    Call(BrowserHost::kStop);
}

bool CBrowserHostClient::IsBusy()
{
    if (!m_host)
        return false;
    const CVariant busy = Call(BrowserHost::kIsBusy);
    // VARIANT_TRUE (-1) only; the host hands out a bool or the VARIANT_BOOL value.
    if (busy.type() == CVariant::Type::Bool)
        return busy.toBool();
    return busy.toInt() == VARIANT_TRUE;
}

QString CBrowserHostClient::ReadyState()
{
    return m_host ? Call(BrowserHost::kReadyState).toString() : QString();
}

QString CBrowserHostClient::TopFrameUrl()
{
    return m_host ? Call(BrowserHost::kTopFrameUrl).toString() : QString();
}

void CBrowserHostClient::SetVisible(bool visible)
{
    Call(BrowserHost::kSetVisible, { visible });
}

long CBrowserHostClient::GetHtmlWindow()
{
    return static_cast<long>(Call(BrowserHost::kGetHtmlWindow).toInt());
}

long CBrowserHostClient::GetControlWindow()
{
    return static_cast<long>(Call(BrowserHost::kGetControlWindow).toInt());
}

long CBrowserHostClient::GetWindow()
{
    return static_cast<long>(Call(BrowserHost::kGetWindow).toInt());
}

bool CBrowserHostClient::StartScreencast(int maxWidth, int maxHeight)
{
    HRESULT hr = S_OK;
    const CVariant started
        = Call(BrowserHost::kStartScreencast, { std::int32_t(maxWidth), std::int32_t(maxHeight) }, &hr);
    // A start counts only when the call's status and the host's answer both say yes.
    return SUCCEEDED(hr) && started.toBool();
}

bool CBrowserHostClient::ScreencastFrame(qint64 afterSequence, BrowserHost::ScreencastPicture* picture)
{
    HRESULT hr = S_OK;
    const CVariant frame = Call(BrowserHost::kScreencastFrame, { std::int64_t(afterSequence) }, &hr);
    // A frame counts only when the call succeeded and the variant could fill picture.
    return SUCCEEDED(hr) && BrowserHost::ScreencastPictureFromVariant(frame, picture);
}

void CBrowserHostClient::StopScreencast()
{
    Call(BrowserHost::kStopScreencast);
}

bool CBrowserHostClient::DispatchInput(const QString& method, const QString& paramsJson)
{
    HRESULT hr = S_OK;
    const CVariant taken = Call(BrowserHost::kDispatchInput, { method, paramsJson }, &hr);
    return SUCCEEDED(hr) && taken.toBool();
}

void CBrowserHostClient::Reattach()
{
    // The browser's window lives in the host process; the host puts it back into its own
    // dialog when it is shown there again, so re-applying the visibility is what is left here.
    if (!m_host)
        return;
    GetControlWindow();
    GetWindow();
    SetVisible(IsDebugMode());
}

} // namespace Engine
