#pragma once

// The job a web action works for, as its steps and the DOM controls see it: whether it reads
// or writes, whether it may only narrow settings, whom the policy marks as close friends and
// which browser window takes real mouse clicks.
//
// The engine view owns one and hands it to every action it runs (CWebAction::Job()); a control
// built inside a step takes it from there. Nothing of it is process-wide: a program that builds
// the view builds the context with it, so a test that builds the view the way the programs do
// runs with the same rules.

class CFacebookView;

namespace Settings {
class CSettings;
}

namespace Engine {

class IRunController;

enum class RunMode {
    Review, // read the site only
    Update, // write the policy
};

class CRunContext {
public:
    // All three outlive the context (the view owns it).
    CRunContext(IRunController& controller, const Settings::CSettings& settings, CFacebookView& view);

    // The mode of the run: the application's review flag, which the run controller keeps.
    RunMode Mode() const;
    bool IsReview() const { return Mode() == RunMode::Review; }

    // The unattended-job rule of the writers: an unattended job (and the automatic-test mode
    // off) only narrows settings, fixing violations; it never widens what the user set.
    bool OnlyFixViolations() const;

    // Whether the policy's close-friends list marks anybody.
    bool AnyCloseFriendMarked() const;

    // The browser window that takes real mouse clicks (the view's host); 0 when none.
    long BrowserWindow() const;

private:
    IRunController& m_controller;
    const Settings::CSettings& m_settings;
    CFacebookView& m_view;
};

// HKLM Software\Vantorel\Lumiveil\AutomaticTest, DWORD "Enabled" non-zero.
bool IsAutomaticTestMode();

} // namespace Engine
