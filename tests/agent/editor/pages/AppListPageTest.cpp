// The Facebook App List page: the list of app entries, its colours, and the two in-place
// editors bound to the selected app.

#include "PagesFixture.h"

#include "agent/editor/look/ControlIds.h"
#include "agent/editor/pages/AppListPage.h"
#include "agent/editor/pages/SettingsPropertyPage.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

using namespace Settings;

namespace {

// Builds a network's pages from the fixture's settings and context, then finds the App List page's
// list control by its id.
class AppListPageTest : public PagesTest {
protected:
    // Every case works on the Facebook account's settings.
    void SetUp() override { UseAccount(QStringLiteral("Facebook")); }

    // An app as the applications action leaves it: site and wanted values read from the site.
    void AddApp(const QString& name, EFacebookPermission canSee, int nonrequired)
    {
        // Appends to the settings the pages read; every case adds its apps before calling
        // MakeList.
        CAppEntry& app = settings.m_facebook.m_apps.emplace_back();
        app.m_name = name;
        // Site, wanted and stored values start equal, so nothing differs until a test changes one
        // of them.
        app.m_ECanSee.m_site = app.m_ECanSee.m_policy = app.m_ECanSee.m_stored = canSee;
        app.m_FNonrequired.m_site = app.m_FNonrequired.m_policy = app.m_FNonrequired.m_stored = nonrequired;
    }

    CAppsListCtrl* MakeList()
    {
        // Creates the whole page list for the network and keeps only the page captioned App List.
        const PageList pages = CreateNetworkPages(QStringLiteral("Facebook"), context, parent.get());
        for (CSettingsPropertyPage* page : pages) {
            if (page->Caption() == QLatin1String("App List")) {
                m_page = page;
                // m_page is set only when the page is found; callers assert on the returned list
                // before they use m_page.
                return Look::FindControl<CAppsListCtrl>(page, 1059);
            }
        }
        // nullptr when no page has that caption; the tests catch this with ASSERT_NE.
        return nullptr;
    }

    QVariant Cell(CAppsListCtrl* list, int row, int column, int role = Qt::DisplayRole)
    {
        // Reads straight from the model, so results do not depend on the list being shown or
        // painted.
        return list->model()->data(list->model()->index(row, column), role);
    }

    // The page found by the last MakeList, used to look up its other controls and to show it.
    CSettingsPropertyPage* m_page = nullptr;
};

TEST_F(AppListPageTest, RowsShowTheAppEntries)
{
    AddApp(QStringLiteral("Farm Town"), FacebookFriends, 1);
    AddApp(QStringLiteral("Quiz"), FacebookOnlyMe, 0);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 2);
    ASSERT_EQ(list->model()->columnCount(), 3);
    const QStringList headers = { "App", "Interactions", "Who can see" };
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
    EXPECT_EQ(Cell(list, 0, 0).toString(), QStringLiteral("Farm Town"));
    // A nonrequired value of 1 reads "Nonrequired" and 0 reads "Required only", as the second row
    // shows.
    EXPECT_EQ(Cell(list, 0, 1).toString(), QStringLiteral("Nonrequired"));
    EXPECT_EQ(Cell(list, 0, 2).toString(), QStringLiteral("Friends"));
    EXPECT_EQ(Cell(list, 1, 0).toString(), QStringLiteral("Quiz"));
    EXPECT_EQ(Cell(list, 1, 1).toString(), QStringLiteral("Required only"));
    EXPECT_EQ(Cell(list, 1, 2).toString(), QStringLiteral("Only Me"));
    // The page's other controls.
    for (int id : { 1065, 1066, 1031 })
        EXPECT_NE(Look::FindControl(m_page, id), nullptr) << id;
}

