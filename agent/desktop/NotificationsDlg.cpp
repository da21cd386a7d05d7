/*
 * Shows the reports from CollectNotifications in a list widget that keeps its own NotificationItem
 * list alongside its QListWidgetItems. Those items carry only accessible text; the delegate draws
 * row i from Items()[i], so SetItems and RemoveItem keep both lists in the same order and length.
 * Double-clicks and the context menu emit a row number. The dialog's slots check the row, act on
 * the file through the NotificationItems functions, update the list, and finish with AfterChange,
 * which resets the buttons and refreshes the tray icon.
 */
#include "agent/desktop/NotificationsDlg.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomButton.h"

#include "agent/reports/ReportListing.h"
#include "common/HelpLinks.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>

namespace Desktop {

namespace {

// The text's distance from the item's edges: left, top, right, bottom.
constexpr int kInsetLeft = 4;
constexpr int kInsetTop = 1;
constexpr int kInsetRight = 1;
constexpr int kInsetBottom = 4;
// The window's size in pixels.
constexpr int kWidth = 360;
constexpr int kHeight = 340;

// Each item on two lines: its header, then its time; unread items in a bold copy of the
// list's font. Drawn into an off-screen picture first and then copied, so the item never
// flickers while it is repainted.
class CNotificationDelegate final : public QStyledItemDelegate {
public:
    // Parented to the list, so the delegate is deleted along with it; it reads each row's item
    // back from the list.
    explicit CNotificationDelegate(CNotificationListBox* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const QFontMetrics metrics(option.font);
        // Two lines of "Yy" include ascenders and descenders, measured in a large rectangle so
        // nothing wraps; each row is that height plus 1 + 4 pixels of inset.
        const QRect text = metrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft, QStringLiteral("Yy\nYy"));
        return QSize(option.rect.width(), text.height() + kInsetTop + kInsetBottom);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        // Guards against indexes with no matching item and against empty rectangles.
        if (row < 0 || row >= m_list->Items().size() || option.rect.isEmpty())
            return;
        const NotificationItem& item = m_list->Items().at(row);
        // The bold font is made once, on first paint; the fields are mutable because paint is
        // const.
        if (!m_boldMade) {
            m_bold = m_list->font();
            m_bold.setBold(true);
            m_boldMade = true;
        }
        const qreal ratio = m_list->devicePixelRatioF();
        // Sized in device pixels: a 360x40 row at ratio 2 gives a 720x80 picture, and setting the
        // ratio keeps drawing in logical coordinates.
        QPixmap picture(option.rect.size() * ratio);
        picture.setDevicePixelRatio(ratio);
        // The current row, not the selection state, decides the background.
        const bool current = m_list->currentRow() == row;
        const QColor background = current
            ? CNotificationListBox::SelectedBackground(m_list->palette().color(QPalette::Highlight))
            : m_list->palette().color(QPalette::Base);
        picture.fill(background);
        {
            QPainter offscreen(&picture);
            offscreen.setFont(item.read ? m_list->font() : m_bold);
            offscreen.setPen(m_list->palette().color(QPalette::Text));
            // A 360-pixel-wide row leaves 360 - 4 - 1 = 355 pixels for text.
            const QRect text
                = QRect(QPoint(0, 0), option.rect.size()).adjusted(kInsetLeft, kInsetTop, -kInsetRight, -kInsetBottom);
            const QFontMetrics metrics(offscreen.font());
            // Each line cut with an ellipsis where it does not fit.
            const QString header = metrics.elidedText(item.header, Qt::ElideRight, text.width());
            const QString time = metrics.elidedText(item.time, Qt::ElideRight, text.width());
            offscreen.drawText(
                text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, header + QLatin1Char('\n') + time);
        }
        painter->drawPixmap(option.rect.topLeft(), picture);
    }

private:
    CNotificationListBox* m_list;
    mutable QFont m_bold;
    mutable bool m_boldMade = false;
};

} // namespace

CNotificationListBox::CNotificationListBox(QWidget* parent)
    : QListWidget(parent)
{
    // Uniform item sizes hold because sizeHint gives every row the same height.
    setItemDelegate(new CNotificationDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    connect(
        this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { emit openRequested(row(item)); });
    // The current item has its own background.
    connect(this, &QListWidget::currentRowChanged, this, [this] { viewport()->update(); });
}

void CNotificationListBox::SetItems(const QList<NotificationItem>& items)
{
    // clear() deletes the old entries; one entry is then added per item in the same order, so
    // entry i matches m_items[i].
    clear();
    m_items = items;
    for (const NotificationItem& item : m_items) {
        auto* entry = new QListWidgetItem(this);
        // Screen readers read the item as it is drawn.
        entry->setData(Qt::AccessibleTextRole, item.header + QLatin1Char('\n') + item.time);
    }
}

void CNotificationListBox::RemoveItem(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    m_items.removeAt(row);
    // takeItem hands the entry back to the caller, so it is deleted here, keeping both lists the
    // same length.
    delete takeItem(row);
}

void CNotificationListBox::RedrawItem(int row)
{
    if (QListWidgetItem* entry = item(row))
        viewport()->update(visualItemRect(entry));
}

QMenu* CNotificationListBox::CreateContextMenu(int row)
{
    auto* menu = new QMenu(this);
    Look::SetControlId(menu, kContextMenuId);
    QAction* open = menu->addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("c%1").arg(kOpenId));
    // The row is captured when the menu is made; the menu lives only for one exec.
    connect(open, &QAction::triggered, this, [this, row] { emit openRequested(row); });
    QAction* remove = menu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("c%1").arg(kDeleteId));
    connect(remove, &QAction::triggered, this, [this, row] { emit deleteRequested(row); });
    return menu;
}

