#pragma once

// Messages to windows of other processes, found by class name.
//
// Message numbers differ between processes, so what crosses is the registered message's
// name; the receiving process delivers it under its own number for that name (and answers 0
// for a name it never registered). A caller reaches the windows of its own user; root
// reaches every user's. Windows publish themselves by being created with a class name
// (CWindow::Create).

#include "platform/messages/Types.h"

#include <QList>
#include <QString>

namespace Platform {

// Sends the registered message messageName to every window of the class className (compared
// without regard to case), one after the other, like SendMessageTimeout with
// SMTO_ABORTIFHUNG: a window whose thread is hung is skipped at once, and no window is waited
// for longer than timeoutMs. Returns how many windows answered; their answers go to
// *results in the same order. Sockets left behind by ended processes are removed on the way.
int BroadcastToClass(const QString& className, const QString& messageName, WPARAM wParam, LPARAM lParam,
    DWORD timeoutMs, QList<LRESULT>* results = nullptr, QString* error = nullptr);

} // namespace Platform
