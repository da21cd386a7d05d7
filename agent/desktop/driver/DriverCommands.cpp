#include "agent/desktop/driver/DriverCommands.h"

#include "agent/desktop/driver/ConditionWait.h"
#include "agent/desktop/driver/WidgetQueries.h"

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

namespace Driver {

CCommandContext::CCommandContext(
    QJsonObject request, std::function<void(const QJsonObject&)> answer, std::function<QSystemTrayIcon*()> trayIcon)
    : m_request(std::move(request))
    , m_answer(std::move(answer))
    , m_trayIcon(std::move(trayIcon))
{
}

QSystemTrayIcon* CCommandContext::TrayIcon() const
{
    if (m_trayIcon) {
        if (QSystemTrayIcon* icon = m_trayIcon())
            return icon;
    }
    // Without a source: an icon owned by the application object or by one of its windows.
    if (auto* icon = qApp->findChild<QSystemTrayIcon*>())
        return icon;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* icon = window->findChild<QSystemTrayIcon*>())
            return icon;
    }
    return nullptr;
}

void CCommandContext::Answer(QJsonObject answer)
{
    if (m_answered)
        return;
    m_answered = true;
    if (!answer.contains(QStringLiteral("ok")))
        answer.insert(QStringLiteral("ok"), true);
    answer.insert(QStringLiteral("cmd"), m_request.value(QStringLiteral("cmd")));
    if (m_answer)
        m_answer(answer);
}

void CCommandContext::Fail(const QString& error)
{
    Answer(QJsonObject { { "ok", false }, { "error", error } });
}