QColor CNotificationListBox::SelectedBackground(const QColor& highlight)
{
    // Each channel moves 85 % of the way to 255: 0 becomes 0 + int(216.75) = 216, 200 becomes 246,
    // and 255 stays 255.
    auto lighten = [](int channel) { return channel + int(0.85 * (255 - channel)); };
    return QColor(lighten(highlight.red()), lighten(highlight.green()), lighten(highlight.blue()));
}

void CNotificationListBox::contextMenuEvent(QContextMenuEvent* event)
{
    // A click below the last item gives row -1, and no menu is shown.
    const int row = indexAt(viewport()->mapFromGlobal(event->globalPos())).row();
    if (row < 0)
        return;
    // Making the row current gives it the highlighted background while the menu is open.
    setCurrentRow(row);
    QMenu* menu = CreateContextMenu(row);
    menu->exec(event->globalPos());
    // exec blocks until the menu closes, so it can be deleted at once.
    delete menu;
}

CNotificationsDlg::CNotificationsDlg(NotificationsHost host, QWidget* parent)
    : Look::CCustomDlg(parent)
    , m_host(std::move(host))
{
    setWindowTitle(QStringLiteral("[PRODUCTNAME] Notifications"));
    auto* column = new QVBoxLayout(Body());
    column->setContentsMargins(12, 10, 12, 10);

    m_list = new CNotificationListBox(Body());
    Look::SetControlId(m_list, kIdList, QStringLiteral("Notifications"));
    column->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_markAllRead = new Look::CCustomButton(QStringLiteral("Mark All As Read"), Body());
    Look::SetControlId(m_markAllRead, kIdMarkAllRead);
    m_clearAll = new Look::CCustomButton(QStringLiteral("Clear All"), Body());
    Look::SetControlId(m_clearAll, kIdClearAll);
    buttons->addWidget(m_markAllRead);
    buttons->addWidget(m_clearAll);
    column->addLayout(buttons);

    connect(m_list, &CNotificationListBox::openRequested, this, &CNotificationsDlg::OpenItem);
    connect(m_list, &CNotificationListBox::deleteRequested, this, &CNotificationsDlg::DeleteItem);
    connect(m_markAllRead, &QPushButton::clicked, this, &CNotificationsDlg::MarkAllAsRead);
    connect(m_clearAll, &QPushButton::clicked, this, &CNotificationsDlg::ClearAll);

    resize(kWidth, kHeight);
    FinishSetup(QString());

    // Filling the list deletes the expired reports.
    m_list->SetItems(CollectNotifications(m_host.folder, Today()));
    // Expired files may have been removed, so the buttons and the icon are brought up to date
    // straight away.
    AfterChange();
}

CNotificationsDlg::~CNotificationsDlg() = default;

QDate CNotificationsDlg::Today() const
{
    // The host can supply the date; otherwise the system's local date is used.
    return m_host.today ? m_host.today() : QDate::currentDate();
}

void CNotificationsDlg::OpenItem(int row)
{
    if (row < 0 || row >= m_list->Items().size())
        return;
    // A reference into the list's items, so a rename also updates the stored path and read flag.
    NotificationItem& item = m_list->Item(row);
    // A report that cannot be renamed stays unread, and still opens.
    MarkNotificationRead(&item);
    m_list->RedrawItem(row);
    AfterChange();
    // Built after the rename, so the browser opens the file under its current name.
    const QString address = QUrl::fromLocalFile(item.path).toString();
    if (m_host.urlOpener) {
        m_host.urlOpener->OpenUrl(address);
    } else {
        // A desktop opener is made on the spot when the host gives none.
        CXdgUrlOpener desktop;
        desktop.OpenUrl(address);
    }
}

void CNotificationsDlg::DeleteItem(int row)
{
    if (row < 0 || row >= m_list->Items().size())
        return;
    // A file that cannot be deleted stays, and so does its item.
    if (DeleteNotification(m_list->Items().at(row)))
        m_list->RemoveItem(row);
    AfterChange();
}

void CNotificationsDlg::MarkAllAsRead()
{
    // Only unread items are renamed, and only those whose rename succeeded are redrawn.
    for (int row = 0; row < m_list->Items().size(); ++row) {
        if (!m_list->Items().at(row).read && MarkNotificationRead(&m_list->Item(row)))
            m_list->RedrawItem(row);
    }
    AfterChange();
}

void CNotificationsDlg::ClearAll()
{
    // Runs from the last row up, so removing a row does not shift the rows still to visit: with
    // three items it deletes rows 2, 1, 0.
    for (int row = m_list->Items().size() - 1; row >= 0; --row) {
        if (DeleteNotification(m_list->Items().at(row)))
            m_list->RemoveItem(row);
    }
    AfterChange();
}

void CNotificationsDlg::AfterChange()
{
    m_clearAll->setEnabled(!m_list->Items().isEmpty());
    // Asks the folder rather than the list whether unread reports exist, using the same date as
    // the expiry rule.
    m_markAllRead->setEnabled(Reports::HasUnreadReports(m_host.folder, Today()));
    if (m_host.refreshIcon)
        m_host.refreshIcon();
}

} // namespace Desktop
