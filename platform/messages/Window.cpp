/*
 * Gives a CWindow its handle in the process's window table, bound to the creating thread's queue,
 * and can publish it under a class name; DestroyWindow runs the window procedure with WM_DESTROY
 * before retiring, while destruction only retires.
 */
#include "platform/messages/Window.h"

#include "platform/messages/Messages.h"
#include "platform/messages/Publication.h"
#include "platform/messages/ThreadQueue.h"
#include "platform/messages/WindowTable.h"

#include <QtGlobal>

namespace Platform {

CWindow::~CWindow()
{
    Retire();
}

bool CWindow::Create(const QString& className, QString* error)
{
    if (m_hWnd) {
        if (error)
            *error = QStringLiteral("The window exists already.");
        return false;
    }
    // The handle enters the table before publishing, so the publication names a handle that
    // already resolves, and the thread's queue is created here if the thread had none.
    const HWND hwnd = Detail::WindowTable::Add(this, Detail::ThreadQueue::Current(true));
    int publication = 0;
    if (!className.isEmpty()) {
        publication = Detail::PublishWindow(hwnd, className, error);
        if (publication == 0) {
            // Undoing the table entry on a failed publication leaves the object exactly as before,
            // as Create promises.
            Detail::WindowTable::Remove(hwnd);
            return false;
        }
    }
    m_hWnd = hwnd;
    m_className = className;
    m_publication = publication;
    return true;
}

bool CWindow::DestroyWindow()
{
    if (!m_hWnd || GetWindowThreadId(m_hWnd) != GetCurrentThreadId())
        return false;
    // This runs while the derived object is still whole, so an override receives WM_DESTROY; the
    // destructor's path skips it.
    WindowProc(WM_DESTROY, 0, 0);
    Retire();
    return true;
}

void CWindow::Retire()
{
    if (!m_hWnd)
        return;
    if (GetWindowThreadId(m_hWnd) != GetCurrentThreadId())
        qWarning("CWindow: a window is being destroyed outside its own thread");
    // The publication is withdrawn before the handle leaves the table.
    if (m_publication)
        Detail::WithdrawWindow(m_publication);
    Detail::WindowTable::Remove(m_hWnd);
    m_hWnd = nullptr;
    m_publication = 0;
}

LRESULT CWindow::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

bool DestroyWindow(HWND hwnd)
{
    const auto entry = Detail::WindowTable::Find(hwnd);
    // Ownership is read from the table entry's queue, so a call from another thread gets false
    // without touching the window object.
    if (!entry || entry->queue->Id() != GetCurrentThreadId())
        return false;
    return entry->window->DestroyWindow();
}

} // namespace Platform
