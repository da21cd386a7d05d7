#pragma once

// How the UI driver finds windows and controls and tells what they show. A control is named by
// its control id (Look::SetControlId) or, where it has none, by its visible text; only visible
// controls count, and a control in a window that a modal window blocks cannot be reached, as
// for a person with a mouse.

#include <QJsonObject>
#include <QList>
#include <QString>

class QWidget;

namespace Driver {

// What a request names.
struct ControlLocator {
    int id = 0;
    QString text;
    // A window's objectName or class name, or "active"; empty: every visible window.
    QString window;
};

// Reads "id", "text" and "window" from a request; false (with the reason) when it names no
// control.
bool ParseLocator(const QJsonObject& request, ControlLocator* locator, QString* error);

// The visible top-level windows, the active modal window (else the active window) first.
QList<QWidget*> VisibleWindows();
// The window with that objectName or class name, or the active one for "active"; null when
// none is visible.
QWidget* FindWindow(const QString& name);
// The visible control the locator names, or null with the reason in *error.
QWidget* FindVisibleControl(const ControlLocator& locator, QString* error);
// True when a person could reach control: no other modal window is open above its window.
bool IsBlockedByModal(const QWidget* control, QString* blocker);

// objectName, class, title, geometry, modal.
QJsonObject DescribeWindow(const QWidget* window);
// What a control shows: text, checked, enabled, visible, current text and index, items,
// accessible name and, where it can be told, the colour of its text.
QJsonObject DescribeControl(QWidget* control);

// The text a person reads on the control ('&' marks of buttons removed).
QString VisibleTextOf(const QWidget* control);
// The colour the control's text is drawn in: the control's "textColor" property when it has
// one, else the most frequent strongly coloured (or else darkest) colour among the pixels that
// are not the background. Invalid when the control draws nothing but its background.
QColor DrawnTextColor(QWidget* control, QString* source);

} // namespace Driver
