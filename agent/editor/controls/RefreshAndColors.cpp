#include "agent/editor/controls/PropertyControls.h"

#include "agent/editor/look/LookColors.h"
#include "agent/policy/Settings.h"

#include <QPalette>
#include <QPointer>

namespace Settings {

void SendRefresh(QWidget* root)
{
    if (!root)
        return;
    // A refresh may rebuild parts of the window; widgets deleted on the way are skipped.
    QList<QPointer<QWidget>> widgets { root };
    for (QWidget* child : root->findChildren<QWidget*>())
        widgets.append(child);
    for (const QPointer<QWidget>& widget : widgets) {
        if (auto* target = dynamic_cast<IRefreshTarget*>(widget.data()))
            target->RefreshFromSettings();
    }
}

bool SiteValuesKnown(const CSettings& settings)
{
    // The cheap test first: a new policy needs no registry read.
    return !settings.m_newPolicy && settings.HasStoredPolicy();
}

QColor ColorFromRef(COLORREF color)
{
    return Look::FromColorRef(color);
}

QColor LightenTowardsWhite(const QColor& color, double fraction)
{
    // Each channel moves that fraction of its distance to 255, rounded to the nearest step.
    auto lighten = [fraction](int c) { return qRound(c + fraction * (255 - c)); };
    return QColor(lighten(color.red()), lighten(color.green()), lighten(color.blue()));
}

QColor CurrentItemBackground(const QPalette& palette)
{
    return LightenTowardsWhite(palette.color(QPalette::Active, QPalette::Highlight), 0.85);
}

} // namespace Settings
