#pragma once

// The administrator profile: the encrypted value "Admin" under the product key, a record
// of four lines (FID "Admin", USR, EML, PWD; no ORG). An empty password means no lock.

#include "common/UserData.h"

class CSidGlobalCryptKey;

class CAdmin : public CUserData {
public:
    // Uses the process-wide SID-bound key; tests may pass another one.
    CAdmin() = default;
    explicit CAdmin(CSidGlobalCryptKey& key)
        : m_key(&key)
    {
    }

    // Replaces every field by the stored profile; true exactly when the stored id is "Admin".
    bool Load();
    // Sets the id to "Admin" and writes the profile.
    bool Save();

    static QString Id() { return QStringLiteral("Admin"); }
    static QString ValueName() { return QStringLiteral("Admin"); }

private:
    CSidGlobalCryptKey* m_key = nullptr;
};
