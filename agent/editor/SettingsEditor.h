#pragma once

// The settings editor as the run controller opens it.

#include <QString>

#include <functional>

class IAdminPrompts;
class IUrlOpener;
class QWidget;

namespace Settings {

class CSettings;

// Shows the settings editor of the current network (settings.m_orgName) modally. sheetMode is
// the application's settings-sheet mode flag (0 after the policy dialog's "Advanced...": the
// editor opens in the customized layout; set to 1 again on opening). opened is told the window
// before it is shown (the run controller keeps it as its open window) and null once it has
// closed. adminPrompts answer the scheduling page's "Password..." (null: the button is off).
// Returns 1 (OK), 2 (Cancel), or 0, without a window, for an unknown network.
int OpenSettingsEditor(CSettings& settings, int* sheetMode, QWidget* parent,
    const std::function<void(QWidget*)>& opened = {}, IUrlOpener* urlOpener = nullptr,
    IAdminPrompts* adminPrompts = nullptr);

} // namespace Settings
