#include "agent/facebook/ProfileEditing.h"

#include "agent/engine/HtmlHelpers.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/PrivacyCombo.h"
#include "agent/engine/PrivacySelector.h"
#include "agent/engine/RunContext.h"
#include "agent/engine/SiteAddresses.h"

#include "agent/policy/FacebookPermissionProp.h"

#include <QUrl>

namespace Facebook {

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;

// How many selectors CHtmlPrivacySelector would count under the form: its div elements whose
// lower-cased className begins with prefix, those inside a "hidden" part (up to, not
// including, the form) left out. Counted in the page so that a form of many controls costs one
// round trip, not one per selector.
const char kCountSelectors[] = LUMIVEIL_PAGE_SCRIPT("c,prefix",
    "var d=c.getElementsByTagName('div'),n=0;"
    "for(var i=0;i<d.length;i++){var e=d[i];if(L(CLS(e)).indexOf(prefix)!==0)continue;"
    "var hid=false;for(var a=e;a&&a!==c;a=a.parentElement){if(L(CLS(a)).indexOf('hidden')>=0){hid=true;break;}}"
    "if(!hid)n++;}"
    "return n;");

// How many popover combos CFacebookPrivacyCombo would count under the form: div elements whose
// className contains "uiPopover" (any case) and that hold an a.
const char kCountPopovers[] = LUMIVEIL_PAGE_SCRIPT("c",
    "var d=c.getElementsByTagName('div'),n=0;"
    "for(var i=0;i<d.length;i++){if(L(CLS(d[i])).indexOf('uipopover')<0)continue;"
    "if(d[i].getElementsByTagName('a').length)n++;}"
    "return n;");

// The dialogs (role "dialog", any case) under documentElement in document order; of the first
// whose parent is shown (no style, or a display other than "none") and holds one, the first a
// whose class contains "cancel".
const char kDialogCancelLink[] = LUMIVEIL_PAGE_SCRIPT("doc",
    "var root=doc.documentElement;if(!root)return null;var all=ALL(root);"
    "for(var i=0;i<all.length;i++){if(L(all[i].getAttribute('role'))!=='dialog')continue;"
    "var p=all[i].parentElement;if(!p)continue;var s=p.style;"
    "if(s&&L(s.display)==='none')continue;"
    "var a=p.getElementsByTagName('a');"
    "for(var j=0;j<a.length;j++){if(L(CLS(a[j])).indexOf('cancel')>=0)return a[j];}}"
    "return null;");

QString SelectorPrefix()
{
    return QString::fromLatin1(Mshtml::kAudienceSelectorPrefix);
}

int CountInPage(const CDispatchDriver& form, const char* script, const QList<Platform::Com::CVariant>& args)
{
    Platform::Com::CVariant count;
    if (!form || !Mshtml::RunInPage(form, script, args, &count))
        return 0;
    return count.toInt();
}

} // namespace

int CountControls(const CDispatchDriver& form)
{
    const int selectors = CountInPage(form, kCountSelectors, { SelectorPrefix().toLower() });
    if (selectors > 0)
        return selectors;
    return CountInPage(form, kCountPopovers, {});
}

int SyncControlAt(
    const Engine::CRunContext& run, const CDispatchDriver& form, Settings::CPermissionProp* property, int index)
{
    if (!form || !property)
        return 0;
    Mshtml::CHtmlPrivacySelector selector(form, index, 1, SelectorPrefix());
    if (selector.Toggle())
        return selector.Sync(run, property);
    CFacebookPrivacyCombo combo(form, index);
    if (!combo.IsFound())
        return 0;
    return combo.Sync(run, property);
}

int ReadWidestAudience(const Engine::CRunContext& run, const CDispatchDriver& form, Settings::CPermissionProp* property,
    int first, int count)
{
    if (!property)
        return 0;
    for (int index = first; index < first + count; ++index) {
        // Each control is read into a copy so that a narrower audience found later cannot
        // overwrite a wider one read before (nor what the property held already).
        Settings::CPermissionProp scratch = *property;
        if (!SyncControlAt(run, form, &scratch, index))
            return 0;
        if (scratch.m_policy < property->m_policy)
            *property = scratch;
    }
    return 1;
}

int ReadSiteAudience(const Engine::CRunContext& run, const CDispatchDriver& form, Settings::CPermissionProp* property,
    int first, int count)
{
    if (!property)
        return 0;
    Settings::CPermissionProp fresh = *property;
    fresh.m_site = Settings::FacebookUndefined;
    fresh.m_policy = Settings::FacebookUndefined;
    if (!ReadWidestAudience(run, form, &fresh, first, count))
        return 0;
    *property = fresh;
    return 1;
}

QString ProfileAddressProblem(const QString& address)
{
    if (address.trimmed().isEmpty())
        return QStringLiteral("The login stored no profile address, so the profile's about page cannot be opened.");
    QString base;
    QString error;
    if (!Engine::SiteBaseAddress(QStringLiteral("Facebook"), &base, &error))
        return error;
    const QUrl url(address.trimmed());
    if (!url.isValid() || !Engine::IsSiteOrigin(url, QUrl(base)))
        return QStringLiteral("The stored profile address %1 is not on the Facebook site %2.")
            .arg(Engine::OriginText(url), base);
    return {};
}

int PressFormButton(const CDispatchDriver& form, bool cancel)
{
    CDispatchDriver button
        = CHtmlHelpers::FindByNameAttribute(form, cancel ? QStringLiteral("__cancel__") : QStringLiteral("__submit__"));
    if (!button) {
        button = cancel ? CHtmlHelpers::FindByTagAndClassPart(form, QStringLiteral("a"), QStringLiteral("cancel"))
                        : CHtmlHelpers::FindSubmitButton(form);
    }
    if (!button)
        return 0;
    CHtmlHelpers::Click(button);
    return 1;
}

CDispatchDriver FindDialogCancelLink(const CDispatchDriver& document)
{
    Platform::Com::CVariant found;
    if (!document || !Mshtml::RunInPage(document, kDialogCancelLink, {}, &found))
        return {};
    return found.toDispatch();
}

CDispatchDriver ContainerOf(const CDispatchDriver& anchor)
{
    if (!anchor)
        return {};
    const CDispatchDriver experiences
        = CHtmlHelpers::FindAncestorByClassPart(anchor, QStringLiteral("fbProfileEditExperiences"));
    if (experiences)
        return experiences;
    return CHtmlHelpers::FindAncestorByTag(anchor, QStringLiteral("ul"));
}

} // namespace Facebook
