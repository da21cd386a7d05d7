#pragma once

// A private registry and folders per test case, with the stored account the commands work on.

#include "CtlRunner.h"

#include "agent/accounts/User.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

class CtlFixture : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

public:
    // Stores a complete account; false when the store refuses it.
    static bool StoreAccount(const QString& network, const QString& id)
    {
        CUser user;
        user.m_orgName = network;
        user.m_id = id;
        user.m_userName = QStringLiteral("Demo User");
        user.m_email = QStringLiteral("demo@example.com");
        user.m_password = QStringLiteral("pw");
        return user.Save();
    }

protected:
    static void SaveAccount(const QString& network, const QString& id) { ASSERT_TRUE(StoreAccount(network, id)); }

    LumiveilTest::TestEnvironment m_env;
};
