#pragma once

// The Facebook App List page: the defaults for new apps, and the list of the apps the account
// has authorised with two in-place editors (who can see the app's posts, whether it keeps its
// nonrequired interactions) that sit over the selected row's cells.

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/pages/TablePropertyPage.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace Settings {

class CFacebookSettings;
struct CAppEntry;

// The app entries of the Facebook settings as a table: "App", "Interactions", "Who can see".
class CAppsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { AppColumn = 0, InteractionsColumn = 1, WhoCanSeeColumn = 2, ColumnCount = 3 };

    CAppsListModel(CSettings& settings, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The entries changed (a preset, a restore point, an import).
    void Reload();
    // An in-place editor changed a value of the row.
    void RowChanged(int row);

    // The texts of the two value columns.
    static QString InteractionText(int value);
    static QString WhoCanSeeText(int value);

private:
    const CAppEntry* Entry(int row) const;

    CSettings& m_settings;
    // Read once per reload: whether the site values are known reads the stored policy.
    bool m_siteValuesKnown = false;
};

// The list of apps with its in-place editors. The editors are children of the list's viewport:
// they scroll with the rows and hide while their row is out of view.
class CAppsListCtrl : public QTableView, public IRefreshTarget {
    Q_OBJECT
public:
    static constexpr int kListId = 1059;
    static constexpr int kPermissionEditorId = 1032;
    static constexpr int kInteractionEditorId = 1033;

    CAppsListCtrl(CSettings& settings, QWidget* parent = nullptr);

    CAppsListModel* Model() const { return m_model; }
    // The selected row; -1 for none.
    int SelectedRow() const { return m_selected; }
    // Selects a row (as a click does) and puts the editors over its cells.
    void SelectRow(int row);
    CPropertyComboBox* PermissionEditor() const { return m_permission; }
    CPropertyComboBox* InteractionEditor() const { return m_interaction; }

    // Repaints the list with the settings' current values.
    void RefreshFromSettings() override;

    // The selected row's background: the highlight colour lightened by 85 % towards white.
    static QColor SelectedRowColor(const QPalette& palette);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void PlaceEditors();

    CSettings& m_settings;
    CAppsListModel* m_model = nullptr;
    CPropertyComboBox* m_permission = nullptr;
    CPropertyComboBox* m_interaction = nullptr;
    int m_selected = -1;
};

class CAppListPropertyPage : public CTablePropertyPage {
    Q_OBJECT
public:
    CAppListPropertyPage(const PageSpec& spec, bool withLegend, EditorContext& context, QWidget* parent = nullptr);
    CAppsListCtrl* List() const { return m_list; }

private:
    CAppsListCtrl* m_list = nullptr;
};

} // namespace Settings
