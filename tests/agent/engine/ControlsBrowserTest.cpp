// The DOM privacy controls on the sandbox's Facebook pages in headless Chromium, run inside web
// actions of a real engine view: reading audiences in several languages and forms, writing
// them, the Custom dialog, the unattended-job rule, and a page fault's retry.

#include "ControlsRig.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/CustomPrivacyPopup.h"
#include "agent/engine/NetworkControls.h"
#include "agent/engine/PrivacyCombo.h"
#include "agent/engine/PrivacySelector.h"

#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/Translation.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using ControlsTest::CRig;
using Mshtml::CDispatchDriver;

// The seed account id, used as the sandbox account key and, with "-pw" appended, as the password.
// SetUpTestSuite builds the same password so that the login matches what Account seeds.
const QString kAlice = QStringLiteral("100001");
// RunProbe prefixes this path with the sandbox's Facebook base. Because the path already holds
// '?', CProbeAction appends "&attempt=N" to it.
const QString kComposer = QStringLiteral("/settings?tab=privacy&section=composer");

// Starts from the seed account and overlays each top-level key of patch, replacing rather than
// merging. For example, a patch with {"language":"it"} turns the seeded "en" into "it", and a
// patch's "settings" object becomes the whole settings.
QJsonObject AliceWith(const QJsonObject& patch)
{
    QJsonObject account = ControlsTest::Account(kAlice, "alice@example.com", "Alice Example", "alice.example");
    for (auto it = patch.begin(); it != patch.end(); ++it)
        account.insert(it.key(), it.value());
    return account;
}

// value may be a plain string such as "friends" or an object with "value" plus page options. Any
// "settings" key already in more is replaced, so extra settings cannot be passed this way.
QJsonObject Composer(const QJsonValue& value, const QJsonObject& more = {})
{
    QJsonObject patch = more;
    patch.insert("settings", QJsonObject { { "composer", value } });
    return patch;
}

// One rig and one login are shared by the whole suite, so each test resets the shared controller,
// friends and log state in SetUp instead of rebuilding the environment.
class ControlsBrowser : public ::testing::Test {
protected:
    // The login runs only when the rig is ready; otherwise s_loggedIn stays false and every SetUp
    // fails. s_loggedIn needs both the run to end and LoginFinished to have reported 1, so a
    // refused password also leaves it false.
    static void SetUpTestSuite()
    {
        s_rig = new CRig(QJsonObject { { "accounts", QJsonArray { AliceWith({}) } } });
        // The table must be loaded before any control reads a translated page; SetUp checks it
        // through the "Amici" to "Friends" lookup.
        Settings::LoadTranslationTable();
        CUser alice;
        alice.m_id = kAlice;
        alice.m_email = QStringLiteral("alice@example.com");
        alice.m_password = kAlice + QStringLiteral("-pw");
        alice.m_orgName = QStringLiteral("Facebook");
        QString why;
        if (s_rig->Ready(&why))
            s_loggedIn = s_rig->RunLogin(alice) && s_rig->controller.loginFinished == 1;
    }
    static void TearDownTestSuite()
    {
        delete s_rig;
        s_rig = nullptr;
    }
    // Fails the test early, with the reason or the controller's recorded events, when the shared
    // setup did not work. It then clears the state that earlier cases changed so that no case sees
    // another's friends, results or unattended flag.
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(s_rig->Ready(&why)) << why.toStdString();
        ASSERT_TRUE(s_loggedIn) << s_rig->controller.events.join(' ').toStdString();
        ASSERT_EQ(Settings::Translate(QStringLiteral("Amici")), QStringLiteral("Friends"));
        s_rig->controller.unattended = false;
        s_rig->facebook.m_friends.clear();
        s_rig->log.results.clear();
    }
    // This also runs after an ASSERT has ended a test in the middle of a case, so a left-over
    // unattended flag cannot reach the next test.
    void TearDown() override { s_rig->controller.unattended = false; }

    // The sandbox stores composer either as a string or as an object with a "value" key. Both
    // forms read as that value, e.g. {"value":"custom",...} gives "custom".
    static QString ComposerValue()
    {
        const QJsonValue composer = s_rig->Sandbox().Account(kAlice).value("settings").toObject().value("composer");
        return composer.isObject() ? composer.toObject().value("value").toString() : composer.toString();
    }
    // Waits (inside a step: the page saves by itself) until the sandbox holds value.
    static bool AwaitComposer(const QString& value)
    {
        // Polls every 50 ms and gives up after 10 s, blocking the thread inside the step.
        QElapsedTimer elapsed;
        elapsed.start();
        while (ComposerValue() != value) {
            if (elapsed.elapsed() > 10000)
                return false;
            QThread::msleep(50);
        }
        return true;
    }
    // Every control in these tests is looked up under the page's "contentarea" element.
    static CDispatchDriver Content(CDispatchDriver& document)
    {
        return Mshtml::ElementById(document, QStringLiteral("contentarea"));
    }

    static inline CRig* s_rig = nullptr;
    static inline bool s_loggedIn = false;
};