namespace {

using Context = std::shared_ptr<CCommandContext>;

constexpr int kDefaultTimeoutMs = 10000;
constexpr int kLongestTimeoutMs = 600000;

int TimeoutOf(const QJsonObject& request)
{
    return std::clamp(request.value(QStringLiteral("timeoutMs")).toInt(kDefaultTimeoutMs), 0, kLongestTimeoutMs);
}

// Runs what a person's action does after the answer has gone out (see the header). Called
// before the answer, so that the action comes before the client's next request, which the
// answer lets in: a request after a click sees what the click did.
void AfterAnswer(std::function<void()> action)
{
    QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

void SendMouseClick(QWidget* target, const QPoint& position)
{
    QPointer<QWidget> guard(target);
    const QPointF local(position);
    const QPointF global(target->mapToGlobal(position));
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!guard)
        return;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (!guard)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// The visible control a request names, reachable by a person; null after answering why not.
QWidget* ReachableControl(const Context& context, bool mustBeEnabled)
{
    ControlLocator locator;
    QString error;
    if (!ParseLocator(context->Request(), &locator, &error)) {
        context->Fail(error);
        return nullptr;
    }
    QWidget* control = FindVisibleControl(locator, &error);
    if (!control) {
        context->Fail(error);
        return nullptr;
    }
    QString blocker;
    if (IsBlockedByModal(control, &blocker)) {
        context->Fail(QStringLiteral("control %1 is behind the modal window %2").arg(control->objectName(), blocker));
        return nullptr;
    }
    if (mustBeEnabled && !control->isEnabled()) {
        context->Fail(QStringLiteral("control %1 is disabled").arg(control->objectName()));
        return nullptr;
    }
    return control;
}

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

// --- the commands -------------------------------------------------------------------------

void Windows(const Context& context)
{
    QJsonArray windows;
    for (const QWidget* window : VisibleWindows())
        windows.append(DescribeWindow(window));
    context->Answer(QJsonObject { { "windows", windows } });
}

// "wait": until the control a locator names is visible (or, with "gone", no longer); with
// "any": [locator, ...], until one of them is, answering which ("matched", its index).
void Wait(const Context& context)
{
    const QJsonObject& request = context->Request();
    QList<ControlLocator> locators;
    QString error;
    const QJsonArray any = request.value(QStringLiteral("any")).toArray();
    for (const QJsonValue& entry : any) {
        ControlLocator locator;
        if (!ParseLocator(entry.toObject(), &locator, &error)) {
            context->Fail(error);
            return;
        }
        locators << locator;
    }
    if (any.isEmpty()) {
        ControlLocator locator;
        if (!ParseLocator(request, &locator, &error)) {
            context->Fail(error);
            return;
        }
        locators << locator;
    }
    const bool gone = request.value(QStringLiteral("gone")).toBool();
    auto found = std::make_shared<QJsonObject>();
    auto matched = std::make_shared<int>(-1);
    CConditionWait::Start(
        [locators, gone, found, matched] {
            for (int i = 0; i < locators.size(); ++i) {
                QWidget* control = FindVisibleControl(locators.at(i), nullptr);
                if (gone ? control == nullptr : control != nullptr) {
                    if (control)
                        *found = DescribeControl(control);
                    *matched = i;
                    return true;
                }
            }
            return false;
        },
        TimeoutOf(request),
        [context, locators, gone, found, matched](bool ok) {
            if (ok) {
                QJsonObject answer { { "matched", *matched } };
                if (!gone)
                    answer.insert(QStringLiteral("state"), *found);
                context->Answer(answer);
                return;
            }
            QStringList names;
            for (const ControlLocator& locator : locators)
                names << (locator.id ? QString::number(locator.id) : QStringLiteral("\"%1\"").arg(locator.text));
            const QString name = names.join(QStringLiteral(" or "));
            context->Fail(gone ? QStringLiteral("control %1 is still visible").arg(name)
                               : QStringLiteral("no visible control %1 appeared in time").arg(name));
        });
}

void WaitWindow(const Context& context)
{
    const QString name = context->Request().value(QStringLiteral("window")).toString();
    if (name.isEmpty()) {
        context->Fail(QStringLiteral("the request names no window"));
        return;
    }
    const bool gone = context->Request().value(QStringLiteral("gone")).toBool();
    auto found = std::make_shared<QJsonObject>();
    CConditionWait::Start(
        [name, gone, found] {
            QWidget* window = FindWindow(name);
            if (window)
                *found = DescribeWindow(window);
            return gone ? window == nullptr : window != nullptr;
        },
        TimeoutOf(context->Request()),
        [context, name, gone, found](bool ok) {
            if (ok)
                context->Answer(gone ? QJsonObject {} : QJsonObject { { "window", *found } });
            else
                context->Fail(gone ? QStringLiteral("window %1 is still visible").arg(name)
                                   : QStringLiteral("no window %1 appeared in time").arg(name));
        });
}

void Controls(const Context& context)
{
    const QString name = context->Request().value(QStringLiteral("window")).toString();
    QWidget* window = FindWindow(name);
    if (!window) {
        context->Fail(QStringLiteral("no visible window %1").arg(name.isEmpty() ? QStringLiteral("active") : name));
        return;
    }
    QJsonArray controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const int id = child->property("controlId").toInt();
        if (id == 0 || !child->isVisible())
            continue;
        controls.append(QJsonObject {
            { "id", id },
            { "class", QString::fromLatin1(child->metaObject()->className()) },
            { "text", VisibleTextOf(child) },
            { "enabled", child->isEnabled() },
        });
    }
    context->Answer(QJsonObject { { "window", DescribeWindow(window) }, { "controls", controls } });
}

void Click(const Context& context)
{
    QWidget* control = ReachableControl(context, true);
    if (!control)
        return;
    QPointer<QWidget> target(control);
    AfterAnswer([target] {
        if (!target)
            return;
        // A button's own click() (a check box toggles through it); anything else, such as a
        // link, gets the mouse press and release a person's click sends.
        if (auto* button = qobject_cast<QAbstractButton*>(target.data()))
            button->click();
        else
            SendMouseClick(target, target->rect().center());
    });
    context->Answer(QJsonObject { { "state", DescribeControl(control) } });
}

void Text(const Context& context)
{
    QWidget* control = ReachableControl(context, true);
    if (!control)
        return;
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit) {
        context->Fail(QStringLiteral("control %1 is not a text field").arg(control->objectName()));
        return;
    }
    if (edit->isReadOnly()) {
        context->Fail(QStringLiteral("control %1 is read-only").arg(control->objectName()));
        return;
    }
    const QString value = context->Request().value(QStringLiteral("value")).toString();
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(value);
    // What typing sends, so that the window's checks of the field run.
    emit edit->textEdited(value);
    context->Answer(QJsonObject { { "state", DescribeControl(edit) } });
}

