/*
 * Presents the agent as a notification-area icon or, where the desktop has no notification area,
 * as a commands window. Present picks one through TrayAvailable. UseIcon drops the window and its
 * timers, while UseWindow drops the icon and menu and starts two timers: a poll that calls
 * CheckTray to switch back, and a button refresh. m_shown gates everything: ShowIcon sets it and
 * presents, and RemoveIcon clears it and releases every widget. Each host callback is optional and
 * is checked before use.
 */
#include "agent/desktop/QtTrayPresenter.h"

#include "agent/editor/look/Artwork.h"
#include "agent/editor/look/LookStyle.h"

#include "common/Branding.h"

#include <QCursor>
#include <QMenu>

namespace Desktop {

namespace {

// The icon's tip holds at most 128 characters with its terminator.
constexpr int kMaxTipLength = 127;

} // namespace

CQtTrayPresenter::CQtTrayPresenter(TrayPresenterHost host)
    : m_host(std::move(host))
{
    m_trayPoll.setInterval(kTrayPollMs);
    connect(&m_trayPoll, &QTimer::timeout, this, &CQtTrayPresenter::CheckTray);
    m_buttonRefresh.setInterval(kButtonRefreshMs);
    connect(&m_buttonRefresh, &QTimer::timeout, this, &CQtTrayPresenter::RefreshButtons);
}

CQtTrayPresenter::~CQtTrayPresenter()
{
    ReleaseWidgets();
}

void CQtTrayPresenter::ShowIcon()
{
    m_shown = true;
    Present();
}

void CQtTrayPresenter::RemoveIcon()
{
    m_shown = false;
    ReleaseWidgets();
}

void CQtTrayPresenter::ReleaseWidgets()
{
    // Each step does nothing when its widget is already gone, so RemoveIcon followed by the
    // destructor simply repeats it.
    CloseMenu();
    m_trayPoll.stop();
    m_buttonRefresh.stop();
    m_icon.reset();
    m_window.reset();
}

void CQtTrayPresenter::CloseMenu()
{
    // m_menu is a QPointer, so a menu that has already deleted itself reads as null here.
    if (QMenu* menu = m_menu) {
        m_menu = nullptr;
        // A visible menu deletes itself when it hides (below); a hidden one is deleted here.
        const bool visible = menu->isVisible();
        menu->close();
        if (!visible)
            menu->deleteLater();
    }
}

void CQtTrayPresenter::Refresh()
{
    // While nothing is shown, nothing is asked of the host.
    if (!m_shown)
        return;
    RecheckUnread();
    if (m_icon)
        m_icon->setIcon(CurrentIcon());
    if (m_window)
        m_window->SetIcon(CurrentIcon());
    RefreshButtons();
}

void CQtTrayPresenter::CheckTray()
{
    // Switches only on a mismatch: a notification area that appeared while the window is in use,
    // or one that went away while the icon exists.
    if (m_shown && TrayAvailable() != bool(m_icon))
        Present();
}

void CQtTrayPresenter::Present()
{
    RecheckUnread();
    if (TrayAvailable())
        UseIcon();
    else
        UseWindow();
}

void CQtTrayPresenter::UseIcon()
{
    m_trayPoll.stop();
    m_buttonRefresh.stop();
    // Resetting m_window destroys the commands window and its buttons.
    m_window.reset();
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, &CQtTrayPresenter::OnActivated);
    }
    m_icon->setIcon(CurrentIcon());
    // The tooltip is cut to kMaxTipLength characters; a 140-character product name, for example,
    // keeps its first 127.
    m_icon->setToolTip(ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]")).left(kMaxTipLength));
    m_icon->show();
}

void CQtTrayPresenter::UseWindow()
{
    CloseMenu();
    m_icon.reset();
    if (!m_window) {
        // Button presses go to the host's postCommand, just as menu choices do.
        m_window = std::make_unique<CCommandsWindow>([this](unsigned id) {
            if (m_host.postCommand)
                m_host.postCommand(id);
        });
    }
    m_window->SetIcon(CurrentIcon());
    RefreshButtons();
    m_window->show();
    m_trayPoll.start();
    m_buttonRefresh.start();
}

void CQtTrayPresenter::RefreshButtons()
{
    if (!m_window)
        return;
    // A missing menuEnabled callback counts as disabled.
    const bool menuEnabled = m_host.menuEnabled && m_host.menuEnabled();
    const QString network = m_host.network ? m_host.network() : QString();
    m_window->Update(TrayMenuCommands(CommandState(), network), menuEnabled);
}

void CQtTrayPresenter::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A left or a right click opens the menu; where the platform reports no position, the
    // cursor's is the click's.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
        OpenMenu(QCursor::pos());
}

void CQtTrayPresenter::OpenMenu(const QPoint& pos)
{
    // Without a menuEnabled callback the menu never opens.
    if (!m_shown || !m_host.menuEnabled || !m_host.menuEnabled())
        return;
    CloseMenu();
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("trayMenu"));
    Look::ApplyLook(menu);
    // The menu deletes itself when it hides, which is why CloseMenu deletes only hidden ones.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    const QString network = m_host.network ? m_host.network() : QString();
    FillTrayMenu(menu, TrayMenuCommands(CommandState(), network), [this](unsigned id) {
        if (m_host.postCommand)
            m_host.postCommand(id);
    });
    m_menu = menu;
    // popup returns at once; a chosen command reaches postCommand through the callback given to
    // FillTrayMenu.
    menu->popup(pos);
}

void CQtTrayPresenter::RecheckUnread()
{
    m_unread = m_host.unreadReports && m_host.unreadReports();
}

QIcon CQtTrayPresenter::CurrentIcon() const
{
    return Look::TrayIcon(m_unread);
}

App::CommandState CQtTrayPresenter::CommandState() const
{
    return m_host.commandState ? m_host.commandState() : App::CommandState();
}

bool CQtTrayPresenter::TrayAvailable() const
{
    // A host callback overrides Qt's own check.
    return m_host.trayAvailable ? m_host.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace Desktop
