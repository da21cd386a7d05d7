// The UI driver's commands that act as a person's hand: clicks, typing and choices in lists.

#include "agent/desktop/driver/DriverCommandSet.h"

#include "agent/desktop/driver/ConditionWait.h"
#include "agent/desktop/driver/WidgetQueries.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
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
    // "button": "right" is a person's right click: the item is chosen, then its context menu
    // asked for (a menu it opens is driven with "trigger").
    const bool contextMenu = request.value(QStringLiteral("button")).toString() == QLatin1String("right");
    QPointer<QAbstractItemView> target(view);
    const QPersistentModelIndex persistent(item);
    AfterAnswer([target, persistent, contextMenu] {
        if (!target || !persistent.isValid())
            return;
        target->scrollTo(persistent);
        const QPoint position = target->visualRect(persistent).center();
        SendMouseClick(target->viewport(), position);
        if (contextMenu && target) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, position, target->viewport()->mapToGlobal(position));
            QCoreApplication::sendEvent(target->viewport(), &event);
        }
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

} // namespace Driver::Commands
