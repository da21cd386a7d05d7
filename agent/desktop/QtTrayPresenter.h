#pragma once

// The notification-area icon drawn with QSystemTrayIcon, and its menu built fresh at every
// click. Where the desktop has no notification area, a small window with the same commands
// stands in for the icon until one appears.

#include "agent/desktop/CommandsWindow.h"
#include "agent/desktop/TrayMenu.h"

#include "agent/app/TrayPresenter.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <memory>

namespace Desktop {

// What the presenter asks of the agent.
struct TrayPresenterHost {
    std::function<App::CommandState()> commandState;
    // The host allows clicks on the icon to open the menu.
    std::function<bool()> menuEnabled;
    // Sends the chosen command to the icon window (it runs from the message loop).
    std::function<void(unsigned)> postCommand;
    std::function<bool()> unreadReports;
    // The current network, for "[ORGNAME]" in the menu's texts.
    std::function<QString()> network;
    // Whether the desktop has a notification area [QSystemTrayIcon::isSystemTrayAvailable].
    std::function<bool()> trayAvailable;
};

class CQtTrayPresenter final : public QObject, public App::ITrayPresenter {
    Q_OBJECT
public:
    // How often the stand-in window looks for a notification area that has appeared, and
    // refreshes its buttons. Qt tells nothing when a notification area appears (the signal
    // exists only on some platforms), and the run controller tells nothing when the command
    // state changes; both are cheap to ask, so the window asks. Whether unread reports exist
    // is not asked here (it lists the reports folder): Refresh() says when it may have changed.
    static constexpr int kTrayPollMs = 3000;
    static constexpr int kButtonRefreshMs = 1000;

    explicit CQtTrayPresenter(TrayPresenterHost host);
    ~CQtTrayPresenter() override;

    void ShowIcon() override;
    void RemoveIcon() override;
    void CloseMenu() override;
    void Refresh() override;

    // Opens the menu at pos when the host allows it (what a click on the icon does).
    void OpenMenu(const QPoint& pos);
    // Looks again whether a notification area exists and switches between icon and window
    // (what the 3-second timer does).
    void CheckTray();
    // Shows the current command state on the stand-in window's buttons (what the 1-second
    // timer does).
    void RefreshButtons();
    // Drops every widget (before the application goes).
    void ReleaseWidgets();

    bool IsShown() const { return m_shown; }
    QSystemTrayIcon* TrayIcon() const { return m_icon.get(); }
    QMenu* OpenedMenu() const { return m_menu; }
    CCommandsWindow* Window() const { return m_window.get(); }
    // Whether the icon currently shows that unread reports exist.
    bool ShowsUnread() const { return m_unread; }

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void Present();
    void UseIcon();
    void UseWindow();
    // Asks again whether unread reports exist.
    void RecheckUnread();
    QIcon CurrentIcon() const;
    App::CommandState CommandState() const;
    bool TrayAvailable() const;

    TrayPresenterHost m_host;
    bool m_shown = false;
    bool m_unread = false;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_menu;
    std::unique_ptr<CCommandsWindow> m_window;
    QTimer m_trayPoll;
    QTimer m_buttonRefresh;
};

} // namespace Desktop
