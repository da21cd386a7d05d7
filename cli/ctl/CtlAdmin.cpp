// lumiveilctl admin: the administrator lock and its e-mail from a shell, with the checks of the
// desktop's windows: the current password before any change, a new password typed twice.
// Passwords are read by ReadPassword (echo off on a terminal; one line each from other input).

#include "cli/ctl/Ctl.h"
#include "cli/ctl/CtlCommon.h"

#include "agent/accounts/AdminCheck.h"

#include "common/Admin.h"

namespace Ctl {

namespace {

// Ok maps to an empty string; callers only ask for the text of a failed validation.
const char* ValidationText(AdminLock::Validation validation)
{
    switch (validation) {
    case AdminLock::Validation::Ok:
        break;
    case AdminLock::Validation::ConfirmMismatch:
        return "Password does not match the confirm password!";
    case AdminLock::Validation::WrongOldPassword:
        return "Old password is wrong!";
    case AdminLock::Validation::NewConfirmMismatch:
        return "New password does not match the confirm password!";
    }
    return "";
}

// The stored profile as a change starts from it. *loaded is false for a missing profile (which
// a change defines) and for one that cannot be read (which a new password defines again, as
// the desktop's corrupted-profile window does).
struct Profile {
    CAdmin admin;
    bool loaded = false;
};

Profile LoadProfile()
{
    // loaded records whether Load succeeded; the admin object is kept either way, so callers must
    // check loaded before trusting its fields.
    Profile profile;
    profile.loaded = profile.admin.Load();
    return profile;
}

// Asks for the current password when one is set. kExitOk, or kExitLocked after saying why.
int VerifyCurrent(Io& io, const CAdmin& admin, bool loaded)
{
    // Nothing is asked when there is no readable profile or no password is set, so a first
    // definition needs no current password.
    if (!loaded || admin.m_password.isEmpty())
        return kExitOk;
    QString typed;
    QString error;
    if (!ReadPassword(io, QStringLiteral("current administrator password: "), &typed, &error))
        return Fail(io, error, kExitLocked);
    // The typed text is passed as the old password with an empty new password and confirm. Only
    // WrongOldPassword counts here; any other result lets the change go on.
    if (AdminLock::ValidatePasswordChange(admin, typed, QString(), QString())
        == AdminLock::Validation::WrongOldPassword)
        return Fail(io, QString::fromLatin1(ValidationText(AdminLock::Validation::WrongOldPassword)), kExitLocked);
    return kExitOk;
}

int Save(Io& io, CAdmin& admin, const char* done)
{
    // A write failure is an error (kExitError), not a lock.
    if (!admin.Save())
        return Fail(io, QStringLiteral("the administrator profile cannot be written"));
    io.out << done << Qt::endl;
    return kExitOk;
}

int Status(Io& io)
{
    switch (AdminLock::ReadLockState()) {
    case AdminLock::LockState::None:
        io.out << "administrator lock: none" << Qt::endl;
        break;
    case AdminLock::LockState::Set:
        io.out << "administrator lock: set" << Qt::endl;
        break;
    // An unreadable record still exits with kExitOk and skips the e-mail line, since the profile
    // it would come from cannot be read.
    case AdminLock::LockState::Unreadable:
        io.out << "administrator lock: the record cannot be read (define it again with \"lumiveilctl admin set\")"
               << Qt::endl;
        return kExitOk;
    }
    const QString email = AdminLock::AdministratorEmail();
    io.out << "administrator e-mail: " << (email.isEmpty() ? QStringLiteral("(none)") : email) << Qt::endl;
    return kExitOk;
}

// The order is: verify the current password, read the new one twice, validate, then save.
int SetPassword(Io& io)
{
    Profile profile = LoadProfile();
    if (const int verified = VerifyCurrent(io, profile.admin, profile.loaded); verified != kExitOk)
        return verified;
    QString newPassword;
    QString confirm;
    QString error;
    // If the first read fails, the confirm prompt is skipped; both reads report through the same
    // error.
    if (!ReadPassword(io, QStringLiteral("new administrator password: "), &newPassword, &error)
        || !ReadPassword(io, QStringLiteral("confirm administrator password: "), &confirm, &error))
        return Fail(io, error);
    // When loaded, the stored password stands in as the old one, because VerifyCurrent has already
    // checked it. Otherwise the pair is validated as a new definition.
    const AdminLock::Validation validation = profile.loaded
        ? AdminLock::ValidatePasswordChange(profile.admin, profile.admin.m_password, newPassword, confirm)
        : AdminLock::ValidateProfileDefinition(newPassword, confirm);
    if (validation != AdminLock::Validation::Ok)
        return Fail(io, QString::fromLatin1(ValidationText(validation)));
    if (!profile.loaded)
        profile.admin = CAdmin();
    profile.admin.m_password = newPassword;
    return Save(io, profile.admin,
        newPassword.isEmpty() ? "administrator lock removed (empty password)" : "administrator password set");
}

int Clear(Io& io)
{
    Profile profile = LoadProfile();
    // A missing profile continues and saves a default one with no password; only a record that
    // exists but cannot be read is refused.
    if (!profile.loaded && AdminLock::ReadLockState() == AdminLock::LockState::Unreadable)
        return Fail(io,
            QStringLiteral("the administrator password record cannot be read; define it again with "
                           "\"lumiveilctl admin set\""),
            kExitLocked);
    if (const int verified = VerifyCurrent(io, profile.admin, profile.loaded); verified != kExitOk)
        return verified;
    // Only the password is cleared; the stored e-mail stays.
    profile.admin.m_password.clear();
    return Save(io, profile.admin, "administrator lock removed");
}

int SetEmail(Io& io, const QString& email)
{
    // Line breaks are refused before anything is loaded or asked.
    if (email.contains(QLatin1Char('\n')) || email.contains(QLatin1Char('\r')))
        return Fail(io, QStringLiteral("the e-mail address holds a line break"));
    Profile profile = LoadProfile();
    // As in Clear, an unreadable record must be defined again with "admin set" before the e-mail
    // can change.
    if (!profile.loaded && AdminLock::ReadLockState() == AdminLock::LockState::Unreadable)
        return Fail(io,
            QStringLiteral("the administrator password record cannot be read; define it again with "
                           "\"lumiveilctl admin set\""),
            kExitLocked);
    if (const int verified = VerifyCurrent(io, profile.admin, profile.loaded); verified != kExitOk)
        return verified;
    profile.admin.m_email = email;
    return Save(io, profile.admin, email.isEmpty() ? "administrator e-mail removed" : "administrator e-mail set");
}

} // namespace

int CmdAdmin(Io& io, const QStringList& args)
{
    // With no arguments, the subcommand is status. Each subcommand accepts only its exact argument
    // count, so "admin set x" falls through to the usage error with kExitError.
    const QString sub = args.value(0, QStringLiteral("status"));
    if (sub == QLatin1String("status") && args.size() <= 1)
        return Status(io);
    if (sub == QLatin1String("set") && args.size() == 1)
        return SetPassword(io);
    if (sub == QLatin1String("clear") && args.size() == 1)
        return Clear(io);
    if (sub == QLatin1String("email") && args.size() == 2)
        return SetEmail(io, args.at(1));
    return Fail(io, QStringLiteral("usage: lumiveilctl admin [status | set | clear | email ADDRESS]"));
}

} // namespace Ctl
