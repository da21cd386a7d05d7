// What the policy dialog does: the initial level, storing the selection, "Apply settings",
// "Advanced..." and the links.

#include "agent/desktop/login/NewPolicyDlg.h"

#include "agent/accounts/Scheduling.h"
#include "agent/app/FacebookApp.h"
#include "agent/app/PolicyLevels.h"
#include "agent/app/RunPrompts.h"
#include "agent/desktop/login/PolicyLevelTexts.h"
#include "agent/editor/dialogs/EditorDialogs.h"
#include "agent/editor/look/CustomControls.h"
#include "agent/policy/Settings.h"
#include "common/HelpLinks.h"

#include <QCheckBox>

namespace Desktop {

namespace {

// The two Facebook levels whose values depend on who the close friends are.
bool UsesCloseFriends(const QString& network, int presetId)
{
    return network == QLatin1String("Facebook") && (presetId == 158 || presetId == 159);
}

} // namespace

CNewPolicyDlg::CNewPolicyDlg(CFacebookApp& app, Settings::CSettings& settings, QWidget* parent, IUrlOpener* urlOpener)
    : Look::CCustomDlg(parent)
    , m_app(app)
    , m_settings(settings)
    , m_urlOpener(urlOpener)
    , m_network(settings.m_orgName)
    , m_form(PolicyDialogForm(settings.m_orgName))
{
    m_levels.SetNetwork(m_network);
    BuildControls();
    InitialiseSelection();
    Settings::CScheduling schedule;
    schedule.Load(m_network, m_settings.m_id);
    m_autoApply->setChecked(schedule.m_automatic != 0);
    FinishSetup(m_network);
}

CNewPolicyDlg::~CNewPolicyDlg() = default;

void CNewPolicyDlg::InitialiseSelection()
{
    m_levels.m_chosenPreset = 0;
    if (!m_settings.HasStoredPolicy()) {
        // A first policy: the recommended level is offered.
        m_levels.m_selected = Settings::kDefaultLevelIndex;
        if (m_levels.PresetOfSlot(m_levels.m_selected) != 0)
            m_levelButtons[m_levels.m_selected]->setChecked(true);
        return;
    }
    // A stored policy that equals a level shows that level; one edited by hand shows none.
    m_levels.m_selected = -1;
    for (int slot = 0; slot < int(m_levelButtons.size()); ++slot) {
        const int presetId = m_levels.PresetOfSlot(slot);
        if (presetId != 0 && m_settings.IsPreset(presetId))
            m_levelButtons[slot]->setChecked(true);
    }
}

int CNewPolicyDlg::SelectedLevel() const
{
    for (int slot = 0; slot < int(m_levelButtons.size()); ++slot) {
        if (m_levelButtons[slot]->isChecked() && m_levels.PresetOfSlot(slot) != 0)
            return slot;
    }
    return -1;
}

void CNewPolicyDlg::StoreSelection()
{
    m_levels.m_selected = SelectedLevel();
    m_levels.m_chosenPreset = m_levels.PresetOfSlot(m_levels.m_selected);
    Settings::CScheduling schedule;
    schedule.Load(m_network, m_settings.m_id);
    schedule.m_automatic = m_autoApply->isChecked() ? 1 : 0;
    if (!schedule.Save(m_network, m_settings.m_id))
        qWarning("The update mode of the %s account could not be saved.", qPrintable(m_network));
}

void CNewPolicyDlg::accept()
{
    int automatic = m_autoApply->isChecked() ? 1 : 0;
    // Cancelling the pre-apply notice leaves the user here to choose again.
    if (!Editor::AskUpdateMode(m_network, m_settings.m_id, &automatic, this))
        return;
    m_autoApply->setChecked(automatic != 0);
    StoreSelection();
    if (UsesCloseFriends(m_network, m_levels.m_chosenPreset))
        Editor::AskAboutCloseFriends(m_settings, this);
    if (m_levels.m_chosenPreset != 0 && !App::ApplyPolicyLevel(m_app, m_settings, m_levels.m_selected))
        qWarning("The preset %d of %s could not be applied.", m_levels.m_chosenPreset, qPrintable(m_network));
    done(App::IDOK);
}

void CNewPolicyDlg::reject()
{
    done(App::IDCANCEL);
}

void CNewPolicyDlg::OnAdvanced()
{
    // The editor that follows reads the site, so the notice before reading comes first; its
    // answer does not stop the run.
    Editor::CPreLoginPrompt notice(this);
    notice.DoModal(m_network);
    m_app.m_sheetMode = 0;
    StoreSelection();
    done(kAdvancedResult);
}

void CNewPolicyDlg::OpenHelp()
{
    const CHelpSupportManager help(m_urlOpener);
    if (!help.OpenAddress(ChoosingLevelHelpPage()))
        qWarning("The help page on choosing a level could not be opened.");
}

void CNewPolicyDlg::EditCloseFriends()
{
    Editor::ShowCloseFriendsDialog(m_settings, this);
}

} // namespace Desktop
