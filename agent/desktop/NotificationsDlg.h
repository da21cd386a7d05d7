#pragma once

// CNotificationsDlg: the saved reports of this user, newest first, each drawn on two lines (its
// header and its time), unread ones in bold. A report opens in the desktop's browser and is then
// read; it can be deleted; "Mark All As Read" and "Clear All" act on the whole list. After every
// change the notification-area icon is told, since whether unread reports exist may have
// changed.
//
// CNotificationListBox is the owner-drawn list inside it, with its context menu ("Open",
// "Delete") on the item under the cursor.

#include "agent/desktop/NotificationItems.h"

#include "agent/editor/look/CustomDlg.h"

#include <QListWidget>

#include <functional>

class IUrlOpener;
class QMenu;
class QPushButton;

namespace Desktop {

// What the dialog works on.
struct NotificationsHost {
    // The reports folder.
    QString folder;
    // Today's local date, for the expiry rule [QDate::currentDate].
    std::function<QDate()> today;
    // Opens a report's address; null: the desktop's browser. Not owned.
    IUrlOpener* urlOpener = nullptr;
    // Shows on the notification-area icon whether unread reports exist.
    std::function<void()> refreshIcon;
};

class CNotificationListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kContextMenuId = 136;
    static constexpr int kOpenId = 32802;
    static constexpr int kDeleteId = 32803;

    explicit CNotificationListBox(QWidget* parent = nullptr);

    // Replaces the list's items (in the order given).
    void SetItems(const QList<NotificationItem>& items);
    const QList<NotificationItem>& Items() const { return m_items; }
    NotificationItem& Item(int row) { return m_items[row]; }
    // Drops one item from the list (its file is the caller's business).
    void RemoveItem(int row);
    // Draws one item again (after it became read).
    void RedrawItem(int row);

    // The context menu of an item: "Open" and "Delete", each action named "c<id>". The menu
    // belongs to the caller.
    QMenu* CreateContextMenu(int row);

    // The background of the current item: the highlight colour lightened 85 % towards white.
    static QColor SelectedBackground(const QColor& highlight);

signals:
    void openRequested(int row);
    void deleteRequested(int row);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<NotificationItem> m_items;
};

class CNotificationsDlg : public Look::CCustomDlg {
    Q_OBJECT
public:
    static constexpr int kDialogId = 138;
    static constexpr int kIdList = 1090;
    static constexpr int kIdMarkAllRead = 1167;
    static constexpr int kIdClearAll = 1166;

    explicit CNotificationsDlg(NotificationsHost host, QWidget* parent = nullptr);
    ~CNotificationsDlg() override;

    CNotificationListBox* ListBox() const { return m_list; }

    // The item's report becomes read, then opens in the browser.
    void OpenItem(int row);
    void DeleteItem(int row);
    void MarkAllAsRead();
    void ClearAll();

private:
    QDate Today() const;
    // The buttons' states again, then the icon.
    void AfterChange();

    NotificationsHost m_host;
    CNotificationListBox* m_list = nullptr;
    QPushButton* m_markAllRead = nullptr;
    QPushButton* m_clearAll = nullptr;
};

} // namespace Desktop
