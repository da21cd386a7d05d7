#pragma once

// The run controller's modal windows on the desktop: each call opens the real window and
// returns when it has closed.

#include "agent/app/RunPrompts.h"

class IUrlOpener;

namespace App {
class CAgent;
}

namespace Desktop {

class CDesktopPrompts final : public App::IRunPrompts {
public:
    // The agent whose application object, settings and run controller the windows work on.
    explicit CDesktopPrompts(App::CAgent& agent)
        : m_agent(agent)
    {
    }

    bool ChooseAccount(int failed, int simple, App::LoginChoice* choice) override;
    void ShowPreLoginNotice() override;
    int ShowPolicyDialog(int* chosenPreset) override;
    int ShowSettingsEditor(const QString& network) override;
    int ShowCompletionDialog(const QString& text) override;
    void ShowNotifications() override;
    void ShowError(const QString& text) override;
    bool ActivateModalWindow() override;

    // Opens the reports of the notifications list; null: the desktop's browser. Not owned.
    void SetUrlOpener(IUrlOpener* opener) { m_urlOpener = opener; }

private:
    App::CAgent& m_agent;
    IUrlOpener* m_urlOpener = nullptr;
};

} // namespace Desktop
