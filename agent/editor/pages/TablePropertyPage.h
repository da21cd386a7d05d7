#pragma once

// A customized page of the settings editor, built from its row of the page table (PageTable.h)
// joined with the label catalogue: one group box per catalogue group, in each a row per
// control, every control bound to its property by element name and carrying its control id.

#include "agent/editor/pages/PageTable.h"
#include "agent/editor/pages/SettingsPropertyPage.h"

#include <QHash>

class QGroupBox;
class QVBoxLayout;

namespace Settings {

class CTablePropertyPage : public CSettingsPropertyPage {
    Q_OBJECT
public:
    // finish: whether the page is complete once the table is laid out; a subclass that adds
    // controls of its own passes false and calls FinishPage itself.
    CTablePropertyPage(
        const PageSpec& spec, bool withLegend, EditorContext& context, QWidget* parent = nullptr, bool finish = true);

    const PageSpec& Spec() const { return m_spec; }

protected:
    // The layout of the group box titled so; null when the page has no such group.
    QVBoxLayout* GroupLayout(const QString& title) const;

private:
    void BuildGroups(CBasicSiteSettings& site);
    void BuildNotificationRows(CBasicSiteSettings& site);
    QVBoxLayout* GroupFor(const QString& title);
    QWidget* MakeControl(
        const PageControl& control, IProperty* property, const QString& text, const QString& accessibleName = {});

    const PageSpec& m_spec;
    QVBoxLayout* m_bodyLayout = nullptr;
    QHash<QString, QVBoxLayout*> m_groups;
};

} // namespace Settings
