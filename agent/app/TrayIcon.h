#pragma once

// The notification-area icon's window: a hidden window of the class "<product>Tray" that
// receives the host's commands (WM_COMMAND with a command id), the installer's request to
// remove the icon and other programs' request to bring the agent forward. Drawing the icon
// and its menu belongs to the presenter (App::ITrayPresenter); this window keeps their state
// and tells the presenter when it changes.

#include "platform/messages/Window.h"

#include <functional>

namespace App {
class ITrayPresenter;
}

class CTrayIcon : public Platform::CWindow {
public:
    // onCommand runs the command id; onActivate brings the open window forward or opens
    // Settings.
    CTrayIcon(std::function<void(unsigned)> onCommand, std::function<void()> onActivate);
    ~CTrayIcon() override;

    // "Lumiveil" + "Tray": the class name the installer looks for.
    static QString WindowClassName();

    bool CreateTray(QString* error = nullptr);
    // Who draws the icon (null: nobody; the icon is state only). Set before the icon is shown.
    void SetPresenter(App::ITrayPresenter* presenter) { m_presenter = presenter; }
    // Shows the icon when it is not shown yet; false removes it when it is shown.
    void EnableIcon(bool enable);
    // Whether a click opens the menu; false also closes an open menu.
    void EnableMenu(bool enable);
    bool IsIconShown() const { return m_iconShown; }
    bool IsMenuEnabled() const { return m_menuEnabled; }
    // How many times the icon was added (a second EnableIcon(true) adds none).
    int IconsAdded() const { return m_iconsAdded; }
    // The icon's picture and tip again, when it is shown (after a report was written or read).
    void RefreshIcon();
    // Posts WM_COMMAND with the command id to this window: a command chosen in the menu runs
    // from the message loop, after the menu has closed.
    void PostCommand(unsigned commandId);

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM lParam) override;

private:
    std::function<void(unsigned)> m_onCommand;
    std::function<void()> m_onActivate;
    App::ITrayPresenter* m_presenter = nullptr;
    Platform::UINT m_removeIconMessage = 0;
    Platform::UINT m_activateMessage = 0;
    bool m_iconShown = false;
    bool m_menuEnabled = false;
    int m_iconsAdded = 0;
};
