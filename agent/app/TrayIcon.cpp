/*
 * A hidden window that turns messages into the tray's actions. WM_COMMAND runs the command
 * callback with the id taken from the low 16 bits of wParam. The two registered messages remove
 * the icon or call the activate callback, and WM_DESTROY removes the icon. EnableIcon and
 * EnableMenu keep the shown and allowed state, and pass only real changes on to the presenter when
 * one is set.
 */
#include "agent/app/TrayIcon.h"

#include "agent/app/RegisteredMessages.h"
#include "agent/app/TrayPresenter.h"

#include "common/Branding.h"

#include "platform/messages/Messages.h"

using namespace Platform;

CTrayIcon::CTrayIcon(std::function<void(unsigned)> onCommand, std::function<void()> onActivate)
    : m_onCommand(std::move(onCommand))
    , m_onActivate(std::move(onActivate))
    , m_removeIconMessage(App::Messages::Number(App::Messages::kRemoveTrayIcon))
    , m_activateMessage(App::Messages::Number(App::Messages::kActivateAgent))
{
}

CTrayIcon::~CTrayIcon()
{
    if (IsWindow())
        DestroyWindow();
}

QString CTrayIcon::WindowClassName()
{
    return ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]")) + QStringLiteral("Tray");
}

bool CTrayIcon::CreateTray(QString* error)
{
    // Calling this twice is harmless: an existing window returns true without a second Create.
    return IsWindow() || Create(WindowClassName(), error);
}

void CTrayIcon::EnableIcon(bool enable)
{
    // Only a change of state reaches the presenter. m_iconsAdded counts each change from hidden to
    // shown, so true, true, false, true gives 2.
    if (enable && !m_iconShown) {
        m_iconShown = true;
        ++m_iconsAdded;
        if (m_presenter)
            m_presenter->ShowIcon();
    } else if (!enable && m_iconShown) {
        m_iconShown = false;
        if (m_presenter)
            m_presenter->RemoveIcon();
    }
}

void CTrayIcon::EnableMenu(bool enable)
{
    m_menuEnabled = enable;
    if (!m_presenter)
        return;
    // Forbidding the menu closes an open menu even while the icon is hidden; Refresh runs only for
    // a shown icon.
    if (!enable)
        m_presenter->CloseMenu();
    if (m_iconShown)
        m_presenter->Refresh();
}

void CTrayIcon::RefreshIcon()
{
    if (m_iconShown && m_presenter)
        m_presenter->Refresh();
}

void CTrayIcon::PostCommand(unsigned commandId)
{
    // Without a window the command is dropped, not run directly.
    if (IsWindow())
        PostMessage(GetHwnd(), WM_COMMAND, commandId, 0);
}

LRESULT CTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        // Only the low word of wParam is the id, so wParam 0x00010005 runs command 5.
        if (m_onCommand)
            m_onCommand(unsigned(wParam & 0xFFFF));
        return 0;
    }
    if (message == WM_DESTROY) {
        // Destroying the icon window removes the icon.
        EnableIcon(false);
        return 0;
    }
    if (m_removeIconMessage && message == m_removeIconMessage) {
        EnableIcon(false);
        return 1;
    }
    if (m_activateMessage && message == m_activateMessage) {
        if (m_onActivate)
            m_onActivate();
        return 1;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}
