/*
 * Gives each control a numeric id, as object name "c<id>" and as property "controlId", reads that
 * id back, and makes an accessible name from the control's own text when the caller gives none.
 */
#include "agent/editor/look/ControlIds.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace Look {

QString VisibleText(const QWidget* control)
{
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().remove(QLatin1Char('&'));
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return QString();
}

void SetControlId(QWidget* control, int id, const QString& accessibleName)
{
    if (!control)
        return;
    control->setObjectName(QStringLiteral("c%1").arg(id));
    control->setProperty("controlId", id);
    // If no name is given and the control shows no text, a control that has no accessible name yet
    // is named by its object name, for example "c1042".
    QString name = accessibleName.isEmpty() ? VisibleText(control) : accessibleName;
    if (name.isEmpty() && control->accessibleName().isEmpty())
        name = control->objectName();
    if (!name.isEmpty())
        control->setAccessibleName(name.simplified());
}

int ControlIdOf(const QWidget* control)
{
    return control ? control->property("controlId").toInt() : 0;
}

} // namespace Look
