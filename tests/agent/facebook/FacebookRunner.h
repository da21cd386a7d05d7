#pragma once

// Runs Facebook's settings actions the way the agent does, against the sandbox in real
// headless Chromium: the engine view with its browser host, a run controller whose job kind
// the test chooses, one login per runner, and the sandbox's state endpoints to look at what
// the pages saved. Shared by the tests and the benchmarks; needs a QCoreApplication and a
// LumiveilTest::TestEnvironment that outlive it.

#include "../../sandbox/SandboxProcess.h"

#include "agent/engine/ActionRegistry.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"

#include "agent/policy/FacebookSettings.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace FacebookTest {

struct CTestController final : Engine::IRunController {
    bool unattended = false;
    // Updates run every action, whatever the properties say (as for a newly chosen policy).
    bool runAll = true;
    int phases = 0;
    int lastOk = -1;
    int failures = 0;
    QString login = QStringLiteral("alice@example.com");

    bool IsUnattendedJob() const override { return unattended; }
    bool MustRunAllActions() const override { return runAll || unattended; }
    void PhaseFinished(int ok) override
    {
        ++phases;
        lastOk = ok;
    }
    void CountActionFailure() override { ++failures; }
    QString CurrentNetwork() const override { return QStringLiteral("Facebook"); }
    QString CurrentLoginName() const override { return login; }
};

// "CName:1:" or "CName:0:reason" for every attempt, in order.
struct CTestLog final : Engine::IActionLog {
    QStringList results;
    // Called after a failed attempt was logged, before the engine reacts to it.
    std::function<void()> onFailure;
    void LogActionResult(const CWebAction& action, bool succeeded, const QString& reason) override;
    void ClearResults() override { }
};

// The test account: alice, English labels, settings as given.
QJsonObject AliceWith(const QJsonObject& settings, const QJsonArray& faults = {});

class CFacebookRunner {
public:
    CFacebookRunner();
    ~CFacebookRunner();

    // Starts the sandbox with alice, points the agent's Facebook address at it, registers the
    // browser host program, creates the view and logs alice in. False (and why) on failure.
    bool Open(QString* error);

    // Runs the named actions as one settings phase (in the engine's fixed order) in review
    // (1) or update (0) mode. False when the phase did not end within timeoutMs.
    bool Run(const QStringList& names, int reviewMode, int timeoutMs = 180000);

    // Replaces alice's account on the server (her session stays).
    bool PutAlice(const QJsonObject& account);
    QJsonObject ServerSettings() const;
    // The automatic-test switch and its time-outs (0: the engine's defaults).
    void SetAutomaticTest(bool enabled, std::uint32_t pageMs = 0, std::uint32_t stepMs = 0);

    const SandboxTest::SandboxProcess& Sandbox() const { return *m_sandbox; }

    Settings::CFacebookSettings settings;
    CTestController controller;
    CTestLog log;

private:
    bool RunPhase(const std::function<void()>& start, int timeoutMs);

    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    Engine::CActionRegistry m_all;
    Engine::CActionRegistry m_registry;
    std::unique_ptr<CFacebookView> m_view;
};

using LumiveilTest::RunUntil;

} // namespace FacebookTest
