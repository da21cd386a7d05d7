#pragma once

// Fakes for the engine's logic tests: an in-process browser host with a scripted document,
// the run controller, progress window and log, a controllable clock, and test actions whose
// steps come from the test.

#include "agent/engine/ActionFamilies.h"
#include "agent/engine/ActionRegistry.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/WebAction.h"

#include "agent/policy/Property.h"
#include "agent/policy/Settings.h"

#include "support/RunUntil.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace EngineTest {

// What the fake browser host does; shared by every fake host object.
struct FakeHostState {
    QString readyState = QStringLiteral("complete");
    // The IE control hands out documents in any state; the real host only complete ones.
    bool handOutIncomplete = false;
    bool busy = false;
    int created = 0;
    int alive = 0;
    QStringList navigations;
    QList<bool> visibility;
    // Called at every GetDocument before the state is read (tests move the clock or the state).
    std::function<void()> onGetDocument;
    // Called at every IsBusy before the answer is given.
    std::function<void()> onIsBusy;
};
FakeHostState& HostState();
// Registers the fake as class BrowserHost in this process (revoked by the returned cookie).
Platform::Com::DWORD RegisterFakeHost();
void RevokeFakeHost(Platform::Com::DWORD cookie);

// The engine's clock, moved by the tests.
struct FakeClock {
    FakeClock();
    ~FakeClock();
    void Advance(std::uint32_t ms) { now += ms; }
    std::uint32_t now = 1000;
};

struct FakeController final : Engine::IRunController {
    bool unattended = false;
    bool runAll = false;
    QString network = QStringLiteral("Facebook");
    QString login = QStringLiteral("1001");
    QStringList events;
    std::function<void(int)> onPhaseFinished;

    int review = 1;
    int ReviewFlag() const override { return review; }
    void SetReviewFlag(int value) override { review = value; }
    bool IsUnattendedJob() const override { return unattended; }
    bool MustRunAllActions() const override { return runAll || unattended; }
    void PhaseFinished(int ok) override
    {
        events << QStringLiteral("PhaseFinished:%1").arg(ok);
        if (onPhaseFinished)
            onPhaseFinished(ok);
    }
    void CountActionFailure() override { events << QStringLiteral("CountActionFailure"); }
    QString CurrentNetwork() const override { return network; }
    QString CurrentLoginName() const override { return login; }
};

struct FakeProgress final : Engine::IProgressWindow {
    QStringList calls;
    void SetUser(const CUser&) override { calls << QStringLiteral("SetUser"); }
    void Show(int login) override { calls << QStringLiteral("Show:%1").arg(login); }
    void Hide() override { calls << QStringLiteral("Hide"); }
    void SetRange(int low, int high) override { calls << QStringLiteral("Range:%1..%2").arg(low).arg(high); }
    void SetStep(int) override { }
    void SetPos(int) override { }
    void StepIt() override { calls << QStringLiteral("StepIt"); }
    bool BringToFront() override { return false; }
};

struct FakeLog final : Engine::IActionLog {
    // "name:ok:reason" per attempt, and the clock at each.
    QStringList results;
    QList<std::uint32_t> times;
    void LogActionResult(const CWebAction& action, bool ok, const QString& reason) override;
    void ClearResults() override { }
};

// A property whose site value differs from its policy value or not.
struct FakeProperty final : Settings::IProperty {
    explicit FakeProperty(bool differs)
        : differs(differs)
    {
    }
    bool differs;
    bool DiffersFromSite() const override { return differs; }
    bool MatchesStored() const override { return true; }
    bool IsViolation() const override { return differs; }
    bool LoadStored(const pugi::xml_document&, const QString&, const QString&) override { return true; }
    bool LoadPolicy(const pugi::xml_document&, const QString&, const QString&) override { return true; }
    bool Save(pugi::xml_document&, const QString&, const QString&) const override { return true; }
    void Reset() override { }
    void RevertToStored() override { }
    void TakeSiteValue() override { }
    void AcceptPolicy() override { }
    bool IsSameAs(const IProperty&) const override { return false; }
    bool IsDefined() const override { return true; }
    QString SiteText() const override { return {}; }
    QString PolicyText() const override { return {}; }
    QString StoredText() const override { return {}; }
    int GetValue() const override { return 0; }
    void SetValue(int) override { }
    Settings::COLORREF CompareColor(const int*, const int*) const override { return 0; }
};

// How a test action behaves; shared by an action and its clones.
struct Behaviour {
    QString name;
    QString page = QStringLiteral("http://127.0.0.1:1/page");
    // Called as the step; default: done at once.
    std::function<int(CWebAction&)> step;
    // The properties the action lists (the default IsNeeded looks at them).
    std::vector<std::shared_ptr<Settings::IProperty>> properties;
    int runs = 0;
};

class CTestAction : public CWebAction {
public:
    explicit CTestAction(std::shared_ptr<Behaviour> behaviour)
        : m_behaviour(std::move(behaviour))
    {
        for (auto& property : m_behaviour->properties)
            m_properties.push_back(property.get());
    }
    int Run() override;
    CWebAction* Clone() override { return new CTestAction(m_behaviour); }
    QString GetName() const override { return m_behaviour->name; }
    Behaviour& behaviour() { return *m_behaviour; }

private:
    std::shared_ptr<Behaviour> m_behaviour;
};

class CTestLoginAction : public CWebLoginAction {
public:
    CTestLoginAction(const CUser& user, std::shared_ptr<Behaviour> behaviour)
        : CWebLoginAction(user)
        , m_behaviour(std::move(behaviour))
    {
    }
    int Run() override;
    CWebAction* Clone() override { return new CTestLoginAction(*this, m_behaviour); }
    QString GetName() const override { return m_behaviour->name; }
    Behaviour& behaviour() { return *m_behaviour; }

private:
    std::shared_ptr<Behaviour> m_behaviour;
};

// Registers a test action under name; the returned behaviour steers it.
std::shared_ptr<Behaviour> AddAction(Engine::CActionRegistry& registry, const QString& name);
std::shared_ptr<Behaviour> AddLoginAction(Engine::CActionRegistry& registry, const QString& name);
// The same, registered in Facebook's queue at place, as the Facebook table registers its actions.
std::shared_ptr<Behaviour> AddFacebookAction(
    Engine::CActionRegistry& registry, const QString& name, Engine::QueuePlace place = Engine::QueuePlace::Settings);
std::shared_ptr<Behaviour> AddFacebookLoginAction(Engine::CActionRegistry& registry, const QString& name);
// The same in Twitter's queue: a network whose queue holds just what a test registers.
std::shared_ptr<Behaviour> AddTwitterAction(Engine::CActionRegistry& registry, const QString& name);
std::shared_ptr<Behaviour> AddTwitterLoginAction(Engine::CActionRegistry& registry, const QString& name);

using LumiveilTest::RunUntil;

} // namespace EngineTest