void SelectInCombo(const Context& context, QComboBox* combo)
{
    const QJsonObject& request = context->Request();
    int index = -1;
    if (request.contains(QStringLiteral("index")))
        index = request.value(QStringLiteral("index")).toInt(-1);
    else
        index = combo->findText(request.value(QStringLiteral("text")).toString(), Qt::MatchExactly);
    if (index < 0 || index >= combo->count()) {
        context->Fail(QStringLiteral("list %1 has no such item").arg(combo->objectName()));
        return;
    }
    QPointer<QComboBox> target(combo);
    AfterAnswer([target, index] {
        if (!target)
            return;
        // What choosing in the open list does: the index changes, then activated tells the
        // window that a person chose it (bound controls write their property on activated).
        target->setCurrentIndex(index);
        emit target->activated(index);
        emit target->textActivated(target->itemText(index));
    });
    context->Answer(QJsonObject { { "index", index }, { "itemText", combo->itemText(index) } });
}

void SelectInView(const Context& context, QAbstractItemView* view)
{
    const QJsonObject& request = context->Request();
    QAbstractItemModel* model = view->model();
    if (!model) {
        context->Fail(QStringLiteral("list %1 has no items").arg(view->objectName()));
        return;
    }
    QModelIndex item;
    if (request.contains(QStringLiteral("index"))) {
        item = model->index(request.value(QStringLiteral("index")).toInt(-1), 0, view->rootIndex());
    } else {
        const QModelIndexList matches = model->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole,
            request.value(QStringLiteral("text")).toString(), 1, Qt::MatchExactly);
        item = matches.value(0);
    }
    if (!item.isValid()) {
        context->Fail(QStringLiteral("list %1 has no such item").arg(view->objectName()));
        return;
    }
    QPointer<QAbstractItemView> target(view);
    const QPersistentModelIndex persistent(item);
    AfterAnswer([target, persistent] {
        if (!target || !persistent.isValid())
            return;
        target->scrollTo(persistent);
        SendMouseClick(target->viewport(), target->visualRect(persistent).center());
    });
    context->Answer(QJsonObject { { "index", item.row() }, { "itemText", item.data().toString() } });
}

void SelectTab(const Context& context, QTabBar* tabs)
{
    const QJsonObject& request = context->Request();
    int index = -1;
    if (request.contains(QStringLiteral("index"))) {
        index = request.value(QStringLiteral("index")).toInt(-1);
    } else {
        const QString text = request.value(QStringLiteral("text")).toString();
        for (int i = 0; i < tabs->count() && index < 0; ++i) {
            if (tabs->tabText(i).remove(QLatin1Char('&')).simplified() == text)
                index = i;
        }
    }
    if (index < 0 || index >= tabs->count() || !tabs->isTabVisible(index)) {
        context->Fail(QStringLiteral("tab bar %1 has no such tab").arg(tabs->objectName()));
        return;
    }
    QPointer<QTabBar> target(tabs);
    AfterAnswer([target, index] {
        // A click on the tab: the sheet may refuse the page, as for a person.
        if (target)
            SendMouseClick(target, target->tabRect(index).center());
    });
    context->Answer(QJsonObject { { "index", index }, { "itemText", tabs->tabText(index) } });
}

