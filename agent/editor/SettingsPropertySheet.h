#pragma once

// The settings editor: the property sheet in which the user looks at and changes the policy of
// the current account. It works directly on the process-wide settings object (it keeps no copy
// of the policy); the run controller saves the policy when the sheet closes with OK.
//
// Two layouts: the basic layout (the Privacy Level page and the "Customized Settings" tab) and
// the customized layout (the "Basic Mode" tab, the network's pages, the scheduling page). A
// click on a switch tab toggles between them; the pages survive the switch.

#include "agent/editor/CustomPropertySheet.h"
#include "agent/editor/ManageSettingsMenu.h"
#include "agent/editor/NetworkSheets.h"
#include "agent/editor/PolicyFileDialogs.h"
#include "agent/editor/pages/EditorContext.h"
#include "agent/editor/pages/SettingsPropertyPage.h"

#include <functional>
#include <memory>

class QMenu;

namespace Editor {
class CStaticFshare;
}

namespace Look {
class CCustomButton;
}

namespace Settings {

class CBasicPropertyPage;
class CEmptyPropertyPage;

// What the sheet asks a person through; the defaults are the editor's dialogs. Tests replace
// them.
struct SheetPrompts {
    // The pre-apply notice: false when cancelled, else *automatic = the chosen update mode.
    std::function<bool(int* automatic)> askUpdateMode;
    // The close-friends question for a Facebook policy that relies on close friends.
    std::function<void()> askAboutCloseFriends;
    PolicyFileChooser chooseFile;
};

class CSettingsPropertySheet : public CCustomPropertySheet {
    Q_OBJECT
public:
    static constexpr int kManageButtonId = 1068;

    // Builds the pages of network's customized layout with its first network page active.
    CSettingsPropertySheet(const NetworkSheet& network, CSettings& settings, IUrlOpener* urlOpener,
        QWidget* parent = nullptr, IAdminPrompts* adminPrompts = nullptr);
    ~CSettingsPropertySheet() override;

    // The opening rules: sheetMode 0 (the policy dialog's "Advanced...") keeps the customized
    // layout, otherwise the basic layout is shown; *sheetMode becomes 1 again. Null counts as 1.
    void OnOpening(int* sheetMode);

    QString Network() const { return QString::fromLatin1(m_network.network); }
    // 1 basic layout, 0 customized layout.
    int BasicMode() const { return m_basicMode; }
    int AutoApply() const { return m_context.autoApply; }
    int SendEmail() const { return m_context.sendEmail; }
    EditorContext& Context() { return m_context; }

    CBasicPropertyPage* BasicPage() const { return m_basicPage; }
    CSettingsPropertyPage* SchedulingPage() const { return m_schedulingPage; }
    const PageList& NetworkPages() const { return m_networkPages; }
    CEmptyPropertyPage* BasicModeTab() const { return m_basicModeTab; }
    CEmptyPropertyPage* CustomizedTab() const { return m_customizedTab; }
    Look::CCustomButton* ManageButton() const { return m_manageButton; }
    Editor::CStaticFshare* SharePicture() const { return m_share; }

    SheetPrompts& Prompts() { return m_prompts; }

    // The switch tabs' request: toggle the layout (nothing when the sheet has one page).
    void SwitchLayout();
    // Cancel (only with a stored policy), OK's text, width and state, the manage button.
    void LayoutButtons();

    // The "Manage Settings..." menu as it would open now.
    std::unique_ptr<QMenu> BuildManageMenu();
    // Runs a command of the menu (or the show-current button). False for an unknown command
    // and for one that had nothing to do (a restore point no longer listed, a cancelled file
    // dialog, a level the network lacks).
    bool RunCommand(int command);
    // The Privacy Level page's level choice: load the preset.
    void OnLevelChosen(int presetId);

protected:
    bool PageMayActivate(QWidget* page) override;
    void OnPageActivated(QWidget* page) override;
    void OnOk() override;

private:
    void AddNetworkLayout();
    void RebuildPages();
    void ShowManageMenu();
    int CancelWidth() const;

    // The commands (SheetCommands.cpp).
    bool ShowCurrentSettings(int command);
    bool UseCurrentSiteSettings(int command);
    bool SetPrivacyLevel(int command);
    bool ImportPolicyFile(int command);
    bool ExportPolicyFile(int command);
    bool LoadRestorePoint(int command);

    // OK (SheetApply.cpp).
    void ApplyPages();

    const NetworkSheet& m_network;
    EditorContext m_context;
    SheetPrompts m_prompts;
    int m_basicMode = 0;
    CBasicPropertyPage* m_basicPage = nullptr;
    CSettingsPropertyPage* m_schedulingPage = nullptr;
    PageList m_networkPages;
    CEmptyPropertyPage* m_basicModeTab = nullptr;
    CEmptyPropertyPage* m_customizedTab = nullptr;
    Look::CCustomButton* m_manageButton = nullptr;
    Editor::CStaticFshare* m_share = nullptr;
    int m_cancelWidth = 0;
};

// The sheet of settings.m_orgName as the editor opens it: built, and its opening rules run
// with sheetMode. Null for a network without a sheet.
std::unique_ptr<CSettingsPropertySheet> CreateSettingsSheet(
    CSettings& settings, int* sheetMode, QWidget* parent, IUrlOpener* urlOpener, IAdminPrompts* adminPrompts = nullptr);

} // namespace Settings
