/*
 * Shows the Facebook apps of the settings as a three-column table: the app, its interactions
 * choice and who can see it. The model reads each row straight from m_settings.m_facebook.m_apps
 * and colours the value columns by comparing wanted and site values. The view keeps two property
 * combo boxes over the selected row's value cells and binds them to that row's properties. The
 * page puts the list into the group box of the property named by kListGroupProperty.
 */
#include "agent/editor/pages/AppListPage.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/policy/Settings.h"
#include "agent/reports/LabelCatalogue.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Settings {

namespace {

// The property the list sits above: its group box holds the list.
constexpr const char* kListGroupProperty = "FRemoveAllNonrequired";

// Paints the selected row in a light tint of the highlight colour, keeping each cell's own
// text colour (the comparison colours must stay readable on the selected row).
class CSelectedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Clearing the selected flag keeps the style from painting its highlight and highlighted text
    // colour; the tinted background stands in for it, so the ForegroundRole colour stays visible.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            option->state &= ~QStyle::State_Selected;
            option->backgroundBrush = CAppsListCtrl::SelectedRowColor(option->palette);
        }
    }
};

} // namespace

// The model

CAppsListModel::CAppsListModel(CSettings& settings, QObject* parent)
    : QAbstractTableModel(parent)
    , m_settings(settings)
{
    Reload();
}

void CAppsListModel::Reload()
{
    // A reset makes views drop every index. It is needed whenever the entries may have changed,
    // since rowCount reads their size directly.
    beginResetModel();
    m_siteValuesKnown = SiteValuesKnown(m_settings);
    endResetModel();
}

void CAppsListModel::RowChanged(int row)
{
    // Out-of-range rows, including -1 when nothing is selected, are ignored.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int CAppsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_settings.m_facebook.m_apps.size());
}

int CAppsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const CAppEntry* CAppsListModel::Entry(int row) const
{
    const auto& apps = m_settings.m_facebook.m_apps;
    // Returns null for any row outside the entries, so data returns an empty value for it.
    return row >= 0 && row < int(apps.size()) ? &apps[std::size_t(row)] : nullptr;
}

QString CAppsListModel::InteractionText(int value)
{
    // Only 1 means nonrequired; every other value, including 0, reads "Required only".
    return value == 1 ? QStringLiteral("Nonrequired") : QStringLiteral("Required only");
}

QString CAppsListModel::WhoCanSeeText(int value)
{
    return FacebookPermissionDisplayText(EFacebookPermission(value));
}

QVariant CAppsListModel::data(const QModelIndex& index, int role) const
{
    const CAppEntry* entry = Entry(index.row());
    if (!entry)
        return {};
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case AppColumn:
            return entry->m_name;
        case InteractionsColumn:
            return InteractionText(entry->m_FNonrequired.m_policy);
        case WhoCanSeeColumn:
            return WhoCanSeeText(entry->m_ECanSee.m_policy);
        }
        return {};
    }
    if (role == Qt::ForegroundRole) {
        // The interactions text is greyed whenever the app's site value is 0, whether or not site
        // values are known. Otherwise both value columns take the comparison colour only when site
        // values are known, and the default text colour when they are not.
        if (column == InteractionsColumn) {
            // An app that holds no nonrequired interactions has nothing to choose here.
            if (entry->m_FNonrequired.m_site == 0)
                return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            if (m_siteValuesKnown) {
                const int wanted = entry->m_FNonrequired.m_policy;
                const int site = entry->m_FNonrequired.m_site;
                return ColorFromRef(entry->m_FNonrequired.CompareColor(&wanted, &site));
            }
        }
        if (column == WhoCanSeeColumn && m_siteValuesKnown) {
            const int wanted = entry->m_ECanSee.m_policy;
            const int site = entry->m_ECanSee.m_site;
            return ColorFromRef(entry->m_ECanSee.CompareColor(&wanted, &site));
        }
    }
    return {};
}

QVariant CAppsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers have text; the vertical header is hidden anyway.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case AppColumn:
        return QStringLiteral("App");
    case InteractionsColumn:
        return QStringLiteral("Interactions");
    case WhoCanSeeColumn:
        return QStringLiteral("Who can see");
    }
    return {};
}

// The list

