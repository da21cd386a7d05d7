#pragma once

// The engine's progress window for the desktop: the promotional progress window, made when a
// run first shows it, on the agent's thread. The engine view drives it (Engine::IProgressWindow);
// the run controller tells what kind of run it is.

#include "agent/desktop/ProgressPromoDlg.h"
#include "agent/desktop/ProgressTexts.h"

#include "agent/engine/EngineInterfaces.h"

#include <QString>

#include <functional>
#include <memory>

namespace Desktop {

class CProgressWindow final : public Engine::IProgressWindow {
public:
    // runMode tells the kind of the current run when the window is (re)shown; onAbort runs
    // "Stop Running Tasks".
    CProgressWindow(std::function<ProgressRunMode()> runMode, std::function<void()> onAbort);
    ~CProgressWindow();

    void SetUser(const CUser& user) override;
    void Show(int loginPhase) override;
    void Hide() override;
    void SetRange(int low, int high) override;
    void SetStep(int step) override;
    void SetPos(int pos) override;
    void StepIt() override;
    bool BringToFront() override;

    // The window, once a run has shown it (null before and after ReleaseWidgets).
    CProgressPromoDlg* Window() const { return m_window.get(); }
    // Drops the window (before the application goes).
    void ReleaseWidgets();

private:
    CProgressPromoDlg& EnsureWindow();
    QString CurrentText() const;
    ProgressRunMode RunMode() const;

    std::function<ProgressRunMode()> m_runMode;
    std::function<void()> m_onAbort;
    QString m_network;
    QString m_userName;
    QString m_email;
    bool m_loginPhase = false;
    std::unique_ptr<CProgressPromoDlg> m_window;
};

} // namespace Desktop
