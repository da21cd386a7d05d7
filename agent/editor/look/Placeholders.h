#pragma once

// Texts of the agent's windows are written with "[PRODUCTNAME]" and "[ORGNAME]" (the current
// network's name); these put the names in, for one text, a window with all its children, or a
// menu with its sub-menus.
//
// A window can switch networks (the account chooser shows the chosen network in its texts):
// the first time a text with placeholders is filled, its template is kept on the object, and
// every later call fills the template again. A text that the window's code changed since the
// last fill becomes the new template; in it, a previously shown network name (previousNetwork)
// counts as "[ORGNAME]".

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace Look {

// The brand placeholders and, when network is not empty, "[ORGNAME]".
QString LoadPlaceholderString(const QString& text, const QString& network);
// Whether text holds a placeholder that LoadPlaceholderString replaces.
bool HasPlaceholder(const QString& text);
// The window and every descendant: window titles, texts of buttons and labels, group box
// titles, line-edit placeholders, tab texts, drop-down list items, tool tips, accessible
// names, and the texts of the widgets' actions (menus, menu bars, tool buttons).
void ReplacePlaceholders(QWidget* window, const QString& network, const QString& previousNetwork = {});
// The menu's title and every action of it and of its sub-menus.
void ReplaceMenuPlaceholders(QMenu* menu, const QString& network, const QString& previousNetwork = {});
void ReplaceActionPlaceholders(QAction* action, const QString& network, const QString& previousNetwork = {});

} // namespace Look
