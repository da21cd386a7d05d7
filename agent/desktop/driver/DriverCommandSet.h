#pragma once

// The pieces of the UI driver's command set (DriverCommands.cpp holds the table): each command
// is a function of its request's context, in the file of its kind, with the helpers they share.

#include "agent/desktop/driver/DriverCommands.h"

#include <QJsonObject>
#include <QPoint>

#include <functional>
#include <memory>

class QWidget;

namespace Driver::Commands {

using Context = std::shared_ptr<CCommandContext>;

inline constexpr int kDefaultTimeoutMs = 10000;
inline constexpr int kLongestTimeoutMs = 600000;

// The request's "timeoutMs", bounded; the default when it has none.
int TimeoutOf(const QJsonObject& request);
// Runs what a person's action does after the answer has gone out (see DriverCommands.h).
void AfterAnswer(std::function<void()> action);
void SendMouseClick(QWidget* target, const QPoint& position);
// The visible control a request names, reachable by a person; null after answering why not.
QWidget* ReachableControl(const Context& context, bool mustBeEnabled);

// Looking: DriverQueryCommands.cpp.
void Windows(const Context& context);
void Wait(const Context& context);
void WaitWindow(const Context& context);
void Controls(const Context& context);
void State(const Context& context);
// Acting: DriverInputCommands.cpp.
void Click(const Context& context);
void Text(const Context& context);
void Select(const Context& context);
// Pictures: DriverCaptureCommands.cpp.
void Grab(const Context& context);
void GrabScreen(const Context& context);
// Menus and the notification-area icon: DriverMenuCommands.cpp.
void TrayMenu(const Context& context);
void TrayState(const Context& context);
void Trigger(const Context& context);
void TriggerByText(const Context& context);

} // namespace Driver::Commands