TEST_F(AppListPageTest, ClickingARowBindsAndPlacesTheEditors)
{
    AddApp(QStringLiteral("Farm Town"), FacebookFriends, 1);
    AddApp(QStringLiteral("Quiz"), FacebookOnlyMe, 1);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    // Shown so the editors' visibility and geometry are real; before any row is selected both
    // editors are hidden and no row is selected.
    ShowWindow(m_page, QSize(640, 520));
    CPropertyComboBox* permission = Look::FindControl<CPropertyComboBox>(list, 1032);
    CPropertyComboBox* interaction = Look::FindControl<CPropertyComboBox>(list, 1033);
    // The editors found as children of the list by id are the same objects the list hands out.
    ASSERT_EQ(permission, list->PermissionEditor());
    ASSERT_EQ(interaction, list->InteractionEditor());
    EXPECT_EQ(permission->Kind(), ComboKind::Permission);
    EXPECT_EQ(interaction->Kind(), ComboKind::Interaction);
    EXPECT_FALSE(permission->isVisible());
    EXPECT_EQ(list->SelectedRow(), -1);

    const QRect row1 = list->visualRect(list->model()->index(1, 0));
    // Clicking a row's centre selects it, binds both editors to that app's properties and lays
    // them over the row's cells.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    EXPECT_EQ(list->SelectedRow(), 1);
    CAppEntry& quiz = settings.m_facebook.m_apps[1];
    // The editors hold the addresses of the selected entry's properties, so a choice lands in the
    // settings directly.
    EXPECT_EQ(permission->GetProperty(), &quiz.m_ECanSee);
    EXPECT_EQ(interaction->GetProperty(), &quiz.m_FNonrequired);
    EXPECT_TRUE(permission->isVisible());
    EXPECT_TRUE(interaction->isVisible());
    EXPECT_EQ(permission->geometry(), list->visualRect(list->model()->index(1, CAppsListModel::WhoCanSeeColumn)));
    EXPECT_EQ(interaction->geometry(), list->visualRect(list->model()->index(1, CAppsListModel::InteractionsColumn)));

    // Choosing in the editor changes the app's wanted value and the row's text.
    const int friendsIndex = permission->findText(QStringLiteral("Friends"));
    ASSERT_GE(friendsIndex, 0);
    permission->setCurrentIndex(friendsIndex);
    // setCurrentIndex does not emit activated, so the signal is emitted here to run the editor's
    // handler as a user choice would.
    emit permission->activated(friendsIndex);
    // The choice is written to the wanted value, m_policy, and the model shows it at once.
    EXPECT_EQ(quiz.m_ECanSee.m_policy, FacebookFriends);
    EXPECT_EQ(Cell(list, 1, CAppsListModel::WhoCanSeeColumn).toString(), QStringLiteral("Friends"));
}

TEST_F(AppListPageTest, InteractionEditorIsDisabledForAnAppWithoutNonrequiredInteractions)
{
    AddApp(QStringLiteral("Keeps extras"), FacebookFriends, 1);
    AddApp(QStringLiteral("Holds none"), FacebookFriends, 0);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    // The enabled state follows the selected app's nonrequired value, 1 enabling and 0 disabling;
    // selecting row 0 again shows it is set anew on each selection.
    list->SelectRow(0);
    EXPECT_TRUE(list->InteractionEditor()->isEnabled());
    list->SelectRow(1);
    EXPECT_FALSE(list->InteractionEditor()->isEnabled());
    list->SelectRow(0);
    EXPECT_TRUE(list->InteractionEditor()->isEnabled());
}

TEST_F(AppListPageTest, CellsAreColouredOnlyWhenSiteValuesAreKnown)
{
    AddApp(QStringLiteral("Keeps extras"), FacebookFriends, 1);
    AddApp(QStringLiteral("Holds none"), FacebookFriends, 0);
    {
        // No stored policy: default text colour, except the grey of an app holding nothing.
        CAppsListCtrl* list = MakeList();
        ASSERT_NE(list, nullptr);
        // No foreground value means the view's default text colour.
        EXPECT_FALSE(Cell(list, 0, CAppsListModel::WhoCanSeeColumn, Qt::ForegroundRole).isValid());
        EXPECT_FALSE(Cell(list, 0, CAppsListModel::InteractionsColumn, Qt::ForegroundRole).isValid());
        // An app with no nonrequired interactions is greyed with the palette's disabled text
        // colour even before any policy is stored.
        EXPECT_EQ(Cell(list, 1, CAppsListModel::InteractionsColumn, Qt::ForegroundRole).value<QColor>(),
            QApplication::palette().color(QPalette::Disabled, QPalette::Text));
    }
    // Site comparisons colour the cells only once a confirmed policy is stored; a fresh list is
    // built afterwards so its model reads the changed state.
    StoreConfirmedPolicy();
    // The site shows Public where Friends is wanted: the site is less restrictive.
    CAppEntry& app = settings.m_facebook.m_apps[0];
    app.m_ECanSee.m_site = FacebookPublic;
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    const int wanted = app.m_ECanSee.m_policy;
    const int site = app.m_ECanSee.m_site;
    // The expected colour comes from the property's own comparison of the wanted value against the
    // site value, so the test fixes no colour; it only has to differ from black.
    const QColor expected = ColorFromRef(app.m_ECanSee.CompareColor(&wanted, &site));
    EXPECT_NE(expected, QColor(Qt::black));
    EXPECT_EQ(Cell(list, 0, CAppsListModel::WhoCanSeeColumn, Qt::ForegroundRole).value<QColor>(), expected);
    // The interaction values still match, so that cell shows kColorSame.
    EXPECT_EQ(Cell(list, 0, CAppsListModel::InteractionsColumn, Qt::ForegroundRole).value<QColor>(),
        ColorFromRef(kColorSame));
    // The grey of an app holding nothing still wins over the comparison colours.
    EXPECT_EQ(Cell(list, 1, CAppsListModel::InteractionsColumn, Qt::ForegroundRole).value<QColor>(),
        QApplication::palette().color(QPalette::Disabled, QPalette::Text));
}

