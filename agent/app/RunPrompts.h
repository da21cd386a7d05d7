#pragma once

// Every window the run controller opens modally, as one interface: the user interface draws
// them, tests and the command line answer them from a script. Each call returns when the
// window has closed.

#include <QString>

namespace App {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
// The policy dialog's "Advanced..." button.
inline constexpr int kPolicyAdvanced = 1140;
// The completion dialog's "Add new account or user..." button.
inline constexpr int kCompleteAddAccount = 1098;

// What the account chooser gave back.
struct LoginChoice {
    QString network;
    // An existing account (its id), or a new one typed in (e-mail and password).
    bool newAccount = false;
    QString id;
    QString email;
    QString password;
};

class IRunPrompts {
public:
    virtual ~IRunPrompts() = default;

    // The account chooser; failed = 1 after a refused login, simple = 1 for the short form.
    // On entry *choice holds the current network (may be empty) and, when failed, the refused
    // e-mail. False when cancelled.
    virtual bool ChooseAccount(int failed, int simple, LoginChoice* choice) = 0;
    // The notice shown before a login of an interactive session.
    virtual void ShowPreLoginNotice() = 0;
    // The policy-level dialog of the current account. Returns IDOK, IDCANCEL or
    // kPolicyAdvanced; *chosenPreset is the preset id of the chosen level (0 for none). On
    // IDOK with a level the dialog has applied it (see PolicyLevels.h).
    virtual int ShowPolicyDialog(int* chosenPreset) = 0;
    // The settings editor of network: IDOK, IDCANCEL, or 0 for an unknown network.
    virtual int ShowSettingsEditor(const QString& network) = 0;
    // The completion notice with its text: IDOK or kCompleteAddAccount.
    virtual int ShowCompletionDialog(const QString& text) = 0;
    virtual void ShowNotifications() = 0;
    // A system-modal error box captioned with the product name.
    virtual void ShowError(const QString& text) = 0;
    // Brings the open modal window to the front; false when none is open.
    virtual bool ActivateModalWindow() = 0;
};

// Answers as a person who closes everything would: the agent without a display.
class CCancellingPrompts : public IRunPrompts {
public:
    bool ChooseAccount(int, int, LoginChoice*) override { return false; }
    void ShowPreLoginNotice() override { }
    int ShowPolicyDialog(int* chosenPreset) override
    {
        if (chosenPreset)
            *chosenPreset = 0;
        return IDCANCEL;
    }
    int ShowSettingsEditor(const QString&) override { return IDCANCEL; }
    int ShowCompletionDialog(const QString&) override { return IDOK; }
    void ShowNotifications() override { }
    void ShowError(const QString&) override { }
    bool ActivateModalWindow() override { return false; }
};

} // namespace App