void Select(const Context& context)
{
    // The list is named by its id; its item by "index", or by its text in "item" or "text".
    QJsonObject request = context->Request();
    const QJsonValue itemText = request.contains(QStringLiteral("item")) ? request.value(QStringLiteral("item"))
                                                                         : request.value(QStringLiteral("text"));
    if (request.value(QStringLiteral("id")).toInt() > 0)
        request.remove(QStringLiteral("text"));
    auto listContext = std::make_shared<CCommandContext>(
        request, [context](const QJsonObject& answer) { context->Answer(answer); }, nullptr);
    QWidget* control = ReachableControl(listContext, true);
    if (!control)
        return;
    if (!request.contains(QStringLiteral("index")) && !itemText.isString()) {
        context->Fail(QStringLiteral("the request names no item (\"index\", \"item\" or \"text\")"));
        return;
    }
    request.insert(QStringLiteral("text"), itemText);
    auto itemContext = std::make_shared<CCommandContext>(
        request, [context](const QJsonObject& answer) { context->Answer(answer); }, nullptr);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        SelectInCombo(itemContext, combo);
    else if (auto* view = qobject_cast<QAbstractItemView*>(control))
        SelectInView(itemContext, view);
    else if (auto* tabs = qobject_cast<QTabBar*>(control))
        SelectTab(itemContext, tabs);
    else
        context->Fail(QStringLiteral("control %1 is not a list").arg(control->objectName()));
}

void State(const Context& context)
{
    ControlLocator locator;
    QString error;
    if (!ParseLocator(context->Request(), &locator, &error)) {
        context->Fail(error);
        return;
    }
    // Also a hidden control's state: a test asks whether it is hidden.
    QWidget* control = FindVisibleControl(locator, &error);
    if (!control && locator.id != 0) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if ((control = window->findChild<QWidget*>(QStringLiteral("c%1").arg(locator.id))))
                break;
        }
    }
    if (!control) {
        context->Fail(error);
        return;
    }
    context->Answer(QJsonObject { { "state", DescribeControl(control) } });
}

bool SavePng(const Context& context, const QPixmap& picture)
{
    const QString path = context->Request().value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        context->Fail(QStringLiteral("the picture needs an absolute \"path\""));
        return false;
    }
    if (picture.isNull()) {
        context->Fail(QStringLiteral("nothing to take a picture of"));
        return false;
    }
    if (!picture.save(path, "PNG")) {
        context->Fail(QStringLiteral("cannot write %1").arg(path));
        return false;
    }
    context->Answer(QJsonObject { { "path", path }, { "width", picture.width() }, { "height", picture.height() } });
    return true;
}

void Grab(const Context& context)
{
    const QString name = context->Request().value(QStringLiteral("window")).toString();
    QWidget* window = FindWindow(name);
    if (!window) {
        context->Fail(QStringLiteral("no visible window %1").arg(name.isEmpty() ? QStringLiteral("active") : name));
        return;
    }
    SavePng(context, window->grab());
}

void GrabScreen(const Context& context)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        context->Fail(QStringLiteral("there is no screen"));
        return;
    }
    SavePng(context, screen->grabWindow(0));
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

struct Command {
    const char* name;
    void (*run)(const Context&);
};

constexpr std::array kCommands {
    Command { "windows", Windows },
    Command { "wait", Wait },
    Command { "wait-window", WaitWindow },
    Command { "controls", Controls },
    Command { "click", Click },
    Command { "text", Text },
    Command { "select", Select },
    Command { "state", State },
    Command { "grab", Grab },
    Command { "grab-screen", GrabScreen },
    Command { "tray-menu", TrayMenu },
    Command { "trigger", Trigger },
    Command { "menu-trigger-by-text", TriggerByText },
};

} // namespace

QStringList CommandNames()
{
    QStringList names;
    for (const Command& command : kCommands)
        names << QString::fromLatin1(command.name);
    return names;
}

void RunCommand(const std::shared_ptr<CCommandContext>& context)
{
    const QString name = context->Request().value(QStringLiteral("cmd")).toString();
    for (const Command& command : kCommands) {
        if (name == QLatin1String(command.name)) {
            command.run(context);
            return;
        }
    }
    context->Fail(
        QStringLiteral("unknown command \"%1\" (known: %2)").arg(name, CommandNames().join(QStringLiteral(", "))));
}

} // namespace Driver
