// What several of the UI driver's commands share: time-outs, acting after the answer, a person's
// mouse click, and finding the control a request names.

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

} // namespace Driver::Commands
