// The synchronisation rule, without a browser.

#include "agent/engine/SyncRule.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"

#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/Settings.h"

#include "platform/registry/Registry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A run controller driven by two fields. review is what ReviewFlag returns: 1 in the review rows
// and 0 otherwise. unattended answers both IsUnattendedJob and MustRunAllActions. The other
// callbacks do nothing.
struct Unattended final : Engine::IRunController {
    bool unattended = false;
    int review = 1;
    int ReviewFlag() const override { return review; }
    void SetReviewFlag(int value) override { review = value; }
    bool IsUnattendedJob() const override { return unattended; }
    bool MustRunAllActions() const override { return unattended; }
    void PhaseFinished(int) override { }
    void CountActionFailure() override { }
    QString CurrentNetwork() const override { return {}; }
    QString CurrentLoginName() const override { return {}; }
};

class SyncRule : public ::testing::Test {
protected:
    void SetUp() override { Platform::RegistryResetForTesting(); }
    void TearDown() override { Platform::RegistryResetForTesting(); }
    // Writes the Enabled value of the AutomaticTest key. Every row calls this explicitly, because
    // the registry is reset only between tests, not between rows.
    static void SetAutomaticTest(bool on)
    {
        Platform::CRegKey key;
        key.Create(Platform::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Vantorel\\Lumiveil\\AutomaticTest"));
        key.SetDWORDValue(QStringLiteral("Enabled"), on ? 1 : 0);
    }

    LumiveilTest::TestEnvironment env;
    Unattended controller;
    Engine::CActionRegistry registry;
    Settings::CSettings settings;
    // The rule reads the job through the view's run context, as every control does.
    CFacebookView view { registry, controller, settings, nullptr, nullptr };
    // run refers into view, so it must be declared after view: members are initialised in
    // declaration order.
    const Engine::CRunContext& run = view.RunContext();
};

// Inputs: the review flag, the job kind, the automatic-test switch, the value the page shows, the
// policy and what the writer returns. Expected results: the rule's return value, the value
// written, and the property's site and policy afterwards.
struct RuleCase {
    const char* label;
    int review;
    bool unattended;
    bool automaticTest;
    int page;
    int policy;
    int writerResult;
    int expected;
    int expectedWrite; // the value written, -1 for none
    int expectedSite;
    int expectedPolicy;
};

TEST_F(SyncRule, ReviewFillsUpdateWritesUnattendedOnlyNarrows)
{
    // In review mode the value read from the page is copied into both site and policy, e.g. page 2
    // with policy 6 leaves both at 2. In update mode the policy is written when it differs: page 0
    // with policy 6 writes 6, and site keeps the 0 that was read. Values 5 and 7 are never
    // written. Unattended jobs write only where IsViolation holds: site 0 with policy 2 is
    // narrowed to 2, while site 6 is kept. Automatic-test mode writes regardless. A writer
    // returning 0 makes the rule return 0.
    const RuleCase cases[] = {
        { "review: a known value", 1, false, false, 2, 6, 1, 1, -1, 2, 2 },
        { "review: nothing known", 1, false, false, 8, 6, 1, 0, -1, 8, 8 },
        { "update: undefined policy", 0, false, false, 2, 8, 1, 1, -1, 2, 8 },
        { "update: equal", 0, false, false, 6, 6, 1, 1, -1, 6, 6 },
        { "update: Specific People never written", 0, false, false, 2, 5, 1, 1, -1, 2, 5 },
        { "update: Custom never written", 0, false, false, 2, 7, 1, 1, -1, 2, 7 },
        { "update: written", 0, false, false, 0, 6, 1, 1, 6, 0, 6 },
        { "update: the writer asks for another tick", 0, false, false, 0, 6, 0, 0, 6, 0, 6 },
        { "unattended: narrower site kept", 0, true, false, 6, 2, 1, 1, -1, 6, 2 },
        { "unattended: wider site narrowed", 0, true, false, 0, 2, 1, 1, 2, 0, 2 },
        { "unattended in automatic-test mode: written", 0, true, true, 6, 2, 1, 1, 2, 6, 2 },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        controller.review = c.review;
        controller.unattended = c.unattended;
        SetAutomaticTest(c.automaticTest);
        Settings::CPermissionProp property;
        property.m_policy = Settings::EFacebookPermission(c.policy);
        int written = -1;
        // The steps tie the rule to a fake page: read returns the row's page value, and write
        // records the value and returns the row's writer result.
        Mshtml::CSyncSteps steps;
        steps.found = true;
        steps.undefined = Settings::FacebookUndefined;
        steps.read = [&] { return c.page; };
        steps.write = [&](int value) {
            written = value;
            return c.writerResult;
        };
        steps.violates = [](int site, int policy) {
            return Settings::IsViolation(Settings::EFacebookPermission(site), Settings::EFacebookPermission(policy));
        };
        // 5 and 7 are the values the row labels call Specific People and Custom. The update rows
        // expect no write for either.
        steps.neverWritten = [](int value) { return value == 5 || value == 7; };
        // A section begins before each row, so WroteInSection reflects only this row's call.
        run.BeginSection();
        EXPECT_EQ(Mshtml::SyncProperty(run, property, steps), c.expected);
        EXPECT_EQ(written, c.expectedWrite);
        EXPECT_EQ(run.WroteInSection(), c.expectedWrite != -1) << "the job counts exactly the writes";
        EXPECT_EQ(int(property.m_site), c.expectedSite);
        EXPECT_EQ(int(property.m_policy), c.expectedPolicy);
    }
}

// found is not set here, and there is no write step. The rule returns 0 and leaves site undefined
// even though read would return 2.
TEST_F(SyncRule, ControlNotFoundTriesAgain)
{
    Settings::CPermissionProp property;
    Mshtml::CSyncSteps steps;
    steps.read = [] { return 2; };
    EXPECT_EQ(Mshtml::SyncProperty(run, property, steps), 0);
    EXPECT_EQ(property.m_site, Settings::FacebookUndefined);
}

} // namespace
