/*
 * Tests placeholder filling. Each case resets the registry and the cached brand string, then
 * writes a brand under the installer's key, so bracketed tokens become brand, product and network
 * names. A test window fills every kind of text it holds when setup finishes. It keeps the
 * templates, so a network switch refills from them rather than from the last filled text. It
 * leaves alone text that code wrote without tokens, and it picks up templates that code writes
 * later. Free menus are filled only on request, by ReplaceMenuPlaceholders.
 */
#include "LookTestSupport.h"

#include "agent/editor/look/CustomButton.h"
#include "agent/editor/look/Placeholders.h"
#include "common/Branding.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Each case has its own registry; the brand "Acme" is written where the installer puts it, so
// the product names come through the same path as in the programs.
class PlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both caches are reset before writing so the brand is read from this case's registry, not
        // from one cached by an earlier case.
        Platform::RegistryResetForTesting();
        COemString::ResetForTesting();
        Platform::CRegKey key;
        ASSERT_EQ(
            key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel")), Platform::ERROR_SUCCESS);
        // ASSERT in SetUp stops the case if the brand cannot be written, since every expectation
        // depends on it.
        ASSERT_EQ(key.SetStringValue(QStringLiteral("Brand"), QStringLiteral("Acme")), Platform::ERROR_SUCCESS);
    }
    void TearDown() override
    {
        // The cached brand is dropped before the registry it was read from is cleared.
        COemString::ResetForTesting();
        Platform::RegistryResetForTesting();
    }

    LumiveilTest::TestEnvironment m_env;
};

TEST_F(PlaceholdersTest, LoadPlaceholderStringFillsBrandAndNetwork)
{
    // The full product name carries the registry brand in front of the product name.
    EXPECT_EQ(Look::LoadPlaceholderString(QStringLiteral("[FULLPRODUCTNAME] for [ORGNAME]"), QStringLiteral("Twitter")),
        QStringLiteral("Acme Lumiveil for Twitter"));
    // With an empty network, [ORGNAME] is kept as literal text while [PRODUCTNAME] is still
    // filled.
    EXPECT_EQ(Look::LoadPlaceholderString(QStringLiteral("[PRODUCTNAME] for [ORGNAME]"), QString()),
        QStringLiteral("Lumiveil for [ORGNAME]"))
        << "without a network [ORGNAME] stays";
    // Unknown bracketed tokens pass through unchanged.
    EXPECT_EQ(Look::LoadPlaceholderString(QStringLiteral("plain [x] text"), QStringLiteral("Twitter")),
        QStringLiteral("plain [x] text"));
}

// These are also the items of the networks combo; they hold no token and must come through every
// switch unchanged.
const QStringList kNetworks
    = { QStringLiteral("Facebook"), QStringLiteral("LinkedIn"), QStringLiteral("Twitter"), QStringLiteral("Google+") };

// A window with every kind of text the agent writes placeholders into.
struct Window {
    LookTest::CTestDlg dialog;
    QLabel* label;
    Look::CCustomButton* button;
    QGroupBox* group;
    QLineEdit* edit;
    QComboBox* combo;
    QTabWidget* tabs;
    QToolButton* tool;
    QMenu* menu;
    QMenu* subMenu;
    QLabel* codeLabel;
    QComboBox* networks;

    // Nothing is filled here; filling happens only when a test calls Finish or SetNetwork.
    Window()
    {
        auto* layout = new QVBoxLayout(dialog.Body());
        dialog.setWindowTitle(QStringLiteral("[FULLPRODUCTNAME] - [ORGNAME]"));
        label = new QLabel(QStringLiteral("Protect your [ORGNAME] account with [PRODUCTNAME]."));
        button = new Look::CCustomButton(QStringLiteral("Log in to [ORGNAME]"));
        group = new QGroupBox(QStringLiteral("[ORGNAME] account"));
        edit = new QLineEdit;
        edit->setPlaceholderText(QStringLiteral("Your [ORGNAME] e-mail"));
        combo = new QComboBox;
        combo->addItems({ QStringLiteral("Stay on [ORGNAME]"), QStringLiteral("Other") });
        tabs = new QTabWidget;
        tabs->addTab(new QWidget, QStringLiteral("[ORGNAME] settings"));
        tabs->addTab(new QWidget, QStringLiteral("Schedule"));
        tool = new QToolButton;
        // The menu hangs off the tool button rather than the layout, so filling has to reach the
        // button's menu and its submenu.
        menu = new QMenu(tool);
        menu->addAction(QStringLiteral("Open [ORGNAME]"));
        subMenu = menu->addMenu(QStringLiteral("More on [ORGNAME]"));
        subMenu->addAction(QStringLiteral("About [PRODUCTNAME] for [ORGNAME]"));
        tool->setMenu(menu);
        // Starts empty; the test later writes a network name into it directly, to check that text
        // without tokens is not rewritten.
        codeLabel = new QLabel;
        networks = new QComboBox;
        networks->addItems(kNetworks);
        for (QWidget* w :
            std::initializer_list<QWidget*> { label, button, group, edit, combo, tabs, tool, codeLabel, networks })
            layout->addWidget(w);
        label->setAccessibleName(QStringLiteral("[ORGNAME] notice"));
        label->setToolTip(QStringLiteral("About [ORGNAME]"));
    }
};

