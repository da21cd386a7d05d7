#pragma once

// What the DOM controls read about the running job besides the property they are given: the
// review flag (Engine::State().reviewMode), whether the job is unattended, the automatic-test
// switch, the policy's close-friends list, and the view whose browser takes real mouse clicks.
//
// The controls are built inside a step from a page element alone, so these come from the one
// process-wide context below, set up once by whoever owns the run controller and the view
// (the application; the tests). Everything runs on the agent's user-interface thread.

class CFacebookView;

namespace Settings {
class CFacebookSettings;
}

namespace Engine {

class IRunController;

struct CControlContext {
    // Whether the current job is unattended; null counts as "not unattended".
    const IRunController* controller = nullptr;
    // The current account's Facebook settings (its close-friends list); null: nobody marked.
    const Settings::CFacebookSettings* facebook = nullptr;
    // The view whose browser receives real mouse clicks (Mshtml::CHtmlHelpers::ClickAt).
    CFacebookView* view = nullptr;
};

CControlContext& ControlContext();

// HKLM Software\Vantorel\Lumiveil\AutomaticTest, DWORD "Enabled" non-zero.
bool IsAutomaticTestMode();

// The unattended-job rule of the writers: an unattended job (and the automatic-test mode off)
// only narrows settings, fixing violations; it never widens what the user set on the site.
bool OnlyFixViolations();

// Whether the policy's close-friends list marks anybody (a friend whose wanted close-friend
// flag is set).
bool AnyCloseFriendMarked();

} // namespace Engine
