#include "agent/networks/twitter/TwitterLogin.h"

#include "agent/networks/twitter/TwitterPageMark.h"
#include "agent/networks/twitter/TwitterWebAction.h"

#include "agent/engine/CaptchaImage.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"

namespace Twitter {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;
using Mshtml::ElementById;

CSignedInAccount ReadTwitterAccount(const CDispatchDriver& document)
{
    CSignedInAccount account;
    const CDispatchDriver current = CHtmlHelpers::FindByClassInDocument(document, QStringLiteral("current-user"));
    const CDispatchDriver group
        = CHtmlHelpers::FindByClass(current, QStringLiteral("account-group js-mini-current-user"));
    if (!group)
        return account;
    account.id = CHtmlHelpers::GetAttributeText(group, QStringLiteral("data-user-id"), false);
    if (account.id.isEmpty())
        return account;
    account.userName = CHtmlHelpers::GetInnerText(CHtmlHelpers::FindByClass(group, QStringLiteral("fullname")));
    if (account.userName.isEmpty())
        account.userName = CHtmlHelpers::GetAttributeText(group, QStringLiteral("data-screen-name"), false);
    account.read = !account.userName.isEmpty();
    return account;
}

CTwitterLogin::CTwitterLogin(const CUser& user, const Login::CLoginServices& services)
    : CWebLoginAction(user)
    , m_services(services)
    , m_outcome(services.controller)
{
}

int CTwitterLogin::Run()
{
    QString home;
    int started = 0;
    if (Engine::SiteUrl(CTwitterWebAction::SiteName(), QStringLiteral("/"), &home, &m_failure)) {
        started = Start(home);
    } else {
        // Nothing is loaded from a refused address; the step ends the login with the reason
        // (a failed attempt alone would be tried again without end in a person's run).
        m_noNavigate = 1;
        started = Start(nullptr);
    }
    m_steps.push_back(&CTwitterLogin::LoginStep);
    return started;
}

CWebAction* CTwitterLogin::Clone()
{
    return new CTwitterLogin(static_cast<const CUser&>(*this), m_services);
}

int CTwitterLogin::LoginStep(CDispatchDriver& document, CWebAction* action)
{
    auto* login = dynamic_cast<CTwitterLogin*>(action);
    return login ? login->Step(document) : 0;
}

int CTwitterLogin::Step(CDispatchDriver& document)
{
    if (!m_failure.isEmpty()) {
        m_outcome.Failed(m_failure);
        return 0;
    }
    // A page this login sent away (a sign-in, a sign-out, the answer to a check) waits for the
    // page that replaces it.
    if (m_outcome.Ended() || !document || IsDocumentLeft(document))
        return 0;

    // 1. Somebody is signed in: the account asked for (any account, for a new one) ends the
    //    login; another one is signed out.
    const CSignedInAccount account = ReadTwitterAccount(document);
    if (account.read) {
        if (account.id != m_id && !m_acceptAnyAccount) {
            if (const CDispatchDriver signOut = ElementById(document, QStringLiteral("signout-button"))) {
                MarkDocumentLeft(document);
                Click(signOut);
            }
            return 0;
        }
        m_id = account.id;
        m_userName = account.userName;
        m_acceptAnyAccount = 0;
        m_outcome.SignedIn(*this);
        return 1;
    }
    // 2. A security check.
    if (ElementById(document, QStringLiteral("recaptcha_image")))
        return SecurityCheck(document);
    // 3. Twitter's error message, shown in the message drawer: the sign-in was refused.
    const CDispatchDriver drawer = ElementById(document, QStringLiteral("message-drawer"));
    if (drawer && !GetClassName(drawer).toLower().contains(QLatin1String("hidden"))) {
        m_outcome.Refused(m_id, m_email);
        return 0;
    }
    // 4. Nobody signed in yet.
    return SignInForm(document);
}

int CTwitterLogin::SecurityCheck(const CDispatchDriver& document)
{
    if (!m_services.captchaDialog || Login::IsUnattendedRun(View())) {
        // Only a person can read the code, and nobody here can be shown it: waiting would only
        // run into time-outs and new attempts.
        m_outcome.Failed(Engine::CaptchaNeedsPersonMessage(CTwitterWebAction::SiteName()));
        return 0;
    }
    // Sent: the answer is on its way; the page that follows tells how it went.
    if (SolveTwitterCaptcha(document) == CaptchaResult::NotAnswered)
        m_outcome.Refused(m_id, m_email);
    return 0;
}

int CTwitterLogin::SignInForm(const CDispatchDriver& document)
{
    const CDispatchDriver form = FindByTagAndClassPart(
        Mshtml::DocumentElement(document), QStringLiteral("form"), QStringLiteral("clearfix signin js-signin"));
    if (!form) {
        QString url;
        QString error;
        if (!Engine::SiteUrl(CTwitterWebAction::SiteName(), QStringLiteral("/login"), &url, &error)) {
            m_outcome.Failed(error);
        } else if (View()) {
            MarkDocumentLeft(document);
            View()->Navigate(&url);
        }
        return 0;
    }
    const CDispatchDriver user = FindByNameAttribute(form, QStringLiteral("session[username_or_email]"));
    const CDispatchDriver password = FindByNameAttribute(form, QStringLiteral("session[password]"));
    if (!user || !password)
        return 0;
    if (!m_outcome.PasswordMayGo(View(), CTwitterWebAction::SiteName(), form))
        return 0;
    SetValue(user, m_email);
    SetValue(password, m_password);
    if (m_id.isEmpty())
        m_acceptAnyAccount = 1;
    MarkDocumentLeft(document);
    SubmitForm(form);
    return 0;
}

} // namespace Twitter
