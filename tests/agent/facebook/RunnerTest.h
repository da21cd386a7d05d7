#pragma once

// The fixture of the Facebook action tests: each test gets a fresh registry, its own sandbox
// and the stored account alice (CFacebookRunner::Open).

#include "FacebookRunner.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace FacebookTest {

class CRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::RegistryResetForTesting();
        runner = std::make_unique<CFacebookRunner>();
        QString error;
        ASSERT_TRUE(runner->Open(&error)) << error.toStdString();
    }
    void TearDown() override
    {
        runner.reset();
        Platform::RegistryResetForTesting();
    }

    LumiveilTest::TestEnvironment env;
    std::unique_ptr<CFacebookRunner> runner;
};

} // namespace FacebookTest
