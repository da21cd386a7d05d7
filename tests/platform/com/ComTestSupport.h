/*
 * Shared fixture for the activation tests. It resets the registry emulation and registers the
 * in-process test library and the local test server before each test, then resets the registry
 * again afterwards.
 */
#pragma once

#include "TestObjects.h"

#include "platform/com/Registration.h"
#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ComTest {

// A private environment with the test classes registered.
class ComFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first, so that keys left by an earlier test cannot change how activation
        // resolves these classes.
        Platform::RegistryResetForTesting();
        ClassRegistration inproc;
        inproc.clsid = CLSID_TestInproc;
        inproc.description = QStringLiteral("Test in-process class");
        inproc.server = ServerKind::InProc;
        inproc.modulePath = LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/libcom_test_inproc.so");
        inproc.threadingModel = QStringLiteral("Apartment");
        ASSERT_EQ(RegisterClassEntries(inproc), S_OK);
        ClassRegistration local;
        local.clsid = CLSID_TestLocal;
        local.description = QStringLiteral("Test local class");
        local.server = ServerKind::Local;
        local.modulePath
            = QLatin1Char('"') + LumiveilTest::TestEnvironment::buildBinDir() + QStringLiteral("/com_test_server\"");
        ASSERT_EQ(RegisterClassEntries(local), S_OK);
    }
    // Clearing the registry here keeps these registrations out of tests that use other fixtures.
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment m_env;
};

} // namespace ComTest
