#pragma once

// What the pages of the settings editor work on: the process-wide settings object with the
// current account, the values the sheet shares between its pages, and the seams a person
// answers through (the browser that opens help pages, the administrator password prompts).

class IAdminPrompts;
class IUrlOpener;

namespace Settings {

class CSettings;

struct EditorContext {
    CSettings& settings;
    // The sheet's copy of the account's automatic-update flag and SendEmailToUser value: the
    // Privacy Level page and the scheduling page show and change them, the sheet saves them.
    int autoApply = 1;
    int sendEmail = 1;
    // Opens help and sharing pages; null: the desktop's browser.
    IUrlOpener* urlOpener = nullptr;
    // The administrator password dialogs of the scheduling page's "Password..." button; null:
    // the button is disabled (nobody can answer them).
    IAdminPrompts* adminPrompts = nullptr;
};

} // namespace Settings
