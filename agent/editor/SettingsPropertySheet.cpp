/*
 * Builds and drives the settings sheet. The constructor creates the pages of both layouts once,
 * shows the customized layout, and adds the manage button and the share picture to the button row.
 * OnOpening then chooses the opening layout. SwitchLayout and RebuildPages only move the same
 * pages in and out of the tab row, keyed by m_basicMode, and then have every page re-read the
 * settings. LayoutButtons derives the buttons from the stored policy, the layout and the Privacy
 * Level page.
 */
#include "agent/editor/SettingsPropertySheet.h"

#include "agent/accounts/Scheduling.h"
#include "agent/editor/EmptyPropertyPage.h"
#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/dialogs/StaticFshare.h"
#include "agent/editor/look/ControlIds.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/editor/pages/BasicPropertyPage.h"
#include "agent/policy/PresetLevels.h"
#include "agent/policy/Settings.h"

#include "common/Branding.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace Settings {

namespace {

// Cancel is at least this wide; OK and "Manage Settings..." are sized after it.
constexpr int kMinCancelWidth = 75;
constexpr double kOkWidthFactor = 1.7;
constexpr int kManageWidthFactor = 2;
constexpr int kOkCancelGap = 5;
constexpr int kShareGap = 6;

// The account's update mode and e-mail flag are read once here; the sheet works on these copies,
// and ApplyPages writes them back on OK.
EditorContext MakeContext(CSettings& settings, IUrlOpener* urlOpener, IAdminPrompts* adminPrompts)
{
    CScheduling schedule;
    schedule.Load(settings.m_orgName, settings.m_id);
    EditorContext context { settings };
    context.autoApply = schedule.m_automatic;
    context.sendEmail = ReadSendEmail(settings.m_orgName, settings.m_id);
    context.urlOpener = urlOpener;
    context.adminPrompts = adminPrompts;
    return context;
}

} // namespace

CSettingsPropertySheet::CSettingsPropertySheet(const NetworkSheet& network, CSettings& settings, IUrlOpener* urlOpener,
    QWidget* parent, IAdminPrompts* adminPrompts)
    : CCustomPropertySheet(parent)
    , m_network(network)
    , m_context(MakeContext(settings, urlOpener, adminPrompts))
{
    const QString networkName = Network();
    setWindowTitle(
        tr("%1 Settings for %2 on %3")
            .arg(ReplaceBrandPlaceholders(QStringLiteral("[PRODUCTNAME]")), settings.m_userName, networkName));

    m_prompts.askUpdateMode = [this](int* automatic) {
        return Editor::AskUpdateMode(m_context.settings.m_orgName, m_context.settings.m_id, automatic, this);
    };
    m_prompts.askAboutCloseFriends = [this] { Editor::AskAboutCloseFriends(m_context.settings, this); };
    m_prompts.chooseFile = &ChoosePolicyFileWithDialog;

    // The pages of both layouts live as long as the sheet; a layout switch only moves them in
    // and out of the tab row.
    CSettingsPropertyPage* basicPage = CreateBasicPage(networkName, m_context, this);
    // qobject_cast yields null when the created page is no CBasicPropertyPage; the sheet then has
    // no Privacy Level page, and its basic layout holds only the Customized Settings tab.
    m_basicPage = qobject_cast<CBasicPropertyPage*>(basicPage);
    if (!m_basicPage)
        delete basicPage; // a page without levels cannot serve the basic layout
    m_basicModeTab = new CEmptyPropertyPage(0, this);
    m_customizedTab = new CEmptyPropertyPage(1, this);
    m_schedulingPage = CreateSchedulingPage(m_context, this);
    m_networkPages = CreateNetworkPages(networkName, m_context, this);
    // Only the network pages and these added by AddNetworkLayout enter the tab row, so the pages
    // that start outside it, all children of the sheet, are hidden first.
    for (QWidget* page : { static_cast<QWidget*>(m_basicPage), static_cast<QWidget*>(m_basicModeTab),
             static_cast<QWidget*>(m_customizedTab), static_cast<QWidget*>(m_schedulingPage) }) {
        if (page)
            page->hide();
    }
    for (CEmptyPropertyPage* tab : { m_basicModeTab, m_customizedTab })
        connect(tab, &CEmptyPropertyPage::switchRequested, this, &CSettingsPropertySheet::SwitchLayout,
            Qt::QueuedConnection);
    if (m_basicPage)
        connect(m_basicPage, &CBasicPropertyPage::levelChosen, this, &CSettingsPropertySheet::OnLevelChosen);
    AddNetworkLayout();

    // Measured once, before LayoutButtons may hide Cancel, so OK and the manage button keep the
    // same widths whether or not Cancel is shown.
    m_cancelWidth = std::max(CancelButton()->sizeHint().width(), kMinCancelWidth);
    CancelButton()->setFixedWidth(m_cancelWidth);
    ApplyButton()->hide();
    m_manageButton = new Look::CCustomButton(tr("Manage Settings..."), Body());
    Look::SetControlId(m_manageButton, kManageButtonId);
    m_manageButton->setFont(font());
    // Index 0 puts the manage button before the row's existing widgets.
    ButtonRow()->insertWidget(0, m_manageButton);
    connect(m_manageButton, &QPushButton::clicked, this, &CSettingsPropertySheet::ShowManageMenu);
    m_share = new Editor::CStaticFshare(urlOpener, Body());
    InsertBeforeOk(m_share, kShareGap);

    FinishSetup(networkName);
    LayoutButtons();
}

