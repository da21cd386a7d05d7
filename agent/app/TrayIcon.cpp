#include "agent/app/TrayIcon.h"

#include "agent/app/RegisteredMessages.h"

#include "common/Branding.h"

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
    return IsWindow() || Create(WindowClassName(), error);
}

void CTrayIcon::EnableIcon(bool enable)
{
    if (enable && !m_iconShown) {
        m_iconShown = true;
        ++m_iconsAdded;
    } else if (!enable) {
        m_iconShown = false;
    }
}

void CTrayIcon::EnableMenu(bool enable)
{
    m_menuEnabled = enable;
}

LRESULT CTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        if (m_onCommand)
            m_onCommand(unsigned(wParam & 0xFFFF));
        return 0;
    }
    if (message == WM_DESTROY) {
        m_iconShown = false;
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