TEST_F(AppListPageTest, SelectedRowIsPaintedInTheLightenedHighlight)
{
    QPalette palette;
    palette.setColor(QPalette::Highlight, QColor(0, 120, 215));
    const QColor light = CAppsListCtrl::SelectedRowColor(palette);
    // Worked: red 0 + 0.85 × 255 = 216.75 → 217; green 120 + 0.85 × 135 = 234.75 → 235; blue 215 +
    // 0.85 × 40 = 249.
    EXPECT_EQ(light, QColor(217, 235, 249)); // each channel c + 0.85 * (255 - c)

    AddApp(QStringLiteral("A"), FacebookFriends, 1);
    AddApp(QStringLiteral("B"), FacebookFriends, 1);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    // The palette is set before showing so the view paints with this highlight.
    list->setPalette(palette);
    ShowWindow(m_page, QSize(640, 520));
    list->SelectRow(0);
    const QImage image = list->viewport()->grab().toImage();
    const QRect cell = list->visualRect(list->model()->index(0, CAppsListModel::AppColumn));
    // Right end of the name cell: background only, no text.
    const QPoint probe(cell.right() - 4, cell.center().y());
    // The point is scaled by the device pixel ratio because grab() returns physical pixels while
    // visualRect is in logical ones.
    EXPECT_EQ(QColor(image.pixel(image.devicePixelRatio() * probe)), light);
    const QRect other = list->visualRect(list->model()->index(1, CAppsListModel::AppColumn));
    // The unselected row must not be painted in the lightened highlight.
    EXPECT_NE(QColor(image.pixel(image.devicePixelRatio() * QPoint(other.right() - 4, other.center().y()))), light);
}

TEST_F(AppListPageTest, EditorsFollowScrollingAndHideOutOfView)
{
    // Sixty rows let the list scroll far enough for row 1 to leave the view at the maximum.
    for (int i = 0; i < 60; ++i)
        AddApp(QStringLiteral("App %1").arg(i), FacebookFriends, 1);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    ShowWindow(m_page, QSize(640, 520));
    list->SelectRow(1);
    ASSERT_TRUE(list->PermissionEditor()->isVisible());

    // With the view at the bottom, row 1 is out of view, so both editors must hide instead of
    // floating over other rows.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    EXPECT_FALSE(list->PermissionEditor()->isVisible());
    EXPECT_FALSE(list->InteractionEditor()->isVisible());

    // Scrolling back brings row 1 into view; the editor must reappear exactly over the row's new
    // rectangle.
    list->verticalScrollBar()->setValue(1);
    EXPECT_TRUE(list->PermissionEditor()->isVisible());
    EXPECT_EQ(list->PermissionEditor()->geometry(),
        list->visualRect(list->model()->index(1, CAppsListModel::WhoCanSeeColumn)));
}

TEST_F(AppListPageTest, RefreshKeepsTheSelectionAndShowsNewValues)
{
    AddApp(QStringLiteral("A"), FacebookFriends, 1);
    AddApp(QStringLiteral("B"), FacebookFriends, 1);
    CAppsListCtrl* list = MakeList();
    ASSERT_NE(list, nullptr);
    list->SelectRow(1);
    // Changed behind the page; only the refresh should carry it to the model and the editor.
    settings.m_facebook.m_apps[1].m_ECanSee.m_policy = FacebookOnlyMe;
    // The refresh has to rebuild the rows without losing the selection and update the bound
    // editor's text.
    SendRefresh(m_page);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(Cell(list, 1, CAppsListModel::WhoCanSeeColumn).toString(), QStringLiteral("Only Me"));
    EXPECT_EQ(list->PermissionEditor()->currentText(), QStringLiteral("Only Me"));
}

} // namespace
