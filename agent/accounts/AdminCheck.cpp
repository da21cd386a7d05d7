/*
 * Implements the administrator lock over a stored CAdmin profile. ReadLockState only inspects the
 * registry. CheckAdministrator, ChangeAdministratorPassword and the e-mail accessors each load a
 * fresh CAdmin, ask through IAdminPrompts when a person must answer, and save what changed.
 * Nothing is cached between calls, so every call sees the profile as it is currently stored.
 */
#include "agent/accounts/AdminCheck.h"

#include "common/Admin.h"
#include "common/ProfileKeys.h"

using namespace Platform;

bool CHeadlessAdminPrompts::DefineProfile(QString* email, QString* password)
{
    // Only None lets the headless prompts define an empty profile. Set and Unreadable both refuse,
    // so an existing lock, or one that cannot be read, is never replaced by an unlocked profile.
    if (AdminLock::ReadLockState() != AdminLock::LockState::None)
        return false;
    email->clear();
    password->clear();
    return true;
}

namespace AdminLock {

LockState ReadLockState()
{
    CRegKey product;
    // A missing product key means no profile was ever stored. Any other open error counts as
    // Unreadable, so it is treated as locked.
    LSTATUS status = product.Open(HKEY_CURRENT_USER, ProfileKeys::ProductKey(), KEY_READ | ProfileKeys::kViewFlag);
    if (status == ERROR_FILE_NOT_FOUND)
        return LockState::None;
    if (status != ERROR_SUCCESS)
        return LockState::Unreadable;
    DWORD type = REG_NONE;
    QByteArray stored;
    status = product.QueryValue(CAdmin::ValueName(), &type, &stored);
    if (status == ERROR_FILE_NOT_FOUND)
        return LockState::None;
    if (status != ERROR_SUCCESS)
        return LockState::Unreadable;
    // The raw value was only read to test that it exists. The profile itself comes from
    // CAdmin::Load, and a value that exists but fails to load stays Unreadable.
    CAdmin admin;
    if (!admin.Load())
        return LockState::Unreadable;
    return admin.m_password.isEmpty() ? LockState::None : LockState::Set;
}

Validation ValidateProfileDefinition(const QString& password, const QString& confirm)
{
    return password == confirm ? Validation::Ok : Validation::ConfirmMismatch;
}

Validation ValidatePasswordChange(
    const CAdmin& profile, const QString& oldPassword, const QString& newPassword, const QString& confirm)
{
    if (oldPassword != profile.m_password)
        return Validation::WrongOldPassword;
    if (newPassword != confirm)
        return Validation::NewConfirmMismatch;
    return Validation::Ok;
}

bool CheckAdministrator(IAdminPrompts& prompts)
{
    CAdmin admin;
    // A profile that fails to load is defined again through the prompts. With the headless prompts
    // this succeeds only when nothing was stored, and the saved profile then has an empty
    // password.
    if (!admin.Load()) {
        QString email;
        QString password;
        if (!prompts.DefineProfile(&email, &password))
            return false;
        admin.m_email = email;
        admin.m_password = password;
        return admin.Save();
    }
    if (admin.m_password.isEmpty())
        return true;
    // While a modal dialog of the main window is open, no password prompt is stacked on top of it.
    if (prompts.IsModalDialogShown())
        return true;
    // No limit on the number of tries: the prompt can always be cancelled.
    for (IAdminPrompts::LoginForm form = IAdminPrompts::LoginForm::First;;
         form = IAdminPrompts::LoginForm::WrongPassword) {
        QString typed;
        if (!prompts.AskPassword(form, &typed))
            return false;
        if (typed == admin.m_password)
            return true;
    }
}

bool ChangeAdministratorPassword(IAdminPrompts& prompts)
{
    CAdmin admin;
    if (!admin.Load()) {
        prompts.ShowProfileCorrupted();
        return false;
    }
    QString newPassword;
    if (!prompts.ChangePassword(admin, &newPassword))
        return false;
    admin.m_password = newPassword;
    return admin.Save();
}

QString AdministratorEmail()
{
    CAdmin admin;
    // The result of Load is not checked, so the e-mail returned is whatever the CAdmin holds after
    // the attempt.
    admin.Load();
    return admin.m_email;
}

bool SetAdministratorEmail(const QString& email)
{
    CAdmin admin;
    if (!admin.Load())
        return false;
    admin.m_email = email;
    return admin.Save();
}

} // namespace AdminLock
