// The UI driver's menus: the notification-area icon's menu and the items of a visible menu; and
// what the icon itself shows.

#include "agent/desktop/driver/DriverCommandSet.h"

#include "agent/desktop/driver/ConditionWait.h"
#include "agent/desktop/driver/WidgetQueries.h"
#include "agent/editor/look/Artwork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <array>

namespace Driver::Commands {

QMenu* VisibleMenu()
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return menu;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(window); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

int ActionIdOf(const QAction* action)
{
    const QVariant property = action->property("controlId");
    if (property.isValid())
        return property.toInt();
    const QString name = action->objectName();
    return name.startsWith(QLatin1Char('c')) ? name.mid(1).toInt() : 0;
}

QString ActionText(const QAction* action)
{
    QString text = action->text();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QJsonArray MenuItems(const QMenu* menu)
{
    QJsonArray items;
    for (const QAction* action : menu->actions()) {
        items.append(QJsonObject {
            { "objectName", action->objectName() },
            { "id", ActionIdOf(action) },
            { "text", ActionText(action) },
            { "enabled", action->isEnabled() },
            { "visible", action->isVisible() },
            { "separator", action->isSeparator() },
        });
    }
    return items;
}

// How long a person waits before opening the menu again to see whether a command has come.
constexpr int kMenuRetryMs = 500;

bool OffersItem(const QMenu* menu, int id)
{
    for (const QAction* action : menu->actions()) {
        if (ActionIdOf(action) == id && action->isVisible() && action->isEnabled())
            return true;
    }
    return false;
}

// Pops the icon's menu; with "untilId", a menu that does not offer that item enabled is closed
// and opened again a moment later, as a person does who waits for a run to end, until the
// deadline.
void PopTrayMenu(const Context& context, QSystemTrayIcon* icon, QDeadlineTimer deadline)
{
    const QJsonObject& request = context->Request();
    const bool right = request.value(QStringLiteral("button")).toString() == QLatin1String("right");
    const int untilId = request.value(QStringLiteral("untilId")).toInt();
    QPointer<QSystemTrayIcon> target(icon);
    // As the platform does for a click: a left click tells the program (which pops its menu),
    // a right click shows the icon's context menu and tells the program too.
    AfterAnswer([target, right] {
        if (!target)
            return;
        // The pointer is where the click was: on the icon.
        const QRect area = target->geometry();
        if (area.isValid())
            QCursor::setPos(area.center());
        if (right && target->contextMenu())
            target->contextMenu()->popup(area.isValid() ? area.center() : QCursor::pos());
        emit target->activated(right ? QSystemTrayIcon::Context : QSystemTrayIcon::Trigger);
    });
    const QRect geometry = icon->geometry();
    const int left = int(std::max<qint64>(0, deadline.remainingTime()));
    CConditionWait::Start([] { return VisibleMenu() != nullptr; }, left,
        [context, target, geometry, untilId, deadline](bool ok) {
            QMenu* menu = VisibleMenu();
            if (!ok || !menu) {
                context->Fail(QStringLiteral("no menu opened"));
                return;
            }
            if (untilId != 0 && !OffersItem(menu, untilId)) {
                menu->hide();
                if (deadline.hasExpired() || !target) {
                    context->Fail(QStringLiteral("the menu did not offer item %1 in time").arg(untilId));
                    return;
                }
                QTimer::singleShot(kMenuRetryMs, qApp, [context, target, deadline] {
                    if (target)
                        PopTrayMenu(context, target, deadline);
                    else
                        context->Fail(QStringLiteral("the tray icon went"));
                });
                return;
            }
            context->Answer(QJsonObject {
                { "menu", menu->objectName() },
                { "items", MenuItems(menu) },
                { "iconGeometry",
                    QJsonObject { { "x", geometry.x() }, { "y", geometry.y() }, { "width", geometry.width() },
                        { "height", geometry.height() } } },
            });
        });
}

void TrayMenu(const Context& context)
{
    // The icon may come a moment after the program (the notification area appears late, or a
    // modal window at start holds the host back): the command waits for it.
    const QDeadlineTimer deadline(TimeoutOf(context->Request()));
    CConditionWait::Start(
        [context] {
            QSystemTrayIcon* icon = context->TrayIcon();
            return icon && icon->isVisible();
        },
        TimeoutOf(context->Request()),
        [context, deadline](bool ok) {
            QSystemTrayIcon* icon = context->TrayIcon();
            if (!ok || !icon) {
                context->Fail(icon ? QStringLiteral("the tray icon is not shown")
                                   : QStringLiteral("the program has no tray icon"));
                return;
            }
            PopTrayMenu(context, icon, deadline);
        });
}

QJsonObject RectObject(const QRect& rect)
{
    return QJsonObject { { "x", rect.x() }, { "y", rect.y() }, { "width", rect.width() }, { "height", rect.height() } };
}

// Which of the product's two icon pictures the icon shows, told by their pixels as a person tells
// them by looking: "unread" (reports wait to be read), "normal", or "other".
QString TrayPicture(const QSystemTrayIcon* icon)
{
    const QSize size(22, 22);
    const auto pixels = [&size](const QIcon& picture) {
        return picture.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage shown = pixels(icon->icon());
    if (shown.isNull())
        return QStringLiteral("other");
    if (shown == pixels(Look::TrayIcon(true)))
        return QStringLiteral("unread");
    if (shown == pixels(Look::TrayIcon(false)))
        return QStringLiteral("normal");
    return QStringLiteral("other");
}

// "tray-state": the icon's picture, tip and place, and the primary screen's geometry and work
// area (where the windows that belong near the icon go). With "picture", waits until the icon
// shows that one.
void TrayState(const Context& context)
{
    const QString wanted = context->Request().value(QStringLiteral("picture")).toString();
    CConditionWait::Start(
        [context, wanted] {
            QSystemTrayIcon* icon = context->TrayIcon();
            return icon && icon->isVisible() && (wanted.isEmpty() || TrayPicture(icon) == wanted);
        },
        TimeoutOf(context->Request()),
        [context, wanted](bool ok) {
            QSystemTrayIcon* icon = context->TrayIcon();
            if (!icon || !icon->isVisible()) {
                context->Fail(icon ? QStringLiteral("the tray icon is not shown")
                                   : QStringLiteral("the program has no tray icon"));
                return;
            }
            const QString picture = TrayPicture(icon);
            if (!ok) {
                context->Fail(
                    QStringLiteral("the tray icon shows the %1 picture, not the %2 one").arg(picture, wanted));
                return;
            }
            QJsonObject answer {
                { "picture", picture },
                { "toolTip", icon->toolTip() },
                { "iconGeometry", RectObject(icon->geometry()) },
            };
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                answer.insert(QStringLiteral("primaryScreen"),
                    QJsonObject { { "geometry", RectObject(screen->geometry()) },
                        { "workArea", RectObject(screen->availableGeometry()) } });
            }
            context->Answer(answer);
        });
}

void TriggerMenuItem(const Context& context, const std::function<bool(const QAction*)>& matches, const QString& name)
{
    QMenu* menu = VisibleMenu();
    if (!menu) {
        context->Fail(QStringLiteral("no menu is open"));
        return;
    }
    QAction* action = nullptr;
    for (QAction* candidate : menu->actions()) {
        if (!candidate->isSeparator() && matches(candidate)) {
            action = candidate;
            break;
        }
    }
    if (!action || !action->isVisible()) {
        context->Fail(QStringLiteral("the open menu shows no item %1").arg(name));
        return;
    }
    if (!action->isEnabled()) {
        context->Fail(QStringLiteral("the menu item %1 is disabled").arg(name));
        return;
    }
    QPointer<QMenu> targetMenu(menu);
    QPointer<QAction> targetAction(action);
    AfterAnswer([targetMenu, targetAction] {
        if (!targetMenu || !targetAction)
            return;
        const QRect area = targetMenu->actionGeometry(targetAction);
        if (area.isValid()) {
            // The press and release of a person's click on the item: the menu closes and
            // triggers the item as it does for the mouse.
            SendMouseClick(targetMenu, area.center());
        }
        if (targetMenu && targetMenu->isVisible()) {
            targetMenu->hide();
            if (targetAction)
                targetAction->trigger();
        }
    });
    context->Answer(QJsonObject { { "text", ActionText(action) } });
}

void Trigger(const Context& context)
{
    const int id = context->Request().value(QStringLiteral("id")).toInt();
    if (id <= 0) {
        context->Fail(QStringLiteral("the request names no menu item (\"id\")"));
        return;
    }
    TriggerMenuItem(
        context, [id](const QAction* action) { return ActionIdOf(action) == id; }, QString::number(id));
}

void TriggerByText(const Context& context)
{
    const QString text = context->Request().value(QStringLiteral("text")).toString();
    if (text.isEmpty()) {
        context->Fail(QStringLiteral("the request names no menu item (\"text\")"));
        return;
    }
    TriggerMenuItem(
        context, [text](const QAction* action) { return ActionText(action) == text; },
        QStringLiteral("\"%1\"").arg(text));
}

} // namespace Driver::Commands
