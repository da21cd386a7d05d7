#pragma once

// Internal: a window published for other processes under its class name. Each publication
// is a listening Unix socket in the user's window folder; one thread of the process accepts
// on all of them, checks the caller, and hands each request to the window's own thread.

#include "platform/messages/Types.h"

#include <QString>

namespace Platform::Detail {

// Positive id, or 0 with *error set.
int PublishWindow(HWND hwnd, const QString& className, QString* error);
void WithdrawWindow(int publication);

} // namespace Platform::Detail
