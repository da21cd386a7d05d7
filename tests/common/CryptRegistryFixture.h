/*
 * Test base for the registry-crypt tests. It holds three fixed identities that each share either
 * the SID or the user name with alice, and builds SID and user keys over them. Tests write values
 * with alice's key and read them back with another key to show that both the name and the SID feed
 * the pass phrase. rawValue reads the stored bytes directly, without decryption.
 */
#pragma once

// A private registry per test case and keys for two made-up users of one machine.

#include "common/CryptKey.h"
#include "common/CryptTestIdentity.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace LumiveilTest {

class CryptRegistryTest : public ::testing::Test {
protected:
    // The identity members are declared before the keys, so each identity exists before the key
    // that is given its address; keep that declaration order when adding fields.
    CryptRegistryTest()
        : m_alice(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1000"))
        , m_aliceRenamed(QStringLiteral("alicia"), QStringLiteral("S-1-22-1-1000"))
        , m_otherSid(QStringLiteral("alice"), QStringLiteral("S-1-22-1-1001"))
        , m_aliceKey(&m_alice)
        , m_aliceUserKey(&m_alice)
        , m_renamedKey(&m_aliceRenamed)
        , m_renamedUserKey(&m_aliceRenamed)
        , m_otherSidKey(&m_otherSid)
    {
    }
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    // Every test in these suites reads and writes under this path in HKEY_CURRENT_USER.
    static QString testKey() { return QStringLiteral("Software\\Vantorel\\Lumiveil\\CryptTest"); }

    // Returns an empty array when the key or the value is missing and also when the value is
    // empty, so these cases look the same to callers; the value type is read but dropped.
    QByteArray rawValue(const QString& name)
    {
        Platform::CRegKey key;
        if (key.Open(Platform::HKEY_CURRENT_USER, testKey(), Platform::KEY_READ) != Platform::ERROR_SUCCESS)
            return QByteArray();
        Platform::DWORD type = 0;
        QByteArray data;
        if (key.QueryValue(name, &type, &data) != Platform::ERROR_SUCCESS)
            return QByteArray();
        return data;
    }

    TestEnvironment m_env;
    FixedCryptIdentity m_alice;
    FixedCryptIdentity m_aliceRenamed; // same SID, another user name
    FixedCryptIdentity m_otherSid; // same user name, another SID
    // Each identity has a SID key; alice and the renamed identity also have user-name-only keys.
    CSidGlobalCryptKey m_aliceKey;
    CGlobalCryptKey m_aliceUserKey;
    CSidGlobalCryptKey m_renamedKey;
    CGlobalCryptKey m_renamedUserKey;
    CSidGlobalCryptKey m_otherSidKey;
};

} // namespace LumiveilTest
