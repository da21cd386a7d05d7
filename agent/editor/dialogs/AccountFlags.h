#pragma once

// The yes/no switches the small windows keep in the current user's registry: per account
// under Software\Vantorel\Lumiveil\<network>\Users\<id> (SkipApplyAlert,
// CloseFriendsAlertDisabled) and per user under the product key itself (SkipLoginAlert).
// A missing or unreadable value reads as 0, so a broken registry only brings a notice back.

#include "platform/registry/Registry.h"

#include <QString>

namespace Editor {

inline QString SkipApplyAlertValue()
{
    return QStringLiteral("SkipApplyAlert");
}
inline QString CloseFriendsAlertDisabledValue()
{
    return QStringLiteral("CloseFriendsAlertDisabled");
}
inline QString SkipLoginAlertValue()
{
    return QStringLiteral("SkipLoginAlert");
}

// The DWORD name of the account; 0 when missing, of another type, or when network or id is
// not a usable key name.
Platform::DWORD ReadAccountFlag(const QString& network, const QString& id, const QString& name);
// Creates the account's key when needed. False when network or id is not a usable key name or
// the write fails.
bool WriteAccountFlag(const QString& network, const QString& id, const QString& name, Platform::DWORD value);

// The DWORD name under the product key; 0 when missing or of another type.
Platform::DWORD ReadUserFlag(const QString& name);
bool WriteUserFlag(const QString& name, Platform::DWORD value);

} // namespace Editor