// result is the expected Sync return. site is compared with both m_site and m_policy of the read
// property.
struct ReadCase {
    const char* label;
    QJsonObject patch;
    int result;
    int site;
    // Whether reading had to open the menu (it is only fetched when first opened).
    bool menuOpened;
};

// Each case reseeds the account and runs one review-mode probe, then checks the value read,
// whether the menu had to be opened and that no Custom dialog was left behind.
TEST_F(ControlsBrowser, ReviewReadsTheAudienceShown)
{
    const QJsonObject custom
        = QJsonObject { { "dialog", "tokens" }, { "visibleTo", QJsonArray { "friends_of_friends" } } };
    const ReadCase cases[] = {
        { "Italian page: Amici is Friends", Composer("friends", { { "language", "it" } }), 1, 2, false },
        { "unknown label fails the step",
            Composer("friends", { { "labelOverrides", QJsonObject { { "friends", "Frends" } } } }), 0, 8, true },
        { "aria-label wins over the menu", Composer(QJsonObject { { "value", "friends" }, { "ariaLabel", "Only Me" } }),
            1, 6, false },
        { "no aria-label: the checked item", Composer(QJsonObject { { "value", "public" }, { "ariaLabel", "" } }), 1, 0,
            true },
        { "hidden selector not counted", Composer(QJsonObject { { "value", "public" }, { "hiddenDecoy", true } }), 1, 0,
            false },
        { "Custom: Friends of Friends token", Composer(QJsonObject { { "value", "custom" }, { "custom", custom } }), 1,
            1, true },
        { "Custom: somebody hidden is Specific People",
            Composer(QJsonObject { { "value", "custom" },
                { "custom",
                    QJsonObject { { "dialog", "tokens" }, { "visibleTo", QJsonArray { "friends" } },
                        { "hiddenFrom", QJsonArray { "Bob Other" } } } } }),
            1, 5, true },
        { "Custom: list dialog",
            Composer(QJsonObject { { "value", "custom" }, { "custom", QJsonObject { { "dialog", "select" } } } }), 1, 2,
            true },
    };
    // The property is fresh for each case, so m_site and m_policy show only what this read set.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(s_rig->Sandbox().PutAccount(AliceWith(c.patch)));
        // result starts at -1 and dialogLeftOpen at true, so a step that never ran fails the
        // checks rather than passing with defaults.
        int result = -1;
        bool menuOpened = false;
        bool dialogLeftOpen = true;
        Settings::CPermissionProp property;
        // Review mode 1. A step returning 0 when the selector is missing counts as a step failure;
        // the ASSERT only checks that the phase ended in time.
        ASSERT_TRUE(s_rig->RunProbe(kComposer, 1, [&](CDispatchDriver& document) {
            Mshtml::CHtmlPrivacySelector selector(
                Content(document), 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
            if (!selector.IsFound())
                return 0;
            result = selector.Sync(s_rig->Run(), &property);
            // The menu's inner element exists only after the menu was first opened, so its
            // presence after Sync shows whether reading needed the menu.
            menuOpened = bool(Mshtml::CHtmlHelpers::FindByClass(selector.Root(), QStringLiteral("uiMenuInner")));
            dialogLeftOpen = Mshtml::CHtmlCustomPrivacyPopup(document).IsFound();
            return 1;
        }));
        // For example, the "unknown label" case must return 0 with site 8, while the Italian page
        // must return 1 with site 2.
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(int(property.m_site), c.site);
        EXPECT_EQ(int(property.m_policy), c.site);
        EXPECT_EQ(menuOpened, c.menuOpened);
        EXPECT_FALSE(dialogLeftOpen) << "the Custom dialog is closed with its cancel link";
    }
    // Reading changed nothing on the site.
    EXPECT_EQ(ComposerValue(), QStringLiteral("custom"));
}

