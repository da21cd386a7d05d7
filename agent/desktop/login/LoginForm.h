#pragma once

// The rules that shape the account chooser before it is built: which of its four forms it
// takes and on which network it opens.

#include <QString>

namespace Desktop {

// The chooser's forms (dialog templates). The full forms list the stored accounts; the short
// ones ask only for an e-mail and a password. The failed forms carry the error line.
inline constexpr int kLoginFormFull = 134;
inline constexpr int kLoginFormFullFailed = 137;
inline constexpr int kLoginFormShort = 139;
inline constexpr int kLoginFormShortFailed = 140;

// No network holds more stored accounts than this; the chooser refuses to add another.
inline constexpr int kMaxAccountsPerNetwork = 100;

// The full forms when accounts are stored (of any network) and the short form was not asked
// for; the failed variant after a refused login.
int LoginFormOf(bool accountsStored, bool simple, bool failed);
inline bool IsFullLoginForm(int form)
{
    return form == kLoginFormFull || form == kLoginFormFullFailed;
}
inline bool IsFailedLoginForm(int form)
{
    return form == kLoginFormFullFailed || form == kLoginFormShortFailed;
}

// After a refused login, the network of that run; otherwise the network last used; otherwise
// Facebook. Names that are not one of the four networks are passed over.
QString StartNetwork(bool failed, const QString& runNetwork, const QString& lastUsedNetwork);

} // namespace Desktop
