/*
 * Lets the Facebook action answer the site's request to re-enter the password. CheckPage finds the
 * "ajax_password" field and searches its ancestors for a confirm control. If the field is empty
 * and both are loaded, it loads the stored account for the run's current network and login name.
 * When CheckPasswordPage reports the page on the site, it types that account's password and clicks
 * confirm; off the site, it fails the attempt. The login action copies a user, clears m_optional
 * and retries freely unless the run is an unattended job.
 */
#include "agent/engine/ActionFamilies.h"

#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/PageScript.h"
#include "agent/engine/SiteGuard.h"

namespace {

using Mshtml::CDispatchDriver;
using Mshtml::CVariant;

bool IsComplete(const CDispatchDriver& element)
{
    bool ok = false;
    // The result is true only for a non-null element whose "readyStateValue" converts to an
    // integer equal to 4; a value that does not convert gives false.
    return element && element.GetProperty(QStringLiteral("readyStateValue")).toInt(&ok) == 4 && ok;
}

// Within one ancestor: the first input inside the first label whose class list holds
// "uiButtonConfirm", and the first button whose class list holds "Confirm" and
// "uiOverlayButton" (class names compared without regard to case).
const char kConfirmCandidates[] = LUMIVEIL_PAGE_SCRIPT("el",
    "var has=function(e,want){var t=L(CLS(e)).split(/\\s+/);"
    "return want.every(function(w){return t.indexOf(w)>=0;});};"
    "var r=[null,null],c=el.getElementsByTagName('label'),i;"
    "for(i=0;i<c.length;i++){if(has(c[i],['uibuttonconfirm'])){var n=c[i].getElementsByTagName('input');"
    "r[0]=n.length?n[0]:null;break;}}"
    "c=el.getElementsByTagName('button');"
    "for(i=0;i<c.length;i++){if(has(c[i],['confirm','uioverlaybutton'])){r[1]=c[i];break;}}"
    "return r;");

CDispatchDriver FindConfirmButton(const CDispatchDriver& passwordField)
{
    CDispatchDriver confirm;
    // Walks outward from the password field's parent and stops at "body" or when no parent is
    // left. Ancestors that are not complete are skipped without running the script.
    for (CDispatchDriver ancestor = Mshtml::CHtmlHelpers::GetParent(passwordField); ancestor;
         ancestor = Mshtml::CHtmlHelpers::GetParent(ancestor)) {
        if (Mshtml::CHtmlHelpers::GetTagName(ancestor).trimmed().toLower() == QLatin1String("body"))
            break;
        if (!IsComplete(ancestor))
            continue;
        CVariant found;
        if (!Mshtml::RunInPage(ancestor, kConfirmCandidates, {}, &found))
            continue;
        const QList<CVariant> pair = found.toList();
        const CDispatchDriver input = pair.value(0).toDispatch();
        // A loaded input inside a confirm label wins at once. Otherwise, the confirm button of the
        // nearest ancestor that has one is kept as the fallback.
        if (input && IsComplete(input))
            return input;
        if (!confirm)
            confirm = pair.value(1).toDispatch();
    }
    return confirm;
}

} // namespace

int CFacebookWebAction::CheckPage(Mshtml::CDispatchDriver& document)
{
    if (GetName() == QLatin1String("CLogin"))
        return 1;
    if (!document)
        return 1;
    const CDispatchDriver field
        = document.Invoke(QStringLiteral("getElementById"), { QStringLiteral("ajax_password") }).toDispatch();
    // Pages without a password-typed "ajax_password" element return 1 without further checks, like
    // the "CLogin" action and a null document.
    if (!field || field.GetString(QStringLiteral("type")).toLower().trimmed() != QLatin1String("password"))
        return 1;
    // The site asks for the account's password again before it lets the page be used.
    const CDispatchDriver confirm = FindConfirmButton(field);
    // Acts only on an empty field, so a password already typed is never overwritten.
    if (IsComplete(field) && GetValue(field).isEmpty() && confirm && IsComplete(confirm)) {
        const Engine::IRunController* controller = View() ? View()->RunController() : nullptr;
        CUser account;
        if (controller && account.Load(controller->CurrentNetwork(), controller->CurrentLoginName(), true)) {
            QString reason;
            const Engine::SiteCheck check
                = Engine::CheckPasswordPage(View(), QStringLiteral("Facebook"), confirm, &reason);
            // Off the site nothing is typed and the attempt fails with the reason. Any other
            // result neither fills nor fails.
            if (check == Engine::SiteCheck::OffSite) {
                FailAttempt(reason);
                return 0;
            }
            if (check == Engine::SiteCheck::OnSite) {
                SetValue(field, account.m_password);
                Click(confirm);
            }
        }
    }
    return 0;
}

CWebLoginAction::CWebLoginAction(const CUser& user)
    : CUser(user)
{
    m_optional = 0;
}

bool CWebLoginAction::CanRetry()
{
    const Engine::IRunController* controller = View() ? View()->RunController() : nullptr;
    // Only an unattended job defers to the base class's retry rule; every other run may retry.
    if (controller && controller->IsUnattendedJob())
        return CWebAction::CanRetry();
    return true;
}
