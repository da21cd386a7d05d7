#pragma once

// One browser tab of a host, driven over the DevTools protocol through the keeper: the
// navigation state the host reports (IE's document states and Busy), and the remote object
// calls the DOM proxies make.
//
// Everything the host reads or does in a page runs in the host's own isolated world of the
// top frame's document (IsolatedWorld.h), where the page's scripts can neither see nor change
// it. The one value taken from the page's own world is the readyState as the page reports it,
// read by itself and accepted only as a short text.

#include "browserhost/CdpConnection.h"
#include "browserhost/IBrowserHost.h"
#include "browserhost/IsolatedWorld.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace BrowserHost {

class CBrowserTab {
public:
    // Connects to the keeper (starting it when needed) and opens a new tab.
    static std::shared_ptr<CBrowserTab> Open(QString* error = nullptr);
    ~CBrowserTab();

    // Starts a navigation; true once the browser was asked. Until the new document commits
    // the tab has the state "uninitialized".
    bool Navigate(const QString& url);
    // Navigates by setting the current document's location (the document's URL put).
    bool SetLocation(const QString& url);
    bool Stop();
    // Shows the browser window of this tab ("normal") or minimises it ("minimized").
    bool SetWindowState(const QString& state);
    bool IsBusy() const;
    // Whether any document was committed in this tab (a fresh tab has none).
    bool HasDocument() const;
    // The document's readyState as the page reports it; "uninitialized" while a navigation
    // is pending; false when there is no document, the page does not answer, or its answer is
    // not a short text.
    bool ReadyState(QString* state);
    // A new remote reference to the current document, in the host's isolated world: the DOM
    // objects reached from it and the functions called on them are the world's too.
    bool DocumentObject(QString* objectId);
    // The address of the tab's top frame as the browser itself holds it (the frame tree), not
    // as the page reports it: a page's script can make document.URL say anything, but not what
    // the browser loaded. False when the browser does not answer.
    bool TopFrameUrl(QString* url);

    // Runtime.callFunctionOn with this = objectId; *result is the call's RemoteObject, and
    // *exception the thrown text when the function threw.
    bool CallFunctionOn(const QString& objectId, const QString& function, const QJsonArray& args, QJsonObject* result,
        QString* exception);
    // The own indexed properties of an array object, as RemoteObjects in order.
    bool ArrayItems(const QString& objectId, QList<QJsonObject>* items);
    void ReleaseObject(const QString& objectId);
    // A real mouse event at client (viewport) coordinates: "mousePressed", "mouseReleased"
    // or "mouseMoved".
    bool DispatchMouse(const QString& type, int x, int y);
    // A real character key press carrying text (one character) for the focused element.
    bool DispatchCharacter(const QString& text);

    // The screencast, for a window that shows the page to a person. The browser sends a
    // picture whenever the page repaints; each is acknowledged as it arrives (the browser sends
    // no more until it is) and only the newest is kept. Pictures go on across navigations
    // until StopScreencast.
    bool StartScreencast(int maxWidth, int maxHeight);
    // The newest picture when its sequence is above after; false without one (or once stopped).
    bool ScreencastPictureAfter(std::int64_t after, ScreencastPicture* picture) const;
    bool StopScreencast();
    // A person's input event: method one of kScreenInputMethods (others are refused here too),
    // with the DevTools parameters of that method. True once the browser has handled it.
    bool DispatchInput(const QString& method, const QJsonObject& params);

    // Empties the page (the host's last act) and closes the tab.
    void Close();
    bool IsClosed() const;

    // Waits up to ms for any news from the browser (a state change, an event).
    void WaitForNews(int ms);

    QString SessionId() const { return m_session; }
    QString TargetId() const { return m_target; }

private:
    CBrowserTab() = default;
    void onEvent(const QString& method, const QJsonObject& params, const QString& session);
    bool call(const QString& method, const QJsonObject& params, QJsonObject* result = nullptr, QString* error = nullptr,
        int timeoutMs = 10000);
    void notify();
    // On the reader thread: keeps the picture and acknowledges it.
    void onScreencastFrame(const QJsonObject& params);

    std::unique_ptr<CCdpConnection> m_cdp;
    std::unique_ptr<CIsolatedWorld> m_world; // of the top frame, whose id is the target's
    QString m_target;
    QString m_session;
    std::atomic<bool> m_pending { false };
    std::atomic<bool> m_loading { false };
    std::atomic<bool> m_hasDocument { false };
    std::mutex m_newsMutex;
    std::condition_variable m_news;
    std::uint64_t m_newsCount = 0;

    mutable std::mutex m_screenMutex;
    bool m_casting = false;
    std::int64_t m_pictureCount = 0; // never reset: a sequence is never handed out twice
    ScreencastPicture m_picture; // the newest; sequence 0 while there is none
};

} // namespace BrowserHost
