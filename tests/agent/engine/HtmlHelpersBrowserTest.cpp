// The DOM search library against a real page in headless Chromium, through the browser host:
// every operation's matching rules as a table of cases over one fixture page.

#include "PageServer.h"

#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/HtmlHelpers.h"

#include "platform/com/Activation.h"
#include "platform/messages/Messages.h"
#include "platform/messages/Window.h"
#include "platform/registry/Registry.h"

#include "support/TestEnvironment.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace Platform::Com;
using Mshtml::CDispatchDriver;
using Mshtml::CElementList;
using Mshtml::CHtmlHelpers;
using H = Mshtml::CHtmlHelpers;

// Each case's result is an element id from this page. Class strings vary in spacing and case to
// test trimming and case rules. gp1 sits under a display:none element and gp2 inside a visible
// one. c4's onclick returns false, which cancels the check change. The hit button records whether
// its click event is trusted.
const char kFixture[] = R"HTML(<!DOCTYPE html><html><head><title>fixture</title></head><body>
<div id="d1" class="  Alpha Beta  "><span id="s1" class="alpha beta gamma"></span><span id="s2" class="ALPHA BETA"></span></div>
<div id="d2" class="alpha beta"><p id="p1" class="alpha beta"></p></div>
<i id="sp" class="alpha  beta"></i>
<ul id="list"><li id="li1" class="friendListItem odd">a</li><li id="li2" class="other friendListItem">b</li><li id="li3" class="FRIENDLISTITEMX">c</li></ul>
<form id="f1" action="/submit"><input id="i1" type="text" name="UserName" data-x="Foo"><input id="i2" type="SUBMIT" value="go"><button id="b1" type="submit">b</button></form>
<form id="f2"><button id="b2" type="button">x</button><button id="b3" type="submit">y</button></form>
<form id="f3"><input id="i3" type="text"></form>
<a id="a1" href="/settings?tab=privacy">p</a><a id="a2" href="#" ajaxify="/ajax/Timeline/edit">t</a>
<a id="a3" href="#" data-meta='{"ajaxify":"/ajax/blocking"}'>b</a><a id="a4" href="#" data-meta='{"href":"/ajax/blocking"}'>n</a>
<div id="r1" role="Button"></div><span id="r2" role="button"></span>
<div id="o1"><span foo="MiXeD"></span></div><div id="o2" foo=""></div>
<div id="outer"><div style="display:none"><div id="gp1" class="generic_dialog_popup"><input id="dh" name="first"></div></div>
<div id="dlg" style="display:block"><div id="gp2" class=" Generic_Dialog_Popup "><input id="dn" name="audience"></div></div></div>
<input id="c1" type="checkbox"><input id="c2" type="checkbox" disabled><input id="c3" type="checkbox" checked>
<input id="c4" type="checkbox" onclick="return false">
<button id="hit" style="position:absolute;left:400px;top:300px;width:60px;height:20px"
 onclick="this.setAttribute('data-n', event.isTrusted ? 'trusted' : 'scripted')">hit</button>
</body></html>)HTML";