CSettingsPropertySheet::~CSettingsPropertySheet()
{
    // The pages refer to m_context, which is gone before QWidget deletes the children.
    for (CSettingsPropertyPage* page : m_networkPages)
        delete page;
    // Deleting a child also detaches it from the sheet, so QWidget does not delete these pages a
    // second time; the switch tabs do not use m_context and are left to QWidget.
    delete m_basicPage;
    delete m_schedulingPage;
}

void CSettingsPropertySheet::OnOpening(int* sheetMode)
{
    if (sheetMode && *sheetMode == 0) {
        // "Advanced..." in the policy dialog: the user asked for the customized layout. The
        // Privacy Level page still learns the network's levels for a later switch.
        if (m_basicPage)
            SendRefresh(m_basicPage);
    } else if (PageCount() > 1) {
        m_basicMode = 1;
        RebuildPages();
        RecalcPageSize();
    }
    if (sheetMode)
        *sheetMode = 1;
    LayoutButtons();
}

void CSettingsPropertySheet::SwitchLayout()
{
    if (PageCount() <= 1)
        return;
    m_basicMode = m_basicMode ? 0 : 1;
    RebuildPages();
    // The pages were not rebuilt, so they re-read what the other layout changed.
    SendRefresh(this);
    RecalcPageSize();
    LayoutButtons();
}

void CSettingsPropertySheet::AddNetworkLayout()
{
    AddPage(m_basicModeTab, m_basicModeTab->Caption());
    for (CSettingsPropertyPage* page : m_networkPages)
        AddPage(page, page->Caption());
    if (m_schedulingPage)
        AddPage(m_schedulingPage, m_schedulingPage->Caption());
    if (!m_networkPages.empty())
        SetActivePage(m_networkPages.front());
    else if (m_schedulingPage)
        SetActivePage(m_schedulingPage);
}

void CSettingsPropertySheet::RebuildPages()
{
    if (m_basicMode) {
        RemovePage(m_basicModeTab);
        RemovePage(m_schedulingPage);
        for (CSettingsPropertyPage* page : m_networkPages)
            RemovePage(page);
        if (m_basicPage)
            AddPage(m_basicPage, m_basicPage->Caption());
        AddPage(m_customizedTab, m_customizedTab->Caption());
        SetActivePage(m_basicPage);
    } else {
        RemovePage(m_customizedTab);
        RemovePage(m_schedulingPage);
        RemovePage(m_basicPage);
        AddNetworkLayout();
    }
}

