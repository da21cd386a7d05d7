#pragma once

// The stored accounts of the current user: listing, loading, deleting, and the persistent
// choice of the current network and account. Every call opens and closes its own keys, so
// the functions may be called from any thread.

#include "agent/accounts/User.h"
#include "platform/registry/Registry.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace UserStore {

// No list of ids grows beyond this many names, and no network holds more accounts.
inline constexpr qsizetype kMaxUsers = 100;
// Account key names are read into a 256-character buffer; longer names are skipped.
inline constexpr Platform::DWORD kMaxIdChars = 255;

} // namespace UserStore

// Network of the current account; empty when unset or unreadable.
QString GetCurrentOrgName();
// An empty name deletes the value.
bool SetCurrentOrgName(const QString& orgName);
// Id of the network's current account; empty when unset.
QString GetCurrentUser(const QString& orgName);
// An empty id deletes the value.
bool SetCurrentUser(const QString& orgName, const QString& id);

// Appends the account ids of a network, stopping when *ids holds kMaxUsers names.
void EnumUserIds(const QString& orgName, QStringList* ids);
// EnumUserIds over the four networks in table order, into one list.
void EnumAllUserIds(QStringList* ids);
// Appends every account of the network that loads completely.
void LoadUsers(const QString& orgName, std::vector<CUser>* users, bool withPassword);
void LoadAllUsers(std::vector<CUser>* users, bool withPassword);
// Removes the account with everything stored below it; clears CurrentUser when it was the
// network's current account.
void DeleteUser(const QString& orgName, const QString& id);
