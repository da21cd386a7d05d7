// The commands of the settings editor: the "Manage Settings..." menu and the show-current
// button. Each changes the settings object as a whole, so every control re-reads its value
// afterwards.

#include "agent/editor/SettingsPropertySheet.h"

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/look/MessageBox.h"
#include "agent/editor/look/Placeholders.h"
#include "agent/policy/PresetLevels.h"
#include "agent/policy/Settings.h"

#include <QDir>

namespace Settings {

bool CSettingsPropertySheet::RunCommand(int command)
{
    struct Entry {
        int first;
        int last;
        bool (CSettingsPropertySheet::*run)(int command);
        bool layoutButtons; // a preset changes which level matches
    };
    using S = CSettingsPropertySheet;
    using namespace SheetCommand;
    static constexpr Entry kCommands[] = {
        { kShowCurrent, kShowCurrent, &S::ShowCurrentSettings, false },
        { kShowCurrentButton, kShowCurrentButton, &S::ShowCurrentSettings, false },
        { kUseCurrent, kUseCurrent, &S::UseCurrentSiteSettings, false },
        { kLevels[0], kLevels[0], &S::SetPrivacyLevel, true },
        { kLevels[1], kLevels[1], &S::SetPrivacyLevel, true },
        { kLevels[2], kLevels[2], &S::SetPrivacyLevel, true },
        { kLevels[3], kLevels[3], &S::SetPrivacyLevel, true },
        { kImport, kImport, &S::ImportPolicyFile, false },
        { kExport, kExport, &S::ExportPolicyFile, false },
        { kRestoreFirst, kRestoreLast, &S::LoadRestorePoint, false },
    };
    for (const Entry& entry : kCommands) {
        if (command < entry.first || command > entry.last)
            continue;
        const bool done = (this->*entry.run)(command);
        SendRefresh(this);
        if (entry.layoutButtons)
            LayoutButtons();
        return done;
    }
    return false;
}

bool CSettingsPropertySheet::ShowCurrentSettings(int)
{
    m_context.settings.RevertAll();
    return true;
}

bool CSettingsPropertySheet::UseCurrentSiteSettings(int)
{
    m_context.settings.TakeAllSiteValues();
    return true;
}

bool CSettingsPropertySheet::SetPrivacyLevel(int command)
{
    // The level table is the Privacy Level page's: the network's preset of the level's slot.
    CBasicPolicyUI levels;
    levels.SetNetwork(Network());
    const int presetId = levels.PresetOfSlot(LevelSlotOfCommand(command));
    return presetId != 0 && m_context.settings.LoadPreset(presetId);
}

bool CSettingsPropertySheet::ImportPolicyFile(int)
{
    if (!m_prompts.chooseFile)
        return false;
    const QString path = m_prompts.chooseFile(this, MakePolicyFileRequest(PolicyFileRequest::Kind::Open, Network()));
    if (path.isEmpty())
        return false;
    // The imported values are what the user wants to see. Loading the stored policy again
    // here would set the write-only settings (one-time actions and defaults) back to their
    // stored values and silently drop those of the file; the stored values themselves were
    // loaded when the editor opened and an import does not touch them.
    if (!m_context.settings.ImportPolicy(path)) {
        Look::ShowMessageBox(this,
            Look::LoadPlaceholderString(
                tr("%1 could not be imported: the file is missing, empty or not a [ORGNAME] policy.")
                    .arg(QDir::toNativeSeparators(path)),
                Network()),
            Look::BoxIcon::Error);
        return false;
    }
    return true;
}

bool CSettingsPropertySheet::ExportPolicyFile(int)
{
    if (!m_prompts.chooseFile)
        return false;
    const QString path = m_prompts.chooseFile(this, MakePolicyFileRequest(PolicyFileRequest::Kind::Save, Network()));
    if (path.isEmpty())
        return false;
    if (!m_context.settings.ExportPolicy(path)) {
        Look::ShowMessageBox(this,
            Look::LoadPlaceholderString(
                tr("[PRODUCTNAME] settings could not be written to %1.").arg(QDir::toNativeSeparators(path)),
                Network()),
            Look::BoxIcon::Error);
        return false;
    }
    return true;
}

bool CSettingsPropertySheet::LoadRestorePoint(int command)
{
    // The list is read again: it may have changed since the menu was built.
    const QStringList names = CSettings::ListRestorePoints(m_context.settings.m_orgName, m_context.settings.m_id);
    const int index = command - SheetCommand::kRestoreFirst;
    if (index < 0 || index >= names.size())
        return false;
    return m_context.settings.LoadRestorePoint(names.at(index));
}

} // namespace Settings
