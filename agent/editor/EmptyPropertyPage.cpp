/*
 * Builds the switch tab: its object name and caption follow the flag, and selecting it emits
 * switchRequested while refusing to become the active page.
 */
#include "agent/editor/EmptyPropertyPage.h"

namespace Settings {

CEmptyPropertyPage::CEmptyPropertyPage(int toCustomized, QWidget* parent)
    : QWidget(parent)
    , m_toCustomized(toCustomized)
{
    setObjectName(toCustomized ? QStringLiteral("customizedSettingsTab") : QStringLiteral("basicModeTab"));
    setAccessibleName(Caption());
}

QString CEmptyPropertyPage::Caption() const
{
    return m_toCustomized ? tr("Customized Settings") : tr("Basic Mode");
}

bool CEmptyPropertyPage::OnSetActive()
{
    emit switchRequested();
    // False refuses the activation; the queued signal does the switch later.
    return false;
}

} // namespace Settings
