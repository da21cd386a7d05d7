#pragma once

// One stored account of a network: key Software\Vantorel\Lumiveil\<org>\Users\<id> of the
// current user, its default value holding the user name and the encrypted record in
// "Signature".

#include "common/UserData.h"
#include "platform/registry/Registry.h"

class CUser : public CUserData {
public:
    CUser() = default;
    CUser(const CUser&) = default;
    CUser& operator=(const CUser&) = default;
    ~CUser() override = default;

    // Replaces all fields by the stored profile of (orgName, id); opening creates a missing
    // key. The org name is always orgName, whatever the record's "ORG" line says. True when
    // id, user name, e-mail and (withPassword) password are all non-empty.
    virtual bool Load(const QString& orgName, const QString& id, bool withPassword);
    // Load for an id that somebody typed: reads only, so a mistyped id leaves no empty key
    // behind (which would list as an account and count toward the accounts' limit).
    bool LoadExisting(const QString& orgName, const QString& id, bool withPassword);
    // Writes the key, its default value and the record. False unless id, e-mail and password
    // are set (the user name may be empty).
    virtual bool Save();

private:
    bool LoadFromKey(const QString& orgName, const QString& id, bool withPassword, bool createKey);
};

namespace UserKeys {

// Software\Vantorel\Lumiveil\<org>\Users
QString UsersKey(const QString& orgName);
// Software\Vantorel\Lumiveil\<org>\Users\<id>
QString UserKey(const QString& orgName, const QString& id);
// The org name and id become key names: they must be non-empty single names, so that text
// that came from a web page cannot reach into another key.
bool IsKeyName(const QString& name);

// A DWORD value of the account's key (name). False when org name or id is not a key name, the
// key or value is missing, or the value is of another type.
bool ReadAccountDword(const QString& orgName, const QString& id, const QString& name, Platform::DWORD* value);
// Creates the account's key when needed. False when org name or id is not a key name or the
// write fails.
bool WriteAccountDword(const QString& orgName, const QString& id, const QString& name, Platform::DWORD value);

inline QString SignatureValue()
{
    return QStringLiteral("Signature");
}

} // namespace UserKeys
