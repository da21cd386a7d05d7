#pragma once

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

// Each case gets its own system root and fresh registry connections.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }

    LumiveilTest::TestEnvironment m_env;
};

// Runs `body` in a forked child (after dropping this process's connections, which must not
// cross a fork) and returns the child's exit status; the child never returns.
int RunInChild(const std::function<int()>& body);
