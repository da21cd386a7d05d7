#pragma once

// What the run controller asks of the engine view. CEngineControl forwards to the real view;
// tests give the controller a scripted engine instead.

#include <QString>

class CUser;
class CFacebookView;

namespace Engine {
class IProgressWindow;
}

namespace App {

class IEngineControl {
public:
    virtual ~IEngineControl() = default;

    virtual void StartLogin(const CUser& user, int review) = 0;
    virtual void StartSettings() = 0;
    // Whether the engine has a login action for the network (a job of a network without one
    // can never log in).
    virtual bool CanLogIn(const QString& network) const = 0;
    virtual void Abort() = 0;
    virtual int IsLoginPhase() const = 0;
    // No current action and an empty action queue.
    virtual bool IsIdle() const = 0;
    virtual int BringProgressToFront() = 0;
    virtual void HideProgress() = 0;
    // The view tick: show or hide the browser for debug mode.
    virtual void SetDebugMode(bool on) = 0;
};

class CEngineControl final : public IEngineControl {
public:
    // progress is the view's progress window (may be null); HideProgress hides it, since the
    // view has no call of its own for that.
    explicit CEngineControl(CFacebookView& view, Engine::IProgressWindow* progress = nullptr)
        : m_view(view)
        , m_progress(progress)
    {
    }
    void StartLogin(const CUser& user, int review) override;
    void StartSettings() override;
    bool CanLogIn(const QString& network) const override;
    void Abort() override;
    int IsLoginPhase() const override;
    bool IsIdle() const override;
    int BringProgressToFront() override;
    void HideProgress() override;
    void SetDebugMode(bool on) override;

private:
    CFacebookView& m_view;
    Engine::IProgressWindow* m_progress;
};

} // namespace App
