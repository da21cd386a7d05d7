#pragma once

// The engine's end of the browser host: one BrowserHost object at a time, created on the first
// navigation of an attempt and released when the attempt ends, so that every attempt runs in a
// new host. Only late-bound automation is used, by the dispatch ids of IBrowserHost.

#include "agent/engine/DispatchDriver.h"

#include "browserhost/IBrowserHost.h"

#include "platform/com/Dispatch.h"

namespace Engine {

class CBrowserHostClient {
public:
    bool HasHost() const { return bool(m_host); }
    // Ends stray host processes, creates the host and un-minimises it when there is none; then
    // navigates. Nothing happens when the host cannot be created (the action then runs into
    // its page time-out).
    void Navigate(const QString* url);
    // Applies the visibility of "DebugMode", then asks for the document (empty unless the
    // host hands out a complete one).
    Mshtml::CDispatchDriver GetDocument();
    void Stop();
    bool IsBusy();
    // The page's readyState even while it is not complete; empty without a host.
    QString ReadyState();
    // The top frame's address as the browser knows it (not as the page says); empty without a
    // host or a document.
    QString TopFrameUrl();
    void SetVisible(bool visible);
    long GetHtmlWindow();
    long GetControlWindow();
    long GetWindow();
    // Puts the browser's window into the host's window again and re-applies "DebugMode".
    void Reattach();
    void Release() { m_host.Reset(); }
    // Counts the hosts this client has created: a new count is a new host, with a page and a
    // screencast of its own.
    quint64 HostCount() const { return m_hostCount; }

    // The page as a person sees and works it (the members 104 to 107 of IBrowserHost): all
    // fail without a host. A frame is false when there is none above afterSequence.
    bool StartScreencast(int maxWidth, int maxHeight);
    bool ScreencastFrame(qint64 afterSequence, BrowserHost::ScreencastPicture* picture);
    void StopScreencast();
    // false when the host refused the method or parameters, or the browser did not take them.
    bool DispatchInput(const QString& method, const QString& paramsJson);

private:
    Platform::Com::CVariant Call(Platform::Com::DISPID id, const QList<Platform::Com::CVariant>& args = {},
        Platform::Com::HRESULT* hr = nullptr);

    Platform::Com::ComPtr<Platform::Com::IDispatch> m_host;
    quint64 m_hostCount = 0;
};

// The file name of the browser host's program, read once from the class registration
// (`CLSID\{...}\LocalServer32` under the classes root) and cached; empty when not registered.
QString HostExecutableName();

// Ends every process of this user whose program is exeName: waits up to 2000 ms for them to
// go by themselves, kills the rest, then waits up to 3000 ms for them to be gone. Returns how
// many were still running after that (0 on success).
int EndStrayHosts(const QString& exeName);

// The processes of this user whose program name is exeName (compared without regard to case).
QList<qint64> FindHostProcesses(const QString& exeName);

} // namespace Engine
