// The UI driver's commands that look without acting: windows, controls, waits and a control's
// state.

#include "agent/desktop/driver/DriverCommandSet.h"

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

namespace Driver::Commands {

// Answers at once, with one description for each window that VisibleWindows returns and in its
// order; when no window shows, the array is empty.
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
    // An "any" that is missing or not an array reads as empty, and then the request itself is the
    // one locator. With "any", the first entry that does not parse fails the whole request before
    // any waiting starts.
    if (any.isEmpty()) {
        ControlLocator locator;
        if (!ParseLocator(request, &locator, &error)) {
            context->Fail(error);
            return;
        }
        locators << locator;
    }
    const bool gone = request.value(QStringLiteral("gone")).toBool();
    // The check and the finishing callback are separate lambdas that hold copies of what they
    // capture; these shared objects carry the last check's result into the answer.
    auto found = std::make_shared<QJsonObject>();
    auto matched = std::make_shared<int>(-1);
    CConditionWait::Start(
        [locators, gone, found, matched] {
            for (int i = 0; i < locators.size(); ++i) {
                QWidget* control = FindVisibleControl(locators.at(i), nullptr);
                // Locators are tried in order and the first that meets the condition wins. For
                // example, with "any": [A, B] and "gone", if A is still visible and B is not, the
                // answer is matched 1. With "gone", found stays empty because there is no control
                // to describe.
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
            // The failure names every locator, by id or else by its quoted text. For example, id
            // 12 and text "Save" give `12 or "Save"`.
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
    // An empty window name fails at once, before any waiting starts.
    if (name.isEmpty()) {
        context->Fail(QStringLiteral("the request names no window"));
        return;
    }
    const bool gone = context->Request().value(QStringLiteral("gone")).toBool();
    auto found = std::make_shared<QJsonObject>();
    CConditionWait::Start(
        [name, gone, found] {
            // Each check that finds the window describes it again, so the answer carries the
            // description from the check that ended the wait.
            QWidget* window = FindWindow(name);
            if (window)
                *found = DescribeWindow(window);
            return gone ? window == nullptr : window != nullptr;
        },
        TimeoutOf(context->Request()),
        [context, name, gone, found](bool ok) {
            // For "gone" the answer is an empty object, since no window is left to describe.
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
    // The search covers every descendant of the window, not only its direct children. A widget
    // without a controlId property reads as 0 and is skipped, as is any widget that is not
    // visible.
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
    // FindVisibleControl passes over hidden controls. An id locator therefore gets a second search
    // through the descendants of every top-level widget, shown or not, by object name; id 7, for
    // example, looks for "c7". A locator by text alone has no such fallback.
    if (!control && locator.id != 0) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if ((control = window->findChild<QWidget*>(QStringLiteral("c%1").arg(locator.id))))
                break;
        }
    }
    // A failure here reports whatever FindVisibleControl wrote into error.
    if (!control) {
        context->Fail(error);
        return;
    }
    context->Answer(QJsonObject { { "state", DescribeControl(control) } });
}

} // namespace Driver::Commands