// Checks every templated text against one network, and checks that the combo item and tab that
// hold no token stay as they were.
void ExpectShows(const Window& w, const QString& network)
{
    SCOPED_TRACE(network.toStdString());
    EXPECT_EQ(w.dialog.windowTitle(), QStringLiteral("Acme Lumiveil - ") + network);
    EXPECT_EQ(w.label->text(), QStringLiteral("Protect your %1 account with Lumiveil.").arg(network));
    EXPECT_EQ(w.label->accessibleName(), network + QStringLiteral(" notice"));
    EXPECT_EQ(w.label->toolTip(), QStringLiteral("About ") + network);
    EXPECT_EQ(w.button->text(), QStringLiteral("Log in to ") + network);
    EXPECT_EQ(w.group->title(), network + QStringLiteral(" account"));
    EXPECT_EQ(w.edit->placeholderText(), QStringLiteral("Your %1 e-mail").arg(network));
    EXPECT_EQ(w.combo->itemText(0), QStringLiteral("Stay on ") + network);
    EXPECT_EQ(w.combo->itemText(1), QStringLiteral("Other"));
    EXPECT_EQ(w.tabs->tabText(0), network + QStringLiteral(" settings"));
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("Schedule"));
    EXPECT_EQ(w.menu->actions().at(0)->text(), QStringLiteral("Open ") + network);
    EXPECT_EQ(w.subMenu->title(), QStringLiteral("More on ") + network);
    EXPECT_EQ(w.subMenu->actions().at(0)->text(), QStringLiteral("About Lumiveil for ") + network);
    QStringList listed;
    for (int i = 0; i < w.networks->count(); ++i)
        listed << w.networks->itemText(i);
    EXPECT_EQ(listed, kNetworks) << "a list of networks keeps every name";
}

TEST_F(PlaceholdersTest, WindowSwitchesNetworksAndKeepsItsTemplates)
{
    Window w;
    // Finish runs the dialog's setup with the first network, which fills the templates for the
    // first time.
    w.dialog.Finish(QStringLiteral("Facebook"));
    ExpectShows(w, QStringLiteral("Facebook"));
    // A text the window's code wrote with the network's name already in it.
    w.codeLabel->setText(QStringLiteral("Signed in to Facebook"));

    // Coming back to the first network proves the templates were kept, because after a fill no
    // token is left in the visible text to replace.
    for (const char* network : { "LinkedIn", "Twitter", "Facebook", "Google+" }) {
        w.dialog.SetNetwork(QString::fromLatin1(network));
        ExpectShows(w, QString::fromLatin1(network));
        // The text written by code keeps its original name through every switch.
        EXPECT_EQ(w.codeLabel->text(), QStringLiteral("Signed in to ") + QLatin1String(network));
    }

    // Code writes a new template; the next switch fills it rather than the old one.
    w.button->setText(QStringLiteral("Leave [ORGNAME]"));
    // The new template was written after the last fill, so the switch must take it as the template
    // rather than refilling the old one.
    w.dialog.SetNetwork(QStringLiteral("Twitter"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Leave Twitter"));
    w.dialog.SetNetwork(QStringLiteral("LinkedIn"));
    EXPECT_EQ(w.button->text(), QStringLiteral("Leave LinkedIn"));
}

TEST_F(PlaceholdersTest, TabsAddedLaterAndFreeMenusAreFilled)
{
    Window w;
    w.dialog.Finish(QStringLiteral("Facebook"));
    // Inserting at index 0 moves the settings tab to index 1; its template has to follow the page,
    // not the index.
    w.tabs->insertTab(0, new QWidget, QStringLiteral("About [ORGNAME]"));
    w.dialog.SetNetwork(QStringLiteral("Twitter"));
    EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("About Twitter"));
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("Twitter settings")) << "the template moved with its page";

    // A menu outside any dialog is filled only by the explicit ReplaceMenuPlaceholders call,
    // including its submenu's title and items.
    QMenu tray;
    tray.addAction(QStringLiteral("Open [PRODUCTNAME] for [ORGNAME]"));
    tray.addMenu(QStringLiteral("[ORGNAME] accounts"))->addAction(QStringLiteral("Forget [ORGNAME]"));
    // Calls with changing names show that the menu keeps its templates between fills.
    for (const char* network : { "Facebook", "LinkedIn", "Twitter" }) {
        const QString name = QString::fromLatin1(network);
        Look::ReplaceMenuPlaceholders(&tray, name);
        EXPECT_EQ(tray.actions().at(0)->text(), QStringLiteral("Open Lumiveil for ") + name);
        EXPECT_EQ(tray.actions().at(1)->menu()->title(), name + QStringLiteral(" accounts"));
        EXPECT_EQ(tray.actions().at(1)->menu()->actions().at(0)->text(), QStringLiteral("Forget ") + name);
    }
}

} // namespace
