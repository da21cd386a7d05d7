#pragma once

// One account's fields and the text record in which they are stored (as an encrypted value):
// lines "KEY:value", each ended by a line feed, in the order FID, USR, EML, PWD[, ORG].

#include <QString>

class CUserData {
public:
    CUserData() = default;
    CUserData(const CUserData&) = default;
    CUserData& operator=(const CUserData&) = default;
    // The password is wiped (see SecureWipe.h: its last holder zeroes it).
    virtual ~CUserData();

    void Clear();

    QString m_id; // "FID": the account's identifier at the network
    QString m_userName; // "USR": display name
    QString m_email; // "EML": e-mail or login name
    QString m_password; // "PWD": secret, never log it
    QString m_orgName; // "ORG": network name
};

namespace UserRecord {

// True when the value can be stored in a record: a line feed would end its line early and
// let the rest be read as another key.
bool IsStorable(const QString& value);

// The record of data; with withOrg false the "ORG" line is left out (administrator profile).
QString Build(const CUserData& data, bool withOrg);

// Reads record lines into data: keys are exact, the first colon splits, unknown keys and
// lines without a colon are ignored, a repeated key overwrites. "PWD" is taken only when
// withPassword is true. Fields whose key is absent keep their value.
void Parse(const QString& text, bool withPassword, CUserData* data);

} // namespace UserRecord
