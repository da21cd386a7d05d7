#pragma once

// What draws the notification-area icon and its menu. CTrayIcon keeps the icon's state (shown
// or not, menu allowed or not) and receives the commands; the presenter is the part a person
// sees. Without one (the command line, the tests of the shell) the icon is only state.

namespace App {

class ITrayPresenter {
public:
    virtual ~ITrayPresenter() = default;

    // The icon has been added (once per EnableTrayIcon(true) that adds it).
    virtual void ShowIcon() = 0;
    // The icon has gone: EnableTrayIcon(false), the installer's request, or the icon
    // window's destruction.
    virtual void RemoveIcon() = 0;
    // Closes a menu that is open at this moment; nothing when none is.
    virtual void CloseMenu() = 0;
    // The icon's picture, its tip and whatever shows the commands are recomputed (a report
    // was written or read, the menu was allowed or forbidden).
    virtual void Refresh() = 0;
};

} // namespace App