class HtmlHelpersBrowser : public ::testing::Test {
protected:
    // One environment, page server and browser host serve the whole suite. The idle environment
    // variables are set before the host is created.
    static void SetUpTestSuite()
    {
        s_env = new LumiveilTest::TestEnvironment;
        qputenv("LUMIVEIL_HOST_IDLE_MS", "300");
        qputenv("LUMIVEIL_KEEPER_IDLE_MS", "4000");
        Platform::RegistryResetForTesting();
        Engine::State().hostExecutableName.clear();
        // An empty result means the host could not be installed, and nothing after it could run.
        ASSERT_FALSE(EngineTest::InstallTestHost(s_env->root(), QStringLiteral("LqEngineDom")).isEmpty());
        s_server = new EngineTest::CPageServer;
        s_server->Add("/fixture", kFixture);
        // The host is reached only through IDispatch, and its methods are called by name with
        // CallMethod.
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(Engine::CLSID_BrowserHost, CLSCTX_ALL, IID_IDispatch, &s_host)));
        ASSERT_TRUE(SUCCEEDED(CallMethod(s_host.Get(), QStringLiteral("Navigate"), { s_server->Url("/fixture") })));
    }
    static void TearDownTestSuite()
    {
        // Released in reverse order of creation: the host before the server and the environment.
        s_host.Reset();
        delete s_server;
        s_server = nullptr;
        Platform::RegistryResetForTesting();
        delete s_env;
        s_env = nullptr;
    }
    void SetUp() override
    {
        // Each case starts from the page as served.
        ASSERT_TRUE(SUCCEEDED(CallMethod(s_host.Get(), QStringLiteral("Navigate"), { s_server->Url("/fixture") })));
        QElapsedTimer timer;
        timer.start();
        // Polls for up to 20 s. A document whose body still holds an element of class "changed" is
        // the previous load, and it is rejected.
        while (!document && timer.elapsed() < 20000) {
            CVariant result;
            if (SUCCEEDED(CallMethod(s_host.Get(), QStringLiteral("GetDocument"), {}, &result))) {
                CDispatchDriver candidate = result.toDispatch();
                // The previous load's document may still be complete for a moment.
                if (candidate
                    && !H::FindByClass(candidate.GetObject(QStringLiteral("body")), QStringLiteral("changed")))
                    document = candidate;
            }
        }
        ASSERT_TRUE(document);
        body = document.GetObject(QStringLiteral("body"));
        ASSERT_TRUE(body);
    }

    static QString Id(const CDispatchDriver& element)
    {
        return element ? element.GetString(QStringLiteral("id")) : QStringLiteral("<none>");
    }
    static QStringList Ids(const CElementList& list)
    {
        QStringList ids;
        for (const auto& element : list)
            ids << Id(element);
        return ids;
    }
    CDispatchDriver ById(const char* id) const
    {
        // Looks the element up through the page's own getElementById.
        return document.Invoke(QStringLiteral("getElementById"), { QString::fromLatin1(id) }).toDispatch();
    }

    // Static, so the server and host outlive every test in the suite.
    static inline LumiveilTest::TestEnvironment* s_env = nullptr;
    static inline EngineTest::CPageServer* s_server = nullptr;
    static inline ComPtr<IDispatch> s_host;
    CDispatchDriver document;
    CDispatchDriver body;
};

struct SearchCase {
    const char* label;
    std::function<QStringList()> run;
    QStringList expected;
};

