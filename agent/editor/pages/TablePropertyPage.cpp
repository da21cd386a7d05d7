#include "agent/editor/pages/TablePropertyPage.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/policy/Settings.h"
#include "agent/reports/LabelCatalogue.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace Settings {

namespace {

// A group of check boxes longer than this is laid out in two columns.
constexpr int kSingleColumnLimit = 8;

struct PlacedControl {
    const PageControl* control;
    IProperty* property;
    QString group;
    QString label;
};

// The page's controls in table order with their properties and catalogue texts. A control
// whose property the network does not know is left out (the table and the settings object
// disagree; the page tests catch it).
std::vector<PlacedControl> PlaceControls(const PageSpec& spec, CBasicSiteSettings& site)
{
    std::vector<PlacedControl> placed;
    for (const PageControl& control : spec.controls) {
        IProperty* property = site.Find(QString::fromLatin1(control.property));
        if (!property) {
            qWarning("Settings page %s: the network has no property %s", spec.className, control.property);
            continue;
        }
        const Reports::LabelEntry* entry = FindCatalogueEntry(spec, control.property);
        placed.push_back({ &control, property, entry ? QString::fromUtf16(entry->group) : QString(),
            entry ? QString::fromUtf16(entry->label) : QString() });
    }
    return placed;
}

// The name of a notification row as the page shows it: the catalogue's label of its "Email"
// box without the " (email)" that tells the two boxes apart in a report.
QString RowTitle(const QString& emailLabel)
{
    static const QString suffix = QStringLiteral(" (email)");
    return emailLabel.endsWith(suffix) ? emailLabel.chopped(suffix.size()) : emailLabel;
}

} // namespace

CTablePropertyPage::CTablePropertyPage(
    const PageSpec& spec, bool withLegend, EditorContext& context, QWidget* parent, bool finish)
    : CSettingsPropertyPage(PageCaption(spec), withLegend ? spec.templateWithLegend : spec.templateWithoutLegend,
        withLegend, context, parent)
    , m_spec(spec)
{
    setObjectName(QString::fromLatin1(spec.className));
    SetNetwork(PageNetwork(spec));
    m_bodyLayout = new QVBoxLayout(Body());
    if (CBasicSiteSettings* site = context.settings.SiteSettingsOf(PageNetwork(spec))) {
        if (spec.layout == PageLayout::NotificationRows)
            BuildNotificationRows(*site);
        else
            BuildGroups(*site);
    }
    m_bodyLayout->addStretch(1);
    if (finish)
        FinishPage();
}

QVBoxLayout* CTablePropertyPage::GroupLayout(const QString& title) const
{
    return m_groups.value(title);
}

QVBoxLayout* CTablePropertyPage::GroupFor(const QString& title)
{
    if (QVBoxLayout* layout = m_groups.value(title))
        return layout;
    auto* group = new QGroupBox(title, Body());
    auto* layout = new QVBoxLayout(group);
    m_bodyLayout->addWidget(group);
    m_groups.insert(title, layout);
    return layout;
}

QWidget* CTablePropertyPage::MakeControl(
    const PageControl& control, IProperty* property, const QString& text, const QString& accessibleName)
{
    QWidget* widget = nullptr;
    if (control.kind == ControlKind::CheckBox)
        widget = new CSettingsCheckBox(text, property, Context().settings);
    else
        widget = new CPropertyComboBox(control.combo, property, Context().settings);
    // A control the catalogue does not name (kept hidden) is known by its element name.
    QString name = accessibleName.isEmpty() ? text : accessibleName;
    if (name.isEmpty())
        name = QString::fromLatin1(control.property);
    Look::SetControlId(widget, control.controlId, name);
    return widget;
}

void CTablePropertyPage::BuildGroups(CBasicSiteSettings& site)
{
    const std::vector<PlacedControl> placed = PlaceControls(m_spec, site);

    // Groups in the order of their first control; each group's controls in table order.
    QStringList order;
    QHash<QString, std::vector<const PlacedControl*>> byGroup;
    for (const PlacedControl& item : placed) {
        if (!byGroup.contains(item.group))
            order << item.group;
        byGroup[item.group].push_back(&item);
    }

    for (const QString& title : order) {
        const auto& items = byGroup[title];
        // Controls the catalogue does not name (kept, hidden) go below the groups.
        QVBoxLayout* layout = title.isEmpty() ? m_bodyLayout : GroupFor(title);
        const bool allBoxes = std::all_of(items.begin(), items.end(),
            [](const PlacedControl* item) { return item->control->kind == ControlKind::CheckBox; });
        QGridLayout* columns = nullptr;
        if (allBoxes && int(items.size()) > kSingleColumnLimit) {
            columns = new QGridLayout;
            layout->addLayout(columns);
        }
        const int rows = (int(items.size()) + 1) / 2;
        for (int i = 0; i < int(items.size()); ++i) {
            const PlacedControl& item = *items[i];
            if (item.control->kind == ControlKind::CheckBox) {
                QWidget* box = MakeControl(*item.control, item.property, item.label);
                if (columns)
                    columns->addWidget(box, i % rows, i / rows);
                else
                    layout->addWidget(box);
                if (item.control->hidden) {
                    box->hide();
                    box->setEnabled(false);
                }
                continue;
            }
            // A list: its label on the left (word-wrapped), the list on the right.
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(item.label + QLatin1Char(':'));
            label->setWordWrap(true);
            QWidget* list = MakeControl(*item.control, item.property, item.label);
            list->setMinimumWidth(170);
            label->setBuddy(list);
            row->addWidget(label, 1);
            row->addWidget(list, 0, Qt::AlignVCenter);
            layout->addLayout(row);
        }
    }
}

void CTablePropertyPage::BuildNotificationRows(CBasicSiteSettings& site)
{
    const std::vector<PlacedControl> placed = PlaceControls(m_spec, site);
    QHash<QString, QGridLayout*> grids;
    QHash<QString, int> rowsInGroup;
    // The table lists each row's "Email" box and then its "Phone" box.
    for (std::size_t i = 0; i + 1 < placed.size(); i += 2) {
        const PlacedControl& email = placed[i];
        const PlacedControl& phone = placed[i + 1];
        const QString rowName = NotificationRowName(email.control->property);
        if (rowName.isEmpty() || NotificationRowName(phone.control->property) != rowName) {
            qWarning("Settings page %s: %s and %s do not make a notification row", m_spec.className,
                email.control->property, phone.control->property);
            continue;
        }
        QGridLayout* grid = grids.value(email.group);
        if (!grid) {
            grid = new QGridLayout;
            grid->setColumnStretch(2, 1);
            GroupFor(email.group)->addLayout(grid);
            grids.insert(email.group, grid);
        }
        const int row = rowsInGroup[email.group]++;
        // The boxes say only "Email" and "Phone"; their accessible names say which row.
        grid->addWidget(MakeControl(*email.control, email.property, QStringLiteral("Email"), email.label), row, 0);
        grid->addWidget(MakeControl(*phone.control, phone.property, QStringLiteral("Phone"), phone.label), row, 1);
        auto* name = new QLabel(RowTitle(email.label));
        name->setWordWrap(true);
        grid->addWidget(name, row, 2);
    }
}

} // namespace Settings
