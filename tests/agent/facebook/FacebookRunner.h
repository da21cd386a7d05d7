#pragma once

// Runs Facebook's settings actions as the shipped programs do, against the sandbox in real
// headless Chromium: the agent's object created in this process (CAgent::CreateObject, as
// lumiveilctl creates it), its run controller, its registered actions narrowed to the ones a
// test names (the --only filter) and its engine view. Every run is a queued job of the stored
// account alice: the real login, the stored policy, the settings phase, the report. Shared by
// the tests and the benchmarks; needs a QCoreApplication and a LumiveilTest::TestEnvironment
// that outlive it.

#include "../../sandbox/SandboxProcess.h"

#include "agent/app/ScanJob.h"

#include "agent/policy/FacebookSettings.h"

#include "support/RunUntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace FacebookTest {

// The test account: alice, English labels, settings as given.
QJsonObject AliceWith(const QJsonObject& settings, const QJsonArray& faults = {});

class CFacebookRunner {
public:
    CFacebookRunner();
    ~CFacebookRunner();

    // Starts the sandbox with alice, points the agent's Facebook address at it, registers the
    // browser host program and stores alice as an account. False (and why) on failure.
    bool Open(QString* error);

    // Runs one job of alice with only the named settings actions: a review (1) or an update
    // (0). An update first stores the settings' wanted values as alice's policy, which the job
    // then loads, as a person's saved policy is. The job is unattended (the scheduler's kind)
    // when `unattended` is set, else the follow-up kind a person starts. False when the job did
    // not end within timeoutMs.
    bool Run(const QStringList& names, int reviewMode, int timeoutMs = 180000);

    // Replaces alice's account on the server (her session stays).
    bool PutAlice(const QJsonObject& account);
    QJsonObject ServerSettings() const;
    // The automatic-test switch and its time-outs (0: the engine's defaults).
    void SetAutomaticTest(bool enabled, std::uint32_t pageMs = 0, std::uint32_t stepMs = 0);

    const SandboxTest::SandboxProcess& Sandbox() const { return *m_sandbox; }
    // The last job as the run controller closed it (failed, violations, actions given up).
    const ScanJob& LastJob() const { return m_lastJob; }
    // Optional actions given up, over every job so far.
    int FailuresGivenUp() const { return m_failures; }

    // The agent's own Facebook settings: what the actions read into and write from.
    Settings::CFacebookSettings& settings;
    // The kind of the next jobs.
    bool unattended = false;

    // "CName:1:" or "CName:0:reason" for every attempt of the last job's settings actions.
    struct CResults {
        QStringList results;
        // Called after a failed attempt was logged, before the engine reacts to it.
        std::function<void()> onFailure;
    } log;

private:
    std::unique_ptr<SandboxTest::SandboxProcess> m_sandbox;
    ScanJob m_lastJob;
    int m_failures = 0;
};

using LumiveilTest::RunUntil;

} // namespace FacebookTest