int CSettingsPropertySheet::CancelWidth() const
{
    return m_cancelWidth;
}

void CSettingsPropertySheet::LayoutButtons()
{
    ApplyButton()->hide();
    // Without a stored policy, Cancel is hidden and its gap drops to 0.
    const bool cancelShown = m_context.settings.HasStoredPolicy();
    CancelButton()->setVisible(cancelShown);
    SetOkCancelGap(cancelShown ? kOkCancelGap : 0);

    OkButton()->setText(tr("Apply Settings"));
    OkButton()->setAccessibleName(OkButton()->text());
    // OK is 1.7 times Cancel's width, rounded: with Cancel at 75, OK gets lround(127.5) = 128.
    OkButton()->setFixedWidth(static_cast<int>(std::lround(kOkWidthFactor * CancelWidth())));
    // In the basic layout, OK needs a checked level on the Privacy Level page and stays off
    // without such a page; the customized layout always enables it.
    OkButton()->setEnabled(m_basicMode == 0 || (m_basicPage && m_basicPage->AnyLevelChecked()));

    // Twice Cancel's width: 150 with Cancel at 75.
    m_manageButton->setFixedWidth(kManageWidthFactor * CancelWidth());
    m_manageButton->setVisible(m_basicMode == 0);
}

bool CSettingsPropertySheet::PageMayActivate(QWidget* page)
{
    // Only the switch tabs can refuse, because their OnSetActive requests the other layout and
    // returns false.
    if (auto* tab = qobject_cast<CEmptyPropertyPage*>(page))
        return tab->OnSetActive();
    return true;
}

void CSettingsPropertySheet::OnPageActivated(QWidget* page)
{
    // The switch tabs are not CSettingsPropertyPage, so only real pages are told they became
    // active.
    if (auto* settingsPage = qobject_cast<CSettingsPropertyPage*>(page))
        settingsPage->OnSetActive();
}

std::unique_ptr<QMenu> CSettingsPropertySheet::BuildManageMenu()
{
    ManageMenuContent content;
    content.network = Network();
    content.menuId = m_network.menuId;
    content.newPolicy = m_context.settings.m_newPolicy != 0;
    // Read again each time the menu is built, so restore points created meanwhile are listed.
    content.restorePoints = CSettings::ListRestorePoints(m_context.settings.m_orgName, m_context.settings.m_id);
    return BuildManageSettingsMenu(content, this);
}

void CSettingsPropertySheet::ShowManageMenu()
{
    std::unique_ptr<QMenu> menu = BuildManageMenu();
    // The menu opens with its bottom-right corner at the button's top-right corner.
    const QPoint corner = m_manageButton->mapToGlobal(QPoint(m_manageButton->width(), 0));
    const QSize size = menu->sizeHint();
    const int command = CommandOf(menu->exec(corner - QPoint(size.width(), size.height())));
    if (command != 0)
        RunCommand(command);
}

void CSettingsPropertySheet::OnLevelChosen(int presetId)
{
    // The preset changes the shared settings object, so every page re-reads it, and OK is
    // re-evaluated because a level may now be checked.
    m_context.settings.LoadPreset(presetId);
    SendRefresh(this);
    LayoutButtons();
}

std::unique_ptr<CSettingsPropertySheet> CreateSettingsSheet(
    CSettings& settings, int* sheetMode, QWidget* parent, IUrlOpener* urlOpener, IAdminPrompts* adminPrompts)
{
    const NetworkSheet* network = FindNetworkSheet(settings.m_orgName);
    // An unknown network builds nothing, which OpenSettingsEditor reports as 0.
    if (!network)
        return nullptr;
    auto sheet = std::make_unique<CSettingsPropertySheet>(*network, settings, urlOpener, parent, adminPrompts);
    sheet->OnOpening(sheetMode);
    return sheet;
}

} // namespace Settings
