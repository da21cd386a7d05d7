#pragma once

// Helpers of the desktop tests: the event loop run briefly, and the agent's saved account.

#include <QString>

class QWidget;

namespace DesktopTest {

// Lets posted events and messages reach their receivers.
void Pump();
// A top-level widget with that object name that is not hidden; null when none.
QWidget* FindTopLevel(const QString& objectName);
// Stores an account (network, id) with a password, as the account chooser's login would, with
// a schedule of no days.
void SaveAccount(const QString& network, const QString& id);

} // namespace DesktopTest
