/*
 * Checks that a password page and a link stay on the network's site: each check first resolves the
 * network's base address, then compares addresses with IsSiteOrigin. CheckPasswordPage tests the
 * browser's top-frame address and, when a submitter is given, where its submission would go. It
 * answers Unknown when the view or the page gives no answer, so the caller can try again. Every
 * refusal puts one sentence in *reason.
 */
#include "agent/engine/SiteGuard.h"

#include "agent/engine/FacebookView.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/SiteAddresses.h"

namespace Engine {

namespace {

// The script reads each value through the prototype's getter. A submit or image button with a
// formaction attribute reports its formAction; otherwise it reports its form's action. Any other
// element, or a button without a form, yields an empty string.
const char kSubmissionAddress[] = LUMIVEIL_PAGE_SCRIPT("el",
    "var G=function(proto,name,o){var d=Object.getOwnPropertyDescriptor(proto,name);"
    "return d&&d.get?d.get.call(o):null;};"
    "if(el instanceof HTMLFormElement)return String(G(HTMLFormElement.prototype,'action',el));"
    "var proto=el instanceof HTMLButtonElement?HTMLButtonElement.prototype"
    ":el instanceof HTMLInputElement?HTMLInputElement.prototype:null;"
    "if(!proto)return '';"
    "var type=L(G(proto,'type',el));"
    "if(type!=='submit'&&type!=='image')return '';"
    "var form=G(proto,'form',el);"
    "if(!form)return '';"
    "if(Element.prototype.hasAttribute.call(el,'formaction'))return String(G(proto,'formAction',el));"
    "return String(G(HTMLFormElement.prototype,'action',form));");

} // namespace

bool SubmissionAddress(const Mshtml::CDispatchDriver& element, QString* address)
{
    // An empty result still counts as an answer: false only means the page did not run the script.
    Mshtml::CVariant result;
    if (!Mshtml::RunInPage(element, kSubmissionAddress, {}, &result))
        return false;
    *address = result.toString();
    return true;
}

SiteCheck CheckPasswordPage(
    CFacebookView* view, const QString& network, const Mshtml::CDispatchDriver& submitter, QString* reason)
{
    QString base;
    QString error;
    // An unknown network or a refused setting also gives OffSite, so nothing is filled and error
    // reaches the job.
    if (!SiteBaseAddress(network, &base, &error)) {
        *reason = QStringLiteral("The %1 password was not filled in. %2").arg(network, error);
        return SiteCheck::OffSite;
    }
    const QUrl site(base);
    // Read after the page's fields were found: a document that came later (a navigation
    // meanwhile) has other fields, and the old ones take no text any more.
    const QString top = view ? view->BrowserTopFrameUrl() : QString();
    // No address (no view, or the browser not answering) is Unknown rather than OffSite: nothing
    // is filled yet, and the next tick looks again.
    if (top.isEmpty())
        return SiteCheck::Unknown;
    const QUrl page(top);
    if (!IsSiteOrigin(page, site)) {
        *reason = QStringLiteral("The %1 password was not filled in: the page asking for it is at %2, not on the %1 "
                                 "site %3")
                      .arg(network, OriginText(page), OriginText(site));
        return SiteCheck::OffSite;
    }
    if (submitter) {
        QString target;
        if (!SubmissionAddress(submitter, &target))
            return SiteCheck::Unknown;
        // An empty target means the element submits nothing, so only the page's own origin
        // mattered.
        if (!target.isEmpty() && !IsSiteOrigin(QUrl(target), site)) {
            *reason = QStringLiteral("The %1 password was not filled in: the page's form would send it to %2, not to "
                                     "the %1 site %3")
                          .arg(network, OriginText(QUrl(target)), OriginText(site));
            return SiteCheck::OffSite;
        }
    }
    return SiteCheck::OnSite;
}

bool IsSiteLink(const QString& network, const QString& address, QString* reason)
{
    QString base;
    QString error;
    // Unlike CheckPasswordPage, the setting's sentence is passed on as it stands, without the
    // network's name in front.
    if (!SiteBaseAddress(network, &base, &error)) {
        *reason = error;
        return false;
    }
    const QUrl site(base);
    const QUrl target(address);
    if (IsSiteOrigin(target, site))
        return true;
    *reason = QStringLiteral("A link on the %1 page leads to %2, off the %1 site %3: it was not followed")
                  .arg(network, OriginText(target), OriginText(site));
    return false;
}

} // namespace Engine