struct WriteCase {
    const char* label;
    QJsonObject patch;
    bool unattended;
    bool closeFriendMarked;
    Settings::EFacebookPermission policy;
    int result;
    QString expected;
};

// Update-mode probes (mode 0). The property's m_policy holds the wanted audience, and each case
// passes only when the sandbox ends up holding expected.
TEST_F(ControlsBrowser, UpdateWritesThePolicyWithinTheRules)
{
    const WriteCase cases[] = {
        { "Only Me chosen from the menu", Composer("friends"), false, false, Settings::FacebookOnlyMe, 1, "only_me" },
        { "Close Friends not offered, nobody marked: Friends", Composer("only_me"), false, false,
            Settings::FacebookCloseFriends, 1, "friends" },
        { "unattended: a narrower site is kept", Composer("only_me"), true, false, Settings::FacebookFriends, 1,
            "only_me" },
        { "unattended: a wider site is narrowed", Composer("public"), true, false, Settings::FacebookFriends, 1,
            "friends" },
        { "popover combo", Composer(QJsonObject { { "value", "friends" }, { "control", "popover" } }), false, false,
            Settings::FacebookOnlyMe, 1, "only_me" },
        { "Friends of Friends through the Custom dialog (real click)", Composer("only_me"), false, false,
            Settings::FacebookFriendsOfFriends, 1, "custom" },
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(s_rig->Sandbox().PutAccount(AliceWith(c.patch)));
        // Set per case because the rule for an unattended job keeps a narrower site value and only
        // narrows a wider one.
        s_rig->controller.unattended = c.unattended;
        // For a string composer value, toObject() is empty and "control" is undefined, so only the
        // popover case takes the combo path.
        const bool popover = c.patch.value("settings").toObject().value("composer").toObject().value("control")
            == QLatin1String("popover");
        int result = -1;
        bool saved = false;
        Settings::CPermissionProp property;
        property.m_policy = c.policy;
        ASSERT_TRUE(s_rig->RunProbe(kComposer, 0, [&](CDispatchDriver& document) {
            if (popover) {
                CFacebookPrivacyCombo combo(Content(document), 0);
                if (!combo.IsFound())
                    return 0;
                result = combo.Sync(s_rig->Run(), &property);
            } else {
                Mshtml::CHtmlPrivacySelector selector(
                    Content(document), 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
                if (!selector.IsFound())
                    return 0;
                result = selector.Sync(s_rig->Run(), &property);
            }
            // Waiting inside the step keeps the action, and so the page, alive until the page's
            // own save reaches the sandbox; saved is false after 10 s.
            saved = AwaitComposer(c.expected);
            return 1;
        }));
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(saved) << "site holds " << ComposerValue().toStdString();
    }
    // The Friends of Friends audience written through the dialog reads back from it.
    Settings::CPermissionProp property;
    // The loop's last case wrote Friends of Friends through the dialog; this review reads it back.
    // The comma expression returns 1 whatever Sync returned, so only m_site is checked.
    ASSERT_TRUE(s_rig->RunProbe(kComposer, 1, [&](CDispatchDriver& document) {
        Mshtml::CHtmlPrivacySelector selector(
            Content(document), 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
        return selector.IsFound() ? (selector.Sync(s_rig->Run(), &property), 1) : 0;
    }));
    EXPECT_EQ(property.m_site, Settings::FacebookFriendsOfFriends);
}

TEST_F(ControlsBrowser, CloseFriendsWithSomebodyMarkedGoesThroughTheCustomDialog)
{
    ASSERT_TRUE(s_rig->Sandbox().PutAccount(AliceWith(Composer("only_me"))));
    // One friend marked as a close friend (m_closeFriend.m_policy = 1) is what sends a Close
    // Friends write to the Custom dialog instead of the menu.
    s_rig->facebook.m_friends.emplace_back();
    s_rig->facebook.m_friends.back().m_closeFriend.m_policy = 1;
    int result = -1;
    bool dialogOpen = false;
    Settings::CPermissionProp property;
    property.m_policy = Settings::FacebookCloseFriends;
    ASSERT_TRUE(s_rig->RunProbe(kComposer, 0, [&](CDispatchDriver& document) {
        Mshtml::CHtmlPrivacySelector selector(
            Content(document), 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
        if (!selector.IsFound())
            return 0;
        result = selector.Sync(s_rig->Run(), &property);
        // Checked right after Sync, while the step still runs: the dialog is expected to remain
        // open after the failed write.
        dialogOpen = Mshtml::CHtmlCustomPrivacyPopup(document).IsFound();
        return 1;
    }));
    // The token dialog cannot express Close Friends: the writer tries again at the next tick.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dialogOpen);
    // The site value is unchanged, so nothing was saved by the failed attempt.
    EXPECT_EQ(ComposerValue(), QStringLiteral("only_me"));
}

// site is the seeded value and also the m_site the write must report. policy is the wanted value,
// and expected is the flag the sandbox holds afterwards.
struct FlagCase {
    const char* label;
    const char* page;
    const char* input;
    const char* key;
    bool site;
    int policy;
    bool unattended;
    bool expected;
};

// For example, the second case seeds false, wants 1 and is unattended: the flag stays false
// because an unattended job only narrows. The first case seeds true, wants 0 and is attended, so
// it is switched off.
TEST_F(ControlsBrowser, HiddenFlagsOnlyNarrowInAnUnattendedJob)
{
    const FlagCase cases[] = {
        { "autoplay switched off", "/settings?tab=videos", "autoplay_enabled", "autoplay", true, 0, false, false },
        { "unattended: autoplay off is not switched on", "/settings?tab=videos", "autoplay_enabled", "autoplay", false,
            1, true, false },
        { "unattended: autoplay on is switched off", "/settings?tab=videos", "autoplay_enabled", "autoplay", true, 0,
            true, false },
        { "unattended: tag review switched on", "/settings?tab=timeline&section=tagreview", "tag_review_enabled",
            "tagReview", false, 1, true, true },
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Seeds only this flag under "settings", replacing any other settings left by the previous
        // case.
        ASSERT_TRUE(s_rig->Sandbox().PutAccount(AliceWith({ { "settings", QJsonObject { { c.key, c.site } } } })));
        s_rig->controller.unattended = c.unattended;
        // Autoplay's private side is "off" (0); tag review's is "on" (1).
        Settings::CBoolProp property { 0, QLatin1String(c.key) == QLatin1String("tagReview") ? 1 : 0 };
        property.m_policy = c.policy;
        int result = -1;
        ASSERT_TRUE(s_rig->RunProbe(QString::fromLatin1(c.page), 0, [&](CDispatchDriver& document) {
            const CDispatchDriver input = Mshtml::CHtmlHelpers::FirstByName(document, QString::fromLatin1(c.input));
            if (!input)
                return 0;
            result = Mshtml::SyncHiddenFlag(s_rig->Run(), input, &property);
            // The form posts by itself; wait for the site before the action ends.
            QElapsedTimer elapsed;
            elapsed.start();
            // Waits up to 3 s without failing the step; the EXPECT after the probe decides whether
            // the value arrived.
            while (s_rig->Sandbox().Account(kAlice).value("settings").toObject().value(c.key).toBool() != c.expected
                && elapsed.elapsed() < 3000)
                QThread::msleep(50);
            return 1;
        }));
        EXPECT_EQ(result, 1);
        // m_site reports the value found before writing, i.e. the seeded one.
        EXPECT_EQ(property.m_site, c.site ? 1 : 0);
        EXPECT_EQ(s_rig->Sandbox().Account(kAlice).value("settings").toObject().value(c.key).toBool(), c.expected);
        // A review of the page reads back what the site holds now.
        Settings::CBoolProp readBack { 0, 0 };
        ASSERT_TRUE(s_rig->RunProbe(QString::fromLatin1(c.page), 1, [&](CDispatchDriver& document) {
            return Mshtml::SyncHiddenFlag(s_rig->Run(),
                Mshtml::CHtmlHelpers::FirstByName(document, QString::fromLatin1(c.input)), &readBack);
        }));
        EXPECT_EQ(readBack.m_site, c.expected ? 1 : 0);
    }
}

// The selector never appears on the first load: the step times out (a failure with no reason,
// as a step failure has), and the unattended job's retry reads the page. (Pages that never load
// are the Facebook actions' tests' business.)
TEST_F(ControlsBrowser, PageFaultFailsTheAttemptAndTheRetrySucceeds)
{
    // The fault hides ".audienceSelector" only on the address carrying "attempt=1". CProbeAction
    // numbers its attempts, so the first attempt fails and the retry does not.
    QJsonObject patch = Composer("friends");
    patch.insert("faults",
        QJsonArray { QJsonObject {
            { "kind", "missing" }, { "selector", ".audienceSelector" }, { "page", "section=composer&attempt=1" } } });
    ASSERT_TRUE(s_rig->Sandbox().PutAccount(AliceWith(patch)));
    s_rig->controller.unattended = true;
    // A page time-out of 20 s and a step time-out of 4 s make the missing selector fail the first
    // attempt quickly.
    CRig::SetAutomaticTest(true, 20000, 4000);
    Settings::CPermissionProp property;
    int attempts = 0;
    const bool ended = s_rig->RunProbe(kComposer, 1, [&](CDispatchDriver& document) {
        Mshtml::CHtmlPrivacySelector selector(
            Content(document), 0, 1, QString::fromLatin1(Mshtml::kAudienceSelectorPrefix));
        if (!selector.IsFound())
            return 0;
        ++attempts;
        return selector.Sync(s_rig->Run(), &property);
    });
    CRig::SetAutomaticTest(false);
    ASSERT_TRUE(ended);
    // One log line per attempt: the first failed with an empty reason, the second succeeded. No
    // CountActionFailure was recorded, and attempts is 1 because only a step that found the
    // selector counts.
    EXPECT_EQ(s_rig->log.results, (QStringList { "CProbe:0:", "CProbe:1:" }));
    EXPECT_TRUE(s_rig->controller.events.filter(QStringLiteral("CountActionFailure")).isEmpty());
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(property.m_site, Settings::FacebookFriends);
}

// A fixture page whose control ids are the ones the calls below use. "odd" offers a single value,
// and the radio ids are matched by radioIds.
const char kPlainControls[] = R"(<!DOCTYPE html><html id="facebook"><head></head><body>
<input type="checkbox" id="on" checked><input type="checkbox" id="off"><input type="checkbox" id="locked" disabled>
<input type="checkbox" id="on2" checked><input type="checkbox" id="off2">
<select id="perm"><option value="EVERYONE">a</option><option value="network">b</option>
<option value="CONNECTIONS" selected>c</option><option value="HIDE">d</option></select>
<select id="odd"><option value="FRIENDS" selected>x</option></select>
<input type="radio" name="mt" id="mt0"><input type="radio" name="mt" id="mt1" checked>
</body></html>)";

// Check boxes, a LinkedIn permission list and a radio group, read and written on one page.
TEST_F(ControlsBrowser, PlainFormControls)
{
    // Served at /__sandbox/fixtures/plain; RunProbe adds the admin token because the path starts
    // with "/__sandbox/".
    ASSERT_TRUE(s_rig->Sandbox().PutFixture(QStringLiteral("plain"), QString::fromLatin1(kPlainControls)));
    using Radio = Mshtml::CHtmlNetworkRadio<Settings::CMessageTypesProp>;
    // Maps each message type to the id of its radio input.
    const std::map<Settings::ELinkedInMessageTypes, QString> radioIds { { Settings::MessageTypesIntroductionsInMail,
                                                                            QStringLiteral("mt0") },
        { Settings::MessageTypesIntroductionsOnly, QStringLiteral("mt1") } };
    QStringList seen;
    // Syncs a check box with a CBoolProp built from (0, restrictive) and the wanted policy. It
    // then reads the checked state straight from the DOM, so the recorded line shows both what
    // Sync reported and what the page holds.
    auto box = [&](CDispatchDriver& document, const char* id, int policy, int restrictive) {
        Settings::CBoolProp property { 0, restrictive };
        property.m_policy = policy;
        int changed = -1;
        const int done = Mshtml::CHtmlNetworkCheckBox(document, QString::fromLatin1(id)).Sync(s_rig->Run(), &property, &changed);
        const bool checked = Mshtml::CHtmlHelpers::GetChecked(Mshtml::ElementById(document, QString::fromLatin1(id)));
        seen << QStringLiteral("%1:%2 site %3 changed %4 checked %5")
                    .arg(QString::fromLatin1(id))
                    .arg(done)
                    .arg(property.m_site)
                    .arg(changed)
                    .arg(checked);
    };
    // After Sync, it records the list's own Read() next to m_site, so a write shows the old site
    // value and the new value read.
    auto perm = [&](CDispatchDriver& document, const char* id, Settings::ELinkedInPermission policy) {
        Settings::CNetworkPermissionProp property;
        property.m_policy = policy;
        Mshtml::CHtmlNetworkPermission list(document, QString::fromLatin1(id));
        const int done = list.Sync(s_rig->Run(), &property);
        seen << QStringLiteral("%1:%2 site %3 now %4")
                    .arg(QString::fromLatin1(id))
                    .arg(done)
                    .arg(property.m_site)
                    .arg(list.Read());
    };
    // ids is taken by value and moved into the group, so a case can pass a map built on the spot.
    auto radio = [&](CDispatchDriver& document, std::map<Settings::ELinkedInMessageTypes, QString> ids,
                     Settings::ELinkedInMessageTypes policy) {
        Settings::CMessageTypesProp property;
        property.m_policy = policy;
        Radio group(document, std::move(ids));
        int changed = -1;
        const int done = group.Sync(s_rig->Run(), &property, &changed);
        seen << QStringLiteral("radio:%1 site %2 changed %3 now %4")
                    .arg(done)
                    .arg(property.m_site)
                    .arg(changed)
                    .arg(group.Read());
    };

    // Review pass (mode 1). For example, "odd" must give done 0 and site 4, and the radio group
    // whose second id "nope" matches no element must give done 0 and site -1.
    ASSERT_TRUE(s_rig->RunProbe(QStringLiteral("/__sandbox/fixtures/plain"), 1, [&](CDispatchDriver& document) {
        box(document, "on", 0, 0);
        perm(document, "perm", Settings::LinkedInUndefined);
        perm(document, "odd", Settings::LinkedInUndefined);
        radio(document, radioIds, Settings::MessageTypesUndefined);
        radio(document,
            { { Settings::MessageTypesIntroductionsInMail, QStringLiteral("mt0") },
                { Settings::MessageTypesIntroductionsOnly, QStringLiteral("nope") } },
            Settings::MessageTypesUndefined);
        return 1;
    }));
    // The whole list is compared in order, so each call's line must appear in the order of the
    // calls.
    EXPECT_EQ(seen,
        (QStringList { "on:1 site 1 changed 0 checked 1", "perm:1 site 2 now 2", "odd:0 site 4 now 4",
            "radio:1 site 1 changed 0 now 1", "radio:0 site -1 changed 0 now -1" }));

    seen.clear();
    // Update pass (mode 0) on the same fixture, reloaded for this probe.
    ASSERT_TRUE(s_rig->RunProbe(QStringLiteral("/__sandbox/fixtures/plain"), 0, [&](CDispatchDriver& document) {
        box(document, "off", 1, 0);
        box(document, "locked", 1, 0);
        // Only the on2 and off2 calls run while the controller reports an unattended job; the flag
        // is cleared again before the permission and radio writes.
        s_rig->controller.unattended = true;
        box(document, "on2", 0, 0); // wider than private: switched off
        box(document, "off2", 1, 0); // already private: kept
        s_rig->controller.unattended = false;
        perm(document, "perm", Settings::LinkedInYourNetwork);
        radio(document, radioIds, Settings::MessageTypesIntroductionsInMail);
        return 1;
    }));
    EXPECT_EQ(seen,
        (QStringList { "off:1 site 0 changed 1 checked 1", "locked:1 site 0 changed 1 checked 0",
            "on2:1 site 1 changed 1 checked 0", "off2:1 site 0 changed 0 checked 0", "perm:1 site 2 now 1",
            "radio:1 site 1 changed 1 now 0" }));
}

} // namespace