// FindLinkByUrl matches the search text whatever its own case, as "TAB=PRIVACY" and "/AJAX/" show.
// The capitals in ajaxify still count, though: "timeline" misses "/ajax/Timeline/edit". In
// data-meta only the ajaxify key counts, so a4, which has only an href key, is never found.
TEST_F(HtmlHelpersBrowser, SearchesFollowTheirMatchingRules)
{
    const QString none = QStringLiteral("<none>");
    auto one = [](const CDispatchDriver& e) { return QStringList { Id(e) }; };
    auto all = [](auto fill) {
        CElementList list;
        fill(list);
        return Ids(list);
    };
    const CDispatchDriver doc = document, b = body;
    // In the class searches, the class text is trimmed and compared without regard to case, and
    // all of it must match. Inner spaces are not collapsed, so sp ("alpha  beta") matches none of
    // them. The ancestor searches start at the parent and compare the whole className untrimmed. A
    // submit input is preferred over a submit button, and GetOpenDialog returns the visible
    // container dlg rather than its popup.
    const std::vector<SearchCase> cases = {
        { "ItemAt",
            [&] {
                // ItemAt counts from zero, so index 1 of the li elements is li2.
                return one(H::ItemAt(
                    b.Invoke(QStringLiteral("getElementsByTagName"), { QStringLiteral("li") }).toDispatch(), 1));
            },
            { "li2" } },
        { "FirstByTag", [&] { return one(H::FirstByTag(b, QStringLiteral("li"))); }, { "li1" } },
        { "FirstByTag, none", [&] { return one(H::FirstByTag(b, QStringLiteral("table"))); }, { none } },
        { "FirstByName", [&] { return one(H::FirstByName(doc, QStringLiteral("audience"))); }, { "dn" } },
        { "FindByTagAndClass ignores case",
            [&] { return one(H::FindByTagAndClass(b, QStringLiteral("span"), QStringLiteral("ALPHA beta"))); },
            { "s2" } },
        { "FindByTagAndClassInDocument trims the class text",
            [&] {
                // d1's "  Alpha Beta  " matches once trimmed and case-folded, and it precedes d2
                // in document order.
                return one(H::FindByTagAndClassInDocument(doc, QStringLiteral("div"), QStringLiteral("alpha beta")));
            },
            { "d1" } },
        { "FindByClass: trimmed, any case, first in document order",
            [&] { return one(H::FindByClass(b, QStringLiteral("Alpha Beta"))); }, { "d1" } },
        { "FindByClass: a third class does not match",
            [&] { return one(H::FindByClass(b, QStringLiteral("alpha beta gamma"))); }, { "s1" } },
        { "FindByClass: inside an element only",
            [&] {
                // The inner search starts at d1, the first match, and finds s2 inside it. s1 does
                // not match because it has a third class.
                return one(
                    H::FindByClass(H::FindByClass(b, QStringLiteral("alpha beta")), QStringLiteral("alpha beta")));
            },
            { "s2" } },
        { "FindByClass: a single word of several is no match",
            [&] { return one(H::FindByClass(b, QStringLiteral("alpha"))); }, { none } },
        { "FindByClassInDocument",
            [&] { return one(H::FindByClassInDocument(doc, QStringLiteral("friendlistitemx"))); }, { "li3" } },
        { "FindByClassReverse: the last in document order",
            [&] { return one(H::FindByClassReverse(b, QStringLiteral("alpha beta"))); }, { "p1" } },
        { "FindByClassReverseInDocument",
            [&] { return one(H::FindByClassReverseInDocument(doc, QStringLiteral("ALPHA BETA"))); }, { "p1" } },
        { "FindByTagAndClassPart",
            [&] { return one(H::FindByTagAndClassPart(b, QStringLiteral("li"), QStringLiteral("LISTITEM"))); },
            { "li1" } },
        { "FindByTagAndNamePart",
            [&] { return one(H::FindByTagAndNamePart(b, QStringLiteral("input"), QStringLiteral("USER"))); },
            { "i1" } },
        { "FindByTagAndAttributePart",
            [&] {
                // The attribute part matches without regard to case: "fo" is in "Foo".
                return one(H::FindByTagAndAttributePart(
                    b, QStringLiteral("input"), QStringLiteral("data-x"), QStringLiteral("fo"), false));
            },
            { "i1" } },
        { "FindByTagAndAttributePart with fall-back reads the markup",
            [&] {
                // o1 has no foo attribute of its own. The match comes from its markup,
                // lower-cased, which contains its child span's foo="MiXeD".
                return one(H::FindByTagAndAttributePart(
                    b, QStringLiteral("div"), QStringLiteral("foo"), QStringLiteral("mixed"), true));
            },
            { "o1" } },
        { "FindByTagAndAttributePart without fall-back",
            [&] {
                // Without fall-back no div qualifies: o2's foo is empty.
                return one(H::FindByTagAndAttributePart(
                    b, QStringLiteral("div"), QStringLiteral("foo"), QStringLiteral("mixed"), false));
            },
            { none } },
        { "FindByNameAttribute lower-cases the attribute",
            [&] { return one(H::FindByNameAttribute(b, QStringLiteral("username"))); }, { "i1" } },
        { "FindByNameAttribute compares exactly",
            [&] { return one(H::FindByNameAttribute(b, QStringLiteral("UserName"))); }, { none } },
        { "FindByRole", [&] { return one(H::FindByRole(b, QStringLiteral("button"))); }, { "r1" } },
        { "FindAncestorByTag", [&] { return one(H::FindAncestorByTag(ById("dn"), QStringLiteral("DIV"))); },
            { "gp2" } },
        { "FindAncestorByTag starts above the element",
            [&] { return one(H::FindAncestorByTag(ById("d1"), QStringLiteral("div"))); }, { none } },
        { "FindAncestorByClass compares the whole className",
            [&] { return one(H::FindAncestorByClass(ById("s1"), QStringLiteral("  ALPHA BETA  "))); }, { "d1" } },
        { "FindAncestorByClass does not trim",
            [&] { return one(H::FindAncestorByClass(ById("s1"), QStringLiteral("alpha beta"))); }, { none } },
        { "FindAncestorByClassPart",
            [&] { return one(H::FindAncestorByClassPart(ById("dn"), QStringLiteral("DIALOG_POP"))); }, { "gp2" } },
        { "FindLinkByUrl by href", [&] { return one(H::FindLinkByUrl(b, QStringLiteral("TAB=PRIVACY"))); }, { "a1" } },
        { "FindLinkByUrl by ajaxify", [&] { return one(H::FindLinkByUrl(b, QStringLiteral("/ajax/"))); }, { "a2" } },
        { "FindLinkByUrl: ajaxify is compared as read",
            [&] { return one(H::FindLinkByUrl(b, QStringLiteral("timeline"))); }, { none } },
        { "FindLinkByUrl by data-meta with ajaxify",
            [&] { return one(H::FindLinkByUrl(b, QStringLiteral("blocking"))); }, { "a3" } },
        { "FindSubmitButton: input of any case first", [&] { return one(H::FindSubmitButton(ById("f1"))); }, { "i2" } },
        { "FindSubmitButton: else a submit button", [&] { return one(H::FindSubmitButton(ById("f2"))); }, { "b3" } },
        { "FindSubmitButton: none", [&] { return one(H::FindSubmitButton(ById("f3"))); }, { none } },
        { "GetOpenDialog skips a hidden popup", [&] { return one(H::GetOpenDialog(doc)); }, { "dlg" } },
        { "FindInOpenDialog", [&] { return one(H::FindInOpenDialog(doc, QStringLiteral("audience"))); }, { "dn" } },
        { "FindInOpenDialog: not in the hidden one",
            [&] { return one(H::FindInOpenDialog(doc, QStringLiteral("first"))); }, { none } },
        { "FindAllLinksByUrl: each link once",
            [&] { return all([&](CElementList& l) { H::FindAllLinksByUrl(b, QStringLiteral("/AJAX/"), l); }); },
            { "a2", "a3" } },
        { "FindAllByTagAndClassPrefix",
            [&] {
                // li1 and li3 start with the prefix, whatever the case. li2 has it as its second
                // class.
                return all([&](CElementList& l) {
                    H::FindAllByTagAndClassPrefix(b, QStringLiteral("li"), QStringLiteral("friendListItem"), l);
                });
            },
            { "li1", "li3" } },
        { "FindAllByTagAndClassPart",
            [&] {
                // A part anywhere in the class text also takes li2.
                return all([&](CElementList& l) {
                    H::FindAllByTagAndClassPart(b, QStringLiteral("li"), QStringLiteral("friendlistitem"), l);
                });
            },
            { "li1", "li2", "li3" } },
        { "FindAllByTagAndAttributePart",
            [&] {
                // Names containing "U" whatever the case: UserName and audience, but not first.
                return all([&](CElementList& l) {
                    H::FindAllByTagAndAttributePart(
                        b, QStringLiteral("input"), QStringLiteral("name"), QStringLiteral("U"), false, l);
                });
            },
            { "i1", "dn" } },
        { "FindAllByClass includes matches inside matches",
            [&] { return all([&](CElementList& l) { H::FindAllByClass(b, QStringLiteral("alpha beta"), l); }); },
            { "d1", "s2", "d2", "p1" } },
        { "FindAllByRole",
            [&] { return all([&](CElementList& l) { H::FindAllByRole(b, QStringLiteral("button"), l); }); },
            { "r1", "r2" } },
        { "list searches append",
            [&] {
                // The list is not cleared between calls, so each search appends after the last.
                return all([&](CElementList& l) {
                    H::FindAllByRole(b, QStringLiteral("button"), l);
                    H::FindAllByRole(b, QStringLiteral("button"), l);
                });
            },
            { "r1", "r2", "r1", "r2" } },
        { "GetAttributeText",
            [&] { return QStringList { H::GetAttributeText(ById("i1"), QStringLiteral("data-x"), false) }; },
            { "Foo" } },
        { "GetAttributeText falls back to the markup, lower-cased",
            [&] { return QStringList { H::GetAttributeText(ById("o1"), QStringLiteral("foo"), true) }; }, { "mixed" } },
        { "GetAttributeText without fall-back",
            [&] { return QStringList { H::GetAttributeText(ById("o1"), QStringLiteral("foo"), false) }; }, { "" } },
        { "GetAttributeText: empty value, fall-back finds it empty",
            [&] { return QStringList { H::GetAttributeText(ById("o2"), QStringLiteral("foo"), true) }; }, { "" } },
        { "GetTagName / GetInnerText / GetParent",
            [&] {
                // The tag name comes back upper-case, whatever case the markup uses.
                return QStringList { H::GetTagName(ById("i1")), H::GetInnerText(ById("li1")),
                    Id(H::GetParent(ById("li1"))) };
            },
            { "INPUT", "a", "list" } },
        { "GetClassName / IsDisabled",
            [&] {
                // GetClassName returns the class text as it is, without trimming or case change.
                return QStringList { H::GetClassName(ById("li2")), H::IsDisabled(ById("c2")) ? "1" : "0",
                    H::IsDisabled(ById("c1")) ? "1" : "0" };
            },
            { "other friendListItem", "1", "0" } },
    };
    // Each case runs under its label, so a failure names the case.
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.run(), c.expected);
    }
}

