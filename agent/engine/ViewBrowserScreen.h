#pragma once

// The engine view's browser as a person sees and works it: IBrowserScreen on the view's
// browser host client, for the window that shows a security check's page. Lives on the
// engine's (main) thread, as the client does.
//
// An attempt runs in a host of its own, so the host may change while the window is open: the
// screencast then moves to the new host at the next frame asked for, and the sequence goes on
// growing across hosts (the window compares it with the last it drew).

#include "agent/engine/BrowserHostClient.h"
#include "agent/engine/BrowserScreen.h"

namespace Engine {

class CViewBrowserScreen final : public IBrowserScreen {
public:
    // The client must outlive this object.
    explicit CViewBrowserScreen(CBrowserHostClient& browser);

    bool StartScreencast(int maxWidth, int maxHeight) override;
    bool NextFrame(qint64 after, ScreenFrame* frame) override;
    void StopScreencast() override;
    bool DispatchInput(const QString& method, const QJsonObject& params) override;

private:
    // Starts the screencast on the client's current host; false without one or when refused.
    bool startOnCurrentHost();

    CBrowserHostClient& m_browser;
    bool m_wanted = false; // between StartScreencast and StopScreencast
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    quint64 m_castingHost = 0; // the client's host count when the screencast last started; 0: none
    qint64 m_base = 0; // a host's sequence plus this is the window's
    qint64 m_newest = 0; // the highest sequence handed out
};

} // namespace Engine
