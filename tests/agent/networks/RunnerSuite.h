#pragma once

// One sandbox, one network runner and one environment for every test of a suite run in one
// process: the browser, its sign-in and the sandbox start once. The suite's SetUpTestSuite calls
// OpenSuite with its seed; every test then finds the runner as SetUp leaves it and puts the
// accounts it needs on the server first.

#include "agent/policy/BoolProp.h"
#include "agent/policy/Property.h"

#include "platform/registry/Registry.h"
#include "support/TestEnvironment.h"

#include <QJsonObject>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace LumiveilTest {

// Runner: a CNetworkRunner with the network's `settings`.
template <typename Runner> class CRunnerSuite : public ::testing::Test {
public:
    static inline std::unique_ptr<TestEnvironment> env;
    static inline std::unique_ptr<Runner> runner;
    // Why the suite could not open; every test fails with it.
    static inline QString openError;

    // The agent's setting of the network by name; a test fails when there is none (and gets a
    // stand-in, so that it goes on to say what else is wrong).
    static Settings::IProperty& Property(const QString& name)
    {
        Settings::IProperty* property = runner->settings.Find(name);
        EXPECT_NE(property, nullptr) << name.toStdString();
        static Settings::CBoolProp none { 0, 0 };
        return property ? *property : none;
    }

protected:
    // Starts the runner with seed and, unless storedId is empty, stores that account of the agent
    // with the usual e-mail and password.
    static void OpenSuite(const QJsonObject& seed, const QString& storedId = QString())
    {
        Platform::RegistryResetForTesting();
        env = std::make_unique<TestEnvironment>();
        runner = std::make_unique<Runner>();
        QString error;
        if (!runner->Open(seed, &error))
            openError = error.isEmpty() ? QStringLiteral("the runner did not open") : error;
        else if (!storedId.isEmpty() && !runner->StoreAccount(storedId))
            openError = QStringLiteral("cannot store the account");
    }
    static void TearDownTestSuite()
    {
        runner.reset();
        env.reset();
        Platform::RegistryResetForTesting();
    }

    // Each test starts with the automatic-test switch as AutomaticTest() says, an attended job,
    // nobody to answer a security check, nothing to do after the login and the network's
    // settings at their defaults.
    void SetUp() override
    {
        ASSERT_TRUE(openError.isEmpty()) << openError.toStdString();
        runner->SetAutomaticTest(AutomaticTest());
        runner->unattended = false;
        runner->captcha = nullptr;
        runner->afterLogin = nullptr;
        runner->settings.Reset();
    }
    virtual bool AutomaticTest() const { return true; }
};

} // namespace LumiveilTest
