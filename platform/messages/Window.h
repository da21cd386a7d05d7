#pragma once

// A window in the Win32 sense: something with a handle that receives messages on the thread
// that created it. CWindow is a mixin rather than a QObject so that widgets (dialogs, the
// tray's hidden window) can derive from it as well as from their Qt base.
//
// A window created with a class name is also published for other processes of the same
// user (and root) under that name; see CrossProcess.h.
//
// Create, DestroyWindow and destruction belong to the window's thread: another thread may
// post or send to the handle at any time, but must not tear the window down.

#include "platform/messages/Types.h"

#include <QString>

namespace Platform {

namespace Detail {
struct WindowAccess;
}

class CWindow {
public:
    CWindow() = default;
    virtual ~CWindow();

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Gives the window its handle on the calling thread. With a class name, the window also
    // accepts messages from other processes sent to that class. False (and nothing changed)
    // when the window exists already or publishing fails.
    bool Create(const QString& className = QString(), QString* error = nullptr);
    // Sends WM_DESTROY to the window procedure, then retires the handle. False when the
    // window does not exist or the call comes from another thread.
    bool DestroyWindow();

    HWND GetHwnd() const { return m_hWnd; }
    bool IsWindow() const { return m_hWnd != nullptr; }
    QString ClassName() const { return m_className; }

protected:
    // Every posted, sent or dispatched message of the window; the default answers 0.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend struct Detail::WindowAccess;
    // Drops handle and publication without calling the window procedure (from the
    // destructor, when the derived part is gone already).
    void Retire();

    HWND m_hWnd = nullptr;
    QString m_className;
    int m_publication = 0;
};

} // namespace Platform
