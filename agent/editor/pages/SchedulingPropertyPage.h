#pragma once

// The "Admin" page of every settings sheet: the administrator's e-mail and password, and the
// current account's schedule (days, hour, automatic or manual update mode) with its
// SendEmailToUser flag. The schedule is saved when the editor closes with OK.

#include "agent/editor/pages/SettingsPropertyPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace Settings {

class CSchedulingPropertyPage : public CSettingsPropertyPage {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 135;
    static constexpr const char* kScheduleHelpAddress = "/help/Lumiveil-Operation.aspx#G";

    explicit CSchedulingPropertyPage(EditorContext& context, QWidget* parent = nullptr);

    // Shows the sheet's automatic-update and send-e-mail flags.
    void OnSetActive() override;
    // Saves the schedule built from the page and the sheet's flags for the current account.
    void OnApply() override;

    // "Version 1.0.0.186": the product version the page shows.
    static QString VersionText();

private:
    void ChangePassword();

    QLineEdit* m_email = nullptr;
    QComboBox* m_hour = nullptr;
    std::array<QCheckBox*, 7> m_days {};
    QCheckBox* m_autoApply = nullptr;
    QCheckBox* m_sendEmail = nullptr;
    QPushButton* m_password = nullptr;
};

} // namespace Settings