TEST_F(HtmlHelpersBrowser, EmptyDriversGiveEmptyResults)
{
    // A default-constructed driver holds no element. Every search on it returns nothing, the list
    // stays empty, and the setters report failure.
    const CDispatchDriver empty;
    CElementList list;
    EXPECT_FALSE(H::FindByClass(empty, QStringLiteral("x")));
    EXPECT_FALSE(H::FindByClassInDocument(empty, QStringLiteral("x")));
    EXPECT_FALSE(H::FindLinkByUrl(empty, QStringLiteral("x")));
    EXPECT_FALSE(H::GetOpenDialog(empty));
    EXPECT_FALSE(H::ItemAt(empty, 0));
    H::FindAllByClass(empty, QStringLiteral("x"), list);
    H::FindAllLinksByUrl(empty, QStringLiteral("x"), list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(H::GetAttributeText(empty, QStringLiteral("id"), true).isEmpty());
    EXPECT_TRUE(H::GetValue(empty).isEmpty());
    EXPECT_FALSE(H::Click(empty));
    bool checked = true;
    EXPECT_EQ(H::GetCheckState(empty, &checked), 0);
    EXPECT_EQ(H::SetCheckState(empty, true), 0);
}

TEST_F(HtmlHelpersBrowser, SearchesSeeTheDocumentAsItIsNow)
{
    const CDispatchDriver li2 = ById("li2");
    EXPECT_FALSE(H::FindByClass(body, QStringLiteral("changed")));
    // Spaces and capitals do not stop FindByClass from matching the new class. This is the class
    // SetUp looks for to reject a stale document.
    ASSERT_TRUE(li2.PutProperty(QStringLiteral("className"), QStringLiteral(" Changed ")));
    EXPECT_EQ(Id(H::FindByClass(body, QStringLiteral("changed"))), QStringLiteral("li2"));
    CElementList list;
    H::FindAllByTagAndClassPrefix(body, QStringLiteral("li"), QStringLiteral("friendlistitem"), list);
    EXPECT_EQ(Ids(list), (QStringList { QStringLiteral("li1"), QStringLiteral("li3") }));
}

TEST_F(HtmlHelpersBrowser, ValuesAndCheckBoxes)
{
    const CDispatchDriver input = ById("i1");
    EXPECT_TRUE(H::SetValue(input, QStringLiteral("typed")));
    EXPECT_EQ(H::GetValue(input), QStringLiteral("typed"));

    struct BoxCase {
        const char* id;
        bool wanted;
        int result;
        bool checkedAfter;
    };
    // The cases run in order: c3's second case starts from the checked state its first case
    // leaves. The disabled c2 reports 1 but stays unchecked. c4's cancelling onclick makes
    // SetCheckState report 0.
    for (const BoxCase& c : { BoxCase { "c1", true, 1, true }, BoxCase { "c3", true, 1, true },
             BoxCase { "c3", false, 1, false }, BoxCase { "c2", true, 1, false }, BoxCase { "c4", true, 0, false } }) {
        SCOPED_TRACE(c.id);
        const CDispatchDriver box = ById(c.id);
        EXPECT_EQ(H::SetCheckState(box, c.wanted), c.result);
        // Preset to the opposite value, so the check proves GetCheckState wrote it.
        bool checked = !c.checkedAfter;
        EXPECT_EQ(H::GetCheckState(box, &checked), 1);
        EXPECT_EQ(checked, c.checkedAfter);
    }
}

// Supplies a fixed window handle through BrowserHtmlWindow. Tests can then pass 0 for no window,
// or the host's real handle.
class CHtmlWindowHelpers : public CHtmlHelpers {
public:
    explicit CHtmlWindowHelpers(long window)
        : m_window(window)
    {
    }

protected:
    long BrowserHtmlWindow() override { return m_window; }

private:
    long m_window;
};

TEST_F(HtmlHelpersBrowser, ClickAtIsARealMouseClick)
{
    CVariant window;
    ASSERT_TRUE(SUCCEEDED(CallMethod(s_host.Get(), QStringLiteral("GetHtmlWindow"), {}, &window)));
    const CDispatchDriver button = ById("hit");
    // A point 5 px inside the button. With window 0 nothing is clicked.
    CHtmlWindowHelpers(0).ClickAt(button, 5, 5, true);
    EXPECT_TRUE(H::GetAttributeText(button, QStringLiteral("data-n"), false).isEmpty()) << "no window, no click";
    CHtmlWindowHelpers(long(window.toInt())).ClickAt(button, 5, 5, true);
    // "trusted" comes from event.isTrusted, so the click arrived as input, not from a script.
    EXPECT_EQ(H::GetAttributeText(button, QStringLiteral("data-n"), false), QStringLiteral("trusted"));
}

// The characters go, one key press each, to the field that has the focus, beyond the Latin-1
// range too; without the browser's window nothing is typed.
TEST_F(HtmlHelpersBrowser, SendCharacterTypesIntoTheFocusedField)
{
    CVariant window;
    ASSERT_TRUE(SUCCEEDED(CallMethod(s_host.Get(), QStringLiteral("GetHtmlWindow"), {}, &window)));
    const CDispatchDriver field = ById("i3");
    // SendCharacter types into whatever has the focus, so the field is focused first.
    field.Invoke(QStringLiteral("focus"));
    EXPECT_FALSE(CHtmlWindowHelpers(0).SendCharacter(document, U'x')) << "no window, no key";
    CHtmlWindowHelpers typing(long(window.toInt()));
    const QString text = QStringLiteral("pw 1\u00e9\u20ac");
    // One call per code point, so the characters beyond the Latin-1 range each go as one key.
    for (const char32_t code : text.toUcs4())
        EXPECT_TRUE(typing.SendCharacter(document, code));
    EXPECT_EQ(H::GetValue(field), text);
}

class CCountingWindow : public Platform::CWindow {
public:
    int received = 0;

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM w, Platform::LPARAM l) override
    {
        // Counts only this one message and leaves everything else to the base window procedure.
        if (message == Platform::WM_USER + 7)
            ++received;
        return CWindow::WindowProc(message, w, l);
    }
};

