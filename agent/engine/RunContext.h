#pragma once

// The job a web action works for, as its steps and the DOM controls see it: whether it reads
// or writes, whether it may only narrow settings, whom the policy marks as close friends and
// which browser window takes real mouse clicks.
//
// The engine view owns one and hands it to every action it runs (CWebAction::Job()); a control
// built inside a step takes it from there. Nothing of it is process-wide: a program that builds
// the view builds the context with it, so a test that builds the view the way the programs do
// runs with the same rules.

#include <QString>

#include <cstdint>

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

    // Every update action must run: a newly chosen policy, or an unattended job.
    bool MustRunAllActions() const;
    // The account's policy has just been chosen from a preset and not yet confirmed from the site.
    bool IsNewPolicy() const;
    // The text of the current account's stored policy; empty when it has none.
    QString StoredPolicy() const;

    // The browser window that takes real mouse clicks (the view's host); 0 when none.
    long BrowserWindow() const;

    // The writes the job makes to the site: each write of a control (SyncRule.h, step 5) and
    // each click of an action that changes a setting itself counts one. The close of an edited
    // section lets the site's save time pass only after a write in that section. Counting
    // changes nothing the controls read, so the controls, which see the job as const, may count.
    void CountWrite() const { ++m_writes; }
    // A section begins when an action is launched and after each edited section is closed.
    void BeginSection() const { m_sectionStart = m_writes; }
    // Whether a write was counted since the current section began.
    bool WroteInSection() const { return m_writes != m_sectionStart; }

private:
    IRunController& m_controller;
    const Settings::CSettings& m_settings;
    CFacebookView& m_view;
    mutable std::uint64_t m_writes = 0;
    mutable std::uint64_t m_sectionStart = 0;
};

// HKLM Software\Vantorel\Lumiveil\AutomaticTest, DWORD "Enabled" non-zero.
bool IsAutomaticTestMode();

} // namespace Engine
