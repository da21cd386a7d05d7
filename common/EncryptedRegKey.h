#pragma once

// Registry key whose values are encrypted with the SID-bound key: the format of account
// records, the administrator profile and policies (see common/EncryptedValue.h).

#include "platform/registry/Registry.h"

#include <QString>

class CSidGlobalCryptKey;

class CEncryptedRegKey {
public:
    // Uses the process-wide SID-bound key and makes sure it has been derived.
    CEncryptedRegKey();
    // Uses another key (tests: values as another user writes them).
    explicit CEncryptedRegKey(CSidGlobalCryptKey& key);
    virtual ~CEncryptedRegKey();
    CEncryptedRegKey(const CEncryptedRegKey&) = delete;
    CEncryptedRegKey& operator=(const CEncryptedRegKey&) = delete;

    // create false: open with extraAccess | KEY_READ. create true: create or open with
    // extraAccess | KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY. On success the previous
    // handle is replaced.
    bool Open(Platform::HKEY root, const QString& subKey, bool create, Platform::REGSAM extraAccess);
    void Close();
    Platform::HKEY Handle() const { return m_hKey; }

    // Writes text (at most 65,535 characters) as an encrypted REG_BINARY value.
    bool SetValue(const QString& name, const QString& text);
    // Reads an encrypted value; *text is left untouched on failure. The decrypted text is
    // secret: never log it.
    bool QueryValue(const QString& name, QString* text);

private:
    CSidGlobalCryptKey& m_key;
    Platform::HKEY m_hKey = nullptr;
};
