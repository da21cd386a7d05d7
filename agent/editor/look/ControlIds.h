#pragma once

// Every control of the agent's windows carries its numeric control id: the object name
// "c<id>" (so tests and accessibility tools find it) and the dynamic property "controlId".

#include <QString>
#include <QWidget>

namespace Look {

// Sets the object name "c<id>", the property "controlId" and, when given, the accessible
// name (a control without one gets its visible text as accessible name where it has one).
void SetControlId(QWidget* control, int id, const QString& accessibleName = {});
// The control id of a widget; 0 when it has none.
int ControlIdOf(const QWidget* control);
// The text a control shows, which names it for accessibility tools: a button's text without
// its mnemonic marks, a label's text, a group box's title; empty for other widgets.
QString VisibleText(const QWidget* control);
// The first descendant of root (root included) with that control id, of type T; null when
// there is none.
template <class T = QWidget> T* FindControl(QWidget* root, int id)
{
    if (!root)
        return nullptr;
    const QString name = QStringLiteral("c%1").arg(id);
    if (root->objectName() == name) {
        if (auto* self = qobject_cast<T*>(root))
            return self;
    }
    return root->findChild<T*>(name);
}

} // namespace Look
