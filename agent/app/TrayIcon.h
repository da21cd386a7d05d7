#pragma once

// The notification-area icon's window: a hidden window of the class "<product>Tray" that
// receives the host's commands (WM_COMMAND with a command id), the installer's request to
// remove the icon and other programs' request to bring the agent forward. Drawing the icon
// and its menu belongs to the user interface; this window keeps their state.

#include "platform/messages/Window.h"

#include <functional>

class CTrayIcon : public Platform::CWindow {
public:
    // onCommand runs the command id; onActivate brings the open window forward or opens
    // Settings.
    CTrayIcon(std::function<void(unsigned)> onCommand, std::function<void()> onActivate);
    ~CTrayIcon() override;

    // "Lumiveil" + "Tray": the class name the installer looks for.
    static QString WindowClassName();

    bool CreateTray(QString* error = nullptr);
    // Shows the icon when it is not shown yet; false removes it when it is shown.
    void EnableIcon(bool enable);
    // Whether a click opens the menu; false also closes an open menu.
    void EnableMenu(bool enable);
    bool IsIconShown() const { return m_iconShown; }
    bool IsMenuEnabled() const { return m_menuEnabled; }
    // How many times the icon was added (a second EnableIcon(true) adds none).
    int IconsAdded() const { return m_iconsAdded; }

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;

private:
    std::function<void(unsigned)> m_onCommand;
    std::function<void()> m_onActivate;
    Platform::UINT m_removeIconMessage = 0;
    Platform::UINT m_activateMessage = 0;
    bool m_iconShown = false;
    bool m_menuEnabled = false;
    int m_iconsAdded = 0;
};
