#pragma once

// The fixed identity under which the encrypted-value fuzzer decodes its input. The corpus
// generator writes its values under the same identity, so the seeds decrypt to real records
// instead of to noise.

#include "common/CryptKey.h"

#include <QString>

class CFuzzCryptIdentity : public ICryptIdentity {
public:
    QString FixedPassPhrase() const override { return QStringLiteral("fuzz"); }
    bool UserName(QString* name) const override
    {
        *name = QStringLiteral("FUZZER");
        return true;
    }
    QString UserSid() const override { return QStringLiteral("S-1-22-1-1000"); }
};

// The two keys as the registry keys use them: the SID-bound key of encrypted values and the
// user key of protected values. Derived on first use.
inline CSidGlobalCryptKey& FuzzSidKey()
{
    static CFuzzCryptIdentity identity;
    static CSidGlobalCryptKey key(&identity);
    key.EnsureKey();
    return key;
}

inline CGlobalCryptKey& FuzzUserKey()
{
    static CFuzzCryptIdentity identity;
    static CGlobalCryptKey key(&identity);
    key.EnsureKey();
    return key;
}
