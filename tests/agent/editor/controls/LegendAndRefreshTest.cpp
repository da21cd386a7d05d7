/*
 * Tests SiteValuesKnown, the colour legend dialog CColorsDlg, and SendRefresh. The legend test
 * finds the group box and the four colour squares by control id through Look::FindControl. It
 * checks each square's colour and painted fill, and that each label sits to the right of its
 * square on the same row, in top-down order. The refresh test nests controls at different depths
 * under the page, changes the values behind them, and expects one SendRefresh to update all of
 * them.
 */
#include "ControlsFixture.h"

#include "agent/editor/look/ControlIds.h"
#include "common/Branding.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace ControlsTest;
using namespace Settings;

namespace {

class ColorLegendAndRefresh : public ControlsFixture { };

} // namespace

TEST_F(ColorLegendAndRefresh, SiteValuesAreKnownOnlyForAStoredPolicyThatIsNotNew)
{
    // The policy is marked not new, but nothing is stored yet.
    m_settings.m_newPolicy = 0;
    EXPECT_FALSE(SiteValuesKnown(m_settings)) << "no stored policy";
    StorePolicy(QStringLiteral("Facebook"), false);
    EXPECT_FALSE(SiteValuesKnown(m_settings)) << "a new policy";
    m_settings.m_newPolicy = 0;
    EXPECT_TRUE(SiteValuesKnown(m_settings));
    // The stored policy belongs to Facebook, so switching the network makes the site values
    // unknown again.
    m_settings.m_orgName = QStringLiteral("Twitter");
    EXPECT_FALSE(SiteValuesKnown(m_settings)) << "the policy is stored for another network";
}

TEST_F(ColorLegendAndRefresh, TheLegendShowsTheFourColoursInOrderWithTheirTexts)
{
    CColorsDlg legend(QStringLiteral("LinkedIn"), m_page.get());
    auto* group = Look::FindControl<QGroupBox>(&legend, 1087);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Colors"));
    EXPECT_FALSE(group->accessibleName().isEmpty());

    // The product name is resolved the same way as the dialog's texts, and the assert catches a
    // placeholder left unresolved.
    const QString product = ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]"));
    ASSERT_FALSE(product.contains(QLatin1Char('[')));
    struct Row {
        int id;
        QColor color;
        QString text;
    };
    const Row rows[] = {
        { 1069, kGreen, "- LinkedIn settings is identical to " + product + " settings" },
        { 1070, kRed, "- LinkedIn settings is more restrictive than " + product + " settings" },
        { 1071, kBlue, "- LinkedIn settings is less restrictive than " + product + " settings" },
        { 1072, kBlack, QStringLiteral("- Cannot say if LinkedIn settings is more or less restrictive") },
    };
    // The legend is shown at least 500 pixels wide, so the geometry checks below use a real
    // layout.
    legend.resize(legend.sizeHint().expandedTo(QSize(500, 0)));
    legend.show();
    const QList<QLabel*> labels = group->findChildren<QLabel*>();
    // Labels are matched to rows by their order in findChildren.
    ASSERT_EQ(labels.size(), 4);
    int previousTop = -1;
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        auto* square = Look::FindControl<CColorSquare>(&legend, row.id);
        ASSERT_NE(square, nullptr);
        EXPECT_EQ(square->Color(), row.color);
        EXPECT_FALSE(square->accessibleName().isEmpty());
        // Filled with its colour inside a border.
        const QImage image = square->grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), row.color);
        if (row.color != kBlack) {
            EXPECT_NE(image.pixelColor(0, 0), row.color);
        }

        // Its text follows it on the same row; rows go down in order.
        QLabel* label = labels[i];
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(label->accessibleName(), row.text);
        EXPECT_GT(label->geometry().left(), square->geometry().right());
        // Vertical centres within 3 pixels count as the same row.
        EXPECT_LE(qAbs(label->geometry().center().y() - square->geometry().center().y()), 3);
        EXPECT_GT(square->geometry().top(), previousTop);
        previousTop = square->geometry().top();
    }
    legend.hide();
}

TEST_F(ColorLegendAndRefresh, SendRefreshReachesTheRootAndEveryNestedControl)
{
    // The checkbox sits two levels below the page and the combo one level below, so the refresh
    // must reach nested children.
    auto* group = new QWidget(m_page.get());
    auto* inner = new QWidget(group);
    IProperty* flag = Property(QStringLiteral("Facebook"), QStringLiteral("FNotes"));
    IProperty* audience = Property(QStringLiteral("Facebook"), QStringLiteral("ESkills"));
    SetValues(flag, 0, 0);
    SetValues(audience, FacebookPublic, FacebookPublic);
    auto* box = new CSettingsCheckBox(QStringLiteral("My notes"), flag, m_settings, inner);
    auto* combo = new CPropertyComboBox(ComboKind::Permission, audience, m_settings, group);

    SetValues(flag, 1, 0);
    SetValues(audience, FacebookOnlyMe, FacebookPublic);
    SendRefresh(m_page.get());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Only Me"));

    // The root itself is refreshed too.
    SetValues(flag, 0, 0);
    SendRefresh(box);
    EXPECT_FALSE(box->isChecked());
    // A null root: the test only needs this call to return without failing.
    SendRefresh(nullptr);
}
