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

    static void SaveAccount(const QString& network, const QString& id)
    {
        CUser user;
        user.m_orgName = network;
        user.m_id = id;
        user.m_userName = QStringLiteral("Demo User");
        user.m_email = QStringLiteral("demo@example.com");
        user.m_password = QStringLiteral("pw");
        ASSERT_TRUE(user.Save());
    }

    LumiveilTest::TestEnvironment m_env;
};