CAppsListCtrl::CAppsListCtrl(CSettings& settings, QWidget* parent)
    : QTableView(parent)
    , m_settings(settings)
{
    // The model and delegate are children of the view, which deletes them.
    m_model = new CAppsListModel(settings, this);
    setModel(m_model);
    setItemDelegate(new CSelectedRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    setMinimumHeight(160);

    // The editors are first bound to the defaults for new apps only to take their measure
    // (the value columns are as wide as their editors); until a row is selected they are bound
    // to nothing, so no property has a second control on the page.
    CFacebookSettings& facebook = settings.m_facebook;
    // The editors are children of the viewport, whose coordinates visualRect uses, so
    // setGeometry(cell) lays them exactly over a cell.
    m_permission
        = new CPropertyComboBox(ComboKind::Permission, &facebook.m_EDefWhoCanSeeApps, settings, viewport(), false);
    m_interaction
        = new CPropertyComboBox(ComboKind::Interaction, &facebook.m_FDefRemoveNonrequired, settings, viewport(), false);
    Look::SetControlId(m_permission, kPermissionEditorId, QStringLiteral("Who can see"));
    Look::SetControlId(m_interaction, kInteractionEditorId, QStringLiteral("Interactions"));
    horizontalHeader()->setSectionResizeMode(CAppsListModel::AppColumn, QHeaderView::Stretch);
    setColumnWidth(CAppsListModel::InteractionsColumn, m_interaction->sizeHint().width());
    setColumnWidth(CAppsListModel::WhoCanSeeColumn, m_permission->sizeHint().width());
    // Rows are as tall as the taller editor, so an editor fits its cell.
    verticalHeader()->setDefaultSectionSize(
        qMax(m_permission->sizeHint().height(), m_interaction->sizeHint().height()));
    m_permission->Bind(nullptr);
    m_interaction->Bind(nullptr);
    m_permission->hide();
    m_interaction->hide();
    // After the user picks a value, the selected row is repainted so its comparison colours follow
    // the new wanted value.
    for (CPropertyComboBox* editor : { m_permission, m_interaction })
        connect(editor, &QComboBox::activated, this, [this] { m_model->RowChanged(m_selected); });

    // Clicks and keyboard moves both reach SelectRow. It calls setCurrentIndex only when the row
    // differs, so the currentRowChanged it causes comes back with the same row and sets nothing.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { SelectRow(index.row()); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) { SelectRow(current.isValid() ? current.row() : -1); });
    // Column widths move the cells, so the editors are placed again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceEditors(); });
}

QColor CAppsListCtrl::SelectedRowColor(const QPalette& palette)
{
    // The same tint as the current item of an open property list.
    return CurrentItemBackground(palette);
}

void CAppsListCtrl::SelectRow(int row)
{
    // An out-of-range row counts as no selection.
    if (row < 0 || row >= m_model->rowCount())
        row = -1;
    m_selected = row;
    CFacebookSettings& facebook = m_settings.m_facebook;
    if (row >= 0) {
        CAppEntry& entry = facebook.m_apps[std::size_t(row)];
        // The editors are bound to the properties of the entry in m_apps. After the entries are
        // replaced they must be bound again, which RefreshFromSettings does through SelectRow.
        m_permission->Bind(&entry.m_ECanSee);
        m_interaction->Bind(&entry.m_FNonrequired);
        if (currentIndex().row() != row)
            setCurrentIndex(m_model->index(row, CAppsListModel::AppColumn));
    } else {
        m_permission->Bind(nullptr);
        m_interaction->Bind(nullptr);
    }
    PlaceEditors();
}

void CAppsListCtrl::PlaceEditors()
{
    const auto place = [this](QWidget* editor, int column) {
        if (m_selected < 0) {
            editor->hide();
            return;
        }
        // Hidden while no row is selected; otherwise each editor covers its cell.
        const QRect cell = visualRect(m_model->index(m_selected, column));
        // Only over a row that is wholly within the visible rows.
        if (cell.isEmpty() || cell.top() < 0 || cell.bottom() >= viewport()->height()) {
            editor->hide();
            return;
        }
        editor->setGeometry(cell);
        editor->show();
    };
    place(m_permission, CAppsListModel::WhoCanSeeColumn);
    place(m_interaction, CAppsListModel::InteractionsColumn);
}

void CAppsListCtrl::RefreshFromSettings()
{
    // The row is saved before Reload resets the model.
    const int selected = m_selected;
    m_model->Reload();
    // A preset or restore point may have replaced the entries; keep the selection only while
    // its row still exists.
    SelectRow(selected < m_model->rowCount() ? selected : -1);
    // Repaints the cells so their texts and colours show the reloaded values.
    viewport()->update();
}

void CAppsListCtrl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // The editors are widgets, not painted cells, so a resize or scroll does not move them; they
    // are placed again after each.
    PlaceEditors();
}

void CAppsListCtrl::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    PlaceEditors();
}

// The page

CAppListPropertyPage::CAppListPropertyPage(
    const PageSpec& spec, bool withLegend, EditorContext& context, QWidget* parent)
    : CTablePropertyPage(spec, withLegend, context, parent, false)
{
    // Created without a parent; inserting it into a layout gives it one.
    m_list = new CAppsListCtrl(context.settings);
    const Reports::LabelEntry* entry = FindCatalogueEntry(spec, kListGroupProperty);
    // When the catalogue has no entry for the property, the group name is empty.
    const QString group = entry ? QString::fromUtf16(entry->group) : QString();
    Look::SetControlId(m_list, CAppsListCtrl::kListId, group);
    // Goes first in the property's group box when GroupLayout finds one for the group, otherwise
    // at the end of the page body.
    if (QVBoxLayout* layout = GroupLayout(group))
        layout->insertWidget(0, m_list);
    else
        Body()->layout()->addWidget(m_list);
    // Called only after the list is in its layout.
    FinishPage();
}

} // namespace Settings
