#pragma once

// The administrator password lock: the check before guarded windows open, the password
// change and the administrator e-mail of the settings page. Everything a person answers goes
// through IAdminPrompts, which the user interface implements with its dialogs and tests
// implement with scripted answers.

#include <QString>

class CAdmin;

class IAdminPrompts {
public:
    enum class LoginForm {
        First, // the plain password prompt
        WrongPassword, // headed "Wrong administrator password!"
    };

    virtual ~IAdminPrompts() = default;

    // True while the main window shows one of its modal dialogs; the check then passes
    // without a prompt.
    virtual bool IsModalDialogShown() = 0;
    // Asks for the administrator password. False when closed other than by OK.
    virtual bool AskPassword(LoginForm form, QString* password) = 0;
    // The profile cannot be read: asks for a new password (confirmed; see
    // ValidateProfileDefinition) and optional e-mail. False on Cancel.
    virtual bool DefineProfile(QString* email, QString* password) = 0;
    // Asks for the old, new and confirmed password, validated with ValidatePasswordChange
    // against profile. False on Cancel.
    virtual bool ChangePassword(const CAdmin& profile, QString* newPassword) = 0;
    // Tells that the profile is corrupted ("Administrator profile is corrupted!").
    virtual void ShowProfileCorrupted() = 0;
};

// The answers where nobody can type (no display, a script): a lock that is set stays closed,
// and a first start defines the profile without a password, so there is no lock until
// someone sets one in the settings editor. A profile that is stored but cannot be read is
// never defined again here: that would lift a lock nobody could see, so it waits for a
// person at the desktop program.
class CHeadlessAdminPrompts final : public IAdminPrompts {
public:
    bool IsModalDialogShown() override { return false; }
    bool AskPassword(LoginForm, QString*) override { return false; }
    bool DefineProfile(QString* email, QString* password) override;
    bool ChangePassword(const CAdmin&, QString*) override { return false; }
    void ShowProfileCorrupted() override { }
};

namespace AdminLock {

enum class LockState {
    None, // no profile stored, or a profile without a password
    Set, // a password guards the guarded commands
    Unreadable, // a profile is stored (or may be) but cannot be read: treat it as locked
};

// Reads whether an administrator password is set without asking anything and without
// writing. Only a record that is cleanly absent, or one that reads with an empty password,
// gives None; any other failure to read gives Unreadable, never None.
LockState ReadLockState();

enum class Validation {
    Ok,
    ConfirmMismatch, // "Password does not match the confirm password!"
    WrongOldPassword, // "Old password is wrong!"
    NewConfirmMismatch, // "New password does not match the confirm password!"
};

// OK check of the define-again prompt. Empty passwords are allowed (no lock).
Validation ValidateProfileDefinition(const QString& password, const QString& confirm);
// OK check of the change prompt: the old password is checked before new against confirm.
Validation ValidatePasswordChange(
    const CAdmin& profile, const QString& oldPassword, const QString& newPassword, const QString& confirm);

// Passes when no password is set; asks until the right password or a cancel; has an
// unreadable profile defined again. Callers go on only when it returns true.
bool CheckAdministrator(IAdminPrompts& prompts);

// The settings page's "Password..." command. Returns whether a new password was saved.
bool ChangeAdministratorPassword(IAdminPrompts& prompts);

// The settings page's e-mail field: shown from the profile, saved on every change when the
// profile loads (silently skipped otherwise).
QString AdministratorEmail();
bool SetAdministratorEmail(const QString& email);

} // namespace AdminLock