TEST(HtmlHelpers, PumpMessagesDispatchesWhatIsWaitingWithoutWaiting)
{
    CCountingWindow window;
    ASSERT_TRUE(window.Create());
    for (int i = 0; i < 3; ++i)
        Platform::PostMessage(window.GetHwnd(), Platform::WM_USER + 7, 0, 0);
    // One call dispatches all three waiting messages.
    CHtmlHelpers::PumpMessages();
    EXPECT_EQ(window.received, 3);
    CHtmlHelpers::PumpMessages(); // nothing waiting: returns at once
    EXPECT_EQ(window.received, 3);
    window.DestroyWindow();
}

TEST(HtmlHelpers, WaitForGivesUpWhenTheStepTimerExpires)
{
    std::uint32_t now = 5000;
    // Time starts at 5000 and moves only inside the condition.
    Engine::SetTickSourceForTesting([&now] { return now; });
    Engine::State().stepTimer.Start(1000);
    int polls = 0;
    // Each poll adds 300 ms: 300, 600, 900, then 1200 past the 1000 ms timer. WaitFor therefore
    // gives up after the fourth poll, long before the condition's 100.
    EXPECT_FALSE(CHtmlHelpers::WaitFor([&] {
        now += 300;
        return ++polls > 100;
    }));
    EXPECT_EQ(polls, 4);
    Engine::State().stepTimer.Start(1000);
    polls = 0;
    // With time not moving, the timer never runs out, and the condition holds on the second poll.
    EXPECT_TRUE(CHtmlHelpers::WaitFor([&] { return ++polls == 2; }));
    // Resetting the timer and the tick source keeps later tests off the fake clock.
    Engine::State().stepTimer.Reset();
    Engine::SetTickSourceForTesting({});
}

} // namespace
