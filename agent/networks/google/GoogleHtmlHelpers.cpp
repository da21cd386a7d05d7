#include "agent/networks/google/GoogleHtmlHelpers.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/RunContext.h"

#include "agent/policy/BoolProp.h"

#include <functional>

namespace Google {

using Mshtml::CDispatchDriver;

namespace {

const QString kEllipsis = QStringLiteral("...");

// The first input of type checkbox whose data-dest and data-bid attributes are strings equal to
// dest and bid without regard to case.
const char kFindDataCheckBox[] = LUMIVEIL_PAGE_SCRIPT("doc,dest,bid",
    "var c=doc.getElementsByTagName('input');"
    "for(var i=0;i<c.length;i++){var e=c[i];if(L(e.type)!=='checkbox')continue;"
    "var d=e.getAttribute('data-dest'),b=e.getAttribute('data-bid');"
    "if(typeof d==='string'&&typeof b==='string'&&L(d)===dest&&L(b)===bid)return e;}"
    "return null;");

// Among the elements of role dialog, the parent of the first whose parent has no style or a
// style whose display is not none.
const char kOpenRoleDialog[] = LUMIVEIL_PAGE_SCRIPT("root",
    "var a=ALL(root);"
    "for(var i=0;i<a.length;i++){if(L(ATTR(a[i],'role',false))!=='dialog')continue;"
    "var p=a[i].parentElement;if(!p)continue;"
    "if(!p.style||L(p.style.display)!=='none')return p;}"
    "return null;");

// What the two kinds of check box differ in.
struct CBoxKind {
    std::function<bool(const CDispatchDriver& box)> state;
    SavedText saved;
    // A box that stays in the wrong state counts as done when it is disabled.
    bool disabledIsDone;
};

// The rule both check boxes follow (see the header, steps 1 to 5).
int SyncBox(const CDispatchDriver& document, const CDispatchDriver& box, Settings::CBoolProp* property, bool waitSaved,
    const Engine::CRunContext& job, const CBoxKind& kind)
{
    if (!property || !Mshtml::IsElementComplete(box))
        return 0;
    const int shown = kind.state(box) ? 1 : 0;
    property->m_site = shown;
    if (job.IsReview()) {
        property->m_policy = shown;
    } else {
        // An unattended job never turns a Google+ option on; it only turns off what the policy
        // wants off.
        if (job.OnlyFixViolations() && shown == 0)
            return 1;
        if (shown != property->m_policy) {
            if (!CGoogleHtmlHelpers::WaitIdle(document))
                return 0;
            job.CountWrite();
            CGoogleHtmlHelpers::Click(box);
            if (waitSaved && !CGoogleHtmlHelpers::WaitSaved(document, kind.saved))
                return 0;
        }
    }
    if ((kind.state(box) ? 1 : 0) == property->m_policy)
        return 1;
    return kind.disabledIsDone && CGoogleHtmlHelpers::IsDisabled(box) ? 1 : 0;
}

} // namespace

CDispatchDriver CGoogleHtmlHelpers::GetStatus(const CDispatchDriver& document)
{
    return FindByClassInDocument(document, QStringLiteral("gd"));
}

bool CGoogleHtmlHelpers::WaitIdle(const CDispatchDriver& document)
{
    return WaitFor([&] {
        const CDispatchDriver status = GetStatus(document);
        if (!status || !GetInnerText(status).contains(kEllipsis))
            return true;
        // Clicking the status hurries a save along on these pages.
        Click(status);
        return false;
    });
}

bool CGoogleHtmlHelpers::WaitSaved(const CDispatchDriver& document, SavedText rule)
{
    return WaitFor([&] {
        const CDispatchDriver status = GetStatus(document);
        if (!status)
            return false;
        const QString text = GetInnerText(status);
        return rule == SavedText::NonEmpty ? !text.isEmpty() : !text.contains(kEllipsis);
    });
}

bool CGoogleHtmlHelpers::GetAriaChecked(const CDispatchDriver& box)
{
    return GetAttributeText(box, QStringLiteral("aria-checked"), false).toLower() == QLatin1String("true");
}

int CGoogleHtmlHelpers::SyncSavedCheckBox(const CDispatchDriver& document, const CDispatchDriver& box,
    Settings::CBoolProp* property, bool waitSaved, const Engine::CRunContext& job)
{
    static const CBoxKind kPlain { &CHtmlHelpers::GetChecked, SavedText::NoEllipsis, true };
    return SyncBox(document, box, property, waitSaved, job, kPlain);
}

int CGoogleHtmlHelpers::SyncAriaCheckBox(const CDispatchDriver& document, const CDispatchDriver& box,
    Settings::CBoolProp* property, bool waitSaved, const Engine::CRunContext& job)
{
    static const CBoxKind kAria { &CGoogleHtmlHelpers::GetAriaChecked, SavedText::NonEmpty, false };
    return SyncBox(document, box, property, waitSaved, job, kAria);
}

CDispatchDriver CGoogleHtmlHelpers::FindDataCheckBox(
    const CDispatchDriver& document, const QString& dest, const QString& bid)
{
    Mshtml::CVariant found;
    if (!document || !Mshtml::RunInPage(document, kFindDataCheckBox, { dest.toLower(), bid.toLower() }, &found))
        return {};
    return found.toDispatch();
}

CDispatchDriver CGoogleHtmlHelpers::GetOpenRoleDialog(const CDispatchDriver& document)
{
    Mshtml::CVariant found;
    const CDispatchDriver root = Mshtml::DocumentElement(document);
    if (!root || !Mshtml::RunInPage(root, kOpenRoleDialog, {}, &found))
        return {};
    return found.toDispatch();
}

} // namespace Google
