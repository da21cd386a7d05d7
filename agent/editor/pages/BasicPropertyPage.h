#pragma once

// The Privacy Level page: the basic layout of the settings editor. Four level buttons (the
// network's built-in presets; a slot without a preset is hidden), each checked exactly when
// the current policy equals its preset; a click asks the sheet to load that preset.

#include "agent/editor/controls/PropertyControls.h"
#include "agent/editor/pages/SettingsPropertyPage.h"
#include "agent/policy/PresetLevels.h"

#include <array>

class QCheckBox;

namespace Look {
class CCustomRadioButton;
}

namespace Settings {

class CBasicPropertyPage : public CSettingsPropertyPage, public IRefreshTarget {
    Q_OBJECT
public:
    // The page's template by network: 163 Facebook, 188 LinkedIn, 222 Twitter, 232 Google+.
    static int TemplateFor(const QString& network);
    static constexpr const char* kHelpChooseAddress = "/help/Lumiveil-Operation.aspx#D";

    CBasicPropertyPage(const QString& network, EditorContext& context, QWidget* parent = nullptr);

    // Checks each level exactly when the policy equals its preset.
    void RefreshFromSettings() override;
    // Shows the sheet's automatic-update flag.
    void OnSetActive() override;

    // The sheet enables OK in the basic layout only while a level is checked.
    bool AnyLevelChecked() const;
    const CBasicPolicyUI& Levels() const { return m_levels; }

signals:
    // A level button was clicked; the sheet loads presetId.
    void levelChosen(int presetId);

private:
    void OnLevelClicked(int slot);

    CBasicPolicyUI m_levels;
    std::array<Look::CCustomRadioButton*, 4> m_buttons {};
    QCheckBox* m_autoApply = nullptr;
};

} // namespace Settings
