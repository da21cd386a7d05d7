// Reading and acting on single elements: one property get, put or method call each, and the
// check-box rules, the real mouse click and key press, and the waiting pattern built on them.

#include "agent/engine/EngineState.h"
#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/PageScript.h"

#include "platform/messages/Messages.h"

#include <cstdint>

namespace Mshtml {

namespace {
constexpr int kReadyStateComplete = 4;

// False when readyStateValue is missing or not a number (toInt fails), so such an element never
// counts as complete and the check-box calls below keep returning 0 for it.
bool IsComplete(const CDispatchDriver& element)
{
    bool ok = false;
    const auto state = element.GetProperty(QStringLiteral("readyStateValue")).toInt(&ok);
    return ok && state == kReadyStateComplete;
}
} // namespace

// The script receives its arguments in order as el, name and fb; the getAttribute read and the
// outerHTML fall-back both happen inside the page in one round trip.
static const char kGetAttributeText[] = LUMIVEIL_PAGE_SCRIPT("el,name,fb", "return ATTR(el,name,fb);");

QString CHtmlHelpers::GetAttributeText(const CDispatchDriver& element, const QString& name, bool fallback)
{
    CVariant result;
    // A failed script run yields an empty string, the same as an attribute that has no value, so
    // callers cannot tell the two apart.
    if (!RunInPage(element, kGetAttributeText, { name, fallback }, &result))
        return {};
    return result.toString();
}

QString CHtmlHelpers::GetOuterHtml(const CDispatchDriver& element)
{
    return element.GetString(QStringLiteral("outerHTML"));
}

QString CHtmlHelpers::GetClassName(const CDispatchDriver& element)
{
    return element.GetString(QStringLiteral("className"));
}

QString CHtmlHelpers::GetTagName(const CDispatchDriver& element)
{
    return element.GetString(QStringLiteral("tagName"));
}

QString CHtmlHelpers::GetInnerText(const CDispatchDriver& element)
{
    return element.GetString(QStringLiteral("innerText"));
}

CDispatchDriver CHtmlHelpers::GetParent(const CDispatchDriver& element)
{
    return element.GetObject(QStringLiteral("parentElement"));
}

QString CHtmlHelpers::GetValue(const CDispatchDriver& element)
{
    return element.GetString(QStringLiteral("value"));
}

bool CHtmlHelpers::SetValue(const CDispatchDriver& element, const QString& text)
{
    return element.PutProperty(QStringLiteral("value"), text);
}

bool CHtmlHelpers::Click(const CDispatchDriver& element)
{
    // hr starts as a failure code, so the result is true only when Invoke writes a success code
    // into it.
    HRESULT hr = Platform::Com::E_POINTER;
    element.Invoke(QStringLiteral("click"), {}, &hr);
    return Platform::Com::SUCCEEDED(hr);
}

bool CHtmlHelpers::IsDisabled(const CDispatchDriver& element)
{
    return element.GetProperty(QStringLiteral("disabled")).toBool();
}

bool CHtmlHelpers::IsDisabledState(const CDispatchDriver& element)
{
    return element.GetProperty(QStringLiteral("isDisabled")).toBool();
}

bool CHtmlHelpers::GetChecked(const CDispatchDriver& element)
{
    return element.GetProperty(QStringLiteral("checked")).toBool();
}

bool CHtmlHelpers::PutChecked(const CDispatchDriver& element, bool checked)
{
    return element.PutProperty(QStringLiteral("checked"), checked);
}

bool CHtmlHelpers::PutSelectedIndex(const CDispatchDriver& element, int index)
{
    return element.PutProperty(QStringLiteral("selectedIndex"), index);
}

bool CHtmlHelpers::SubmitForm(const CDispatchDriver& form)
{
    HRESULT hr = Platform::Com::E_POINTER;
    form.Invoke(QStringLiteral("submit"), {}, &hr);
    return Platform::Com::SUCCEEDED(hr);
}

int CHtmlHelpers::GetCheckState(const CDispatchDriver& element, bool* checked)
{
    // 0 means the box is not ready yet, which a step can retry inside WaitFor until the element
    // completes.
    if (!element || !IsComplete(element))
        return 0;
    if (checked)
        *checked = GetChecked(element);
    return 1;
}

int CHtmlHelpers::SetCheckState(const CDispatchDriver& element, bool wanted)
{
    if (!element || !IsComplete(element))
        return 0;
    // Clicks only on a difference, so a box already in the wanted state is never toggled away from
    // it.
    if (GetChecked(element) != wanted)
        Click(element);
    // Re-read after the click. For example, wanted true and a disabled unchecked box: the click
    // changes nothing, the state still differs, IsDisabled is true and the result is 1.
    if (GetChecked(element) != wanted)
        return IsDisabled(element) ? 1 : 0; // a disabled box cannot be changed: count it as done
    return 1;
}

bool CHtmlHelpers::ClickAt(const CDispatchDriver& element, int dx, int dy, bool scrollFirst)
{
    if (!element)
        return false;
    // The window is fetched before any scrolling, so nothing on the page moves when there is no
    // window to click in.
    const long window = BrowserHtmlWindow();
    if (!window)
        return false;
    if (scrollFirst)
        element.Invoke(QStringLiteral("scrollIntoView"), { false });
    // The rectangle is read after the optional scroll, so it gives the element's place in the
    // viewport as it now stands.
    const CDispatchDriver rect = element.Invoke(QStringLiteral("getBoundingClientRect")).toDispatch();
    if (!rect)
        return false;
    // Fractions are dropped by the cast. For example, left 10.7, top 20.2, dx 5 and dy 0 give x =
    // 10 + 5 + 1 = 16 and y = 20 + 0 + 1 = 21; values outside the 16-bit range wrap.
    const auto left = static_cast<std::int64_t>(rect.GetProperty(QStringLiteral("left")).toDouble());
    const auto top = static_cast<std::int64_t>(rect.GetProperty(QStringLiteral("top")).toDouble());
    // Client coordinates travel as the two 16-bit halves of a mouse message's point.
    const auto x = static_cast<std::int16_t>(left + dx + 1);
    const auto y = static_cast<std::int16_t>(top + dy + 1);
    // The host turns these into a real button press in the page's input pipeline.
    for (const char* type : { "down", "up" }) {
        // The button goes down and then up at the same point, which makes one full click.
        element.Get()->Invoke(BrowserHost::DISPID_LV_MOUSE, Platform::Com::DISPATCH_METHOD,
            { CVariant(std::int32_t(window)), CVariant(QString::fromLatin1(type)), CVariant(std::int32_t(x)),
                CVariant(std::int32_t(y)) },
            nullptr);
    }
    return true;
}

bool CHtmlHelpers::SendCharacter(const CDispatchDriver& node, char32_t code)
{
    // Rejects a null node, code 0 and anything above 0x10FFFF, the last Unicode code point.
    if (!node || code == 0 || code > 0x10FFFF)
        return false;
    const long window = BrowserHtmlWindow();
    if (!window)
        return false;
    // The host turns this into the browser's own character event for the focused element.
    const HRESULT hr = node.Get()->Invoke(BrowserHost::DISPID_LV_KEY, Platform::Com::DISPATCH_METHOD,
        { CVariant(std::int32_t(window)), CVariant(QString::fromUcs4(&code, 1)) }, nullptr);
    return Platform::Com::SUCCEEDED(hr);
}

void CHtmlHelpers::PumpMessages()
{
    Platform::MSG msg;
    // PM_REMOVE takes each message off the queue; the loop ends as soon as the queue is empty and
    // never blocks.
    while (Platform::PeekMessage(&msg, Platform::PM_REMOVE)) {
        if (msg.message == Platform::WM_QUIT) {
            // A quit request belongs to the outer loop: put it back and stop pumping.
            Platform::PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // Dispatching can run other handlers re-entrantly, such as the view's completion message,
        // which may end the action whose step is pumping.
        Platform::DispatchMessage(&msg);
    }
}

bool CHtmlHelpers::WaitFor(const std::function<bool()>& condition)
{
    for (;;) {
        // The condition is tested before the timer, so one that already holds succeeds even after
        // the time has run out; the loop pumps without sleeping.
        if (condition())
            return true;
        if (Engine::StepTimeExpired())
            return false;
        PumpMessages();
    }
}

} // namespace Mshtml
