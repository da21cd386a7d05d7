/*
 * Signs a user in to LinkedIn with one repeating step that reads the page each tick and picks a
 * case. The wanted account may already be signed in, another account is signed out, LinkedIn
 * refuses the credentials, a security check is handed to a person, or the sign-in form is filled
 * and sent. The signed-in account is read from the account-toggle link: its id from the digits
 * after ?id=, its name from the picture's alt text. Once m_outcome records an end, the step does
 * nothing more.
 */
#include "agent/networks/linkedin/LinkedInLogin.h"

#include "agent/networks/linkedin/LinkedInCaptcha.h"
#include "agent/networks/linkedin/LinkedInWebAction.h"

#include "agent/engine/CaptchaImage.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"

namespace LinkedIn {

using Mshtml::CDispatchDriver;
using Mshtml::CHtmlHelpers;
using Mshtml::ElementById;

namespace {
const QString kSignInPage = QStringLiteral("/uas/login?&trk=hb_signin");
const QString kSignOutLink = QStringLiteral("/uas/logout?");
} // namespace

QString AccountIdFromHref(const QString& href)
{
    // Collects the run of decimal digits right after the first ?id=, so "/p?id=1234&x" gives
    // "1234" and "?id=abc" gives an empty id.
    static const QString marker = QStringLiteral("?id=");
    const qsizetype at = href.indexOf(marker);
    if (at < 0)
        return {};
    QString id;
    for (qsizetype i = at + marker.size(); i < href.size(); ++i) {
        const QChar c = href.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        id += c;
    }
    return id;
}

bool ReadSignedInAccount(const CDispatchDriver& document, QString* id, QString* userName)
{
    const CDispatchDriver link = CHtmlHelpers::FindByTagAndClassPart(
        Mshtml::DocumentElement(document), QStringLiteral("a"), QStringLiteral("account-toggle"));
    if (!link)
        return false;
    *id = AccountIdFromHref(CHtmlHelpers::GetAttributeText(link, QStringLiteral("href"), false));
    // A link without a numeric id, or a picture without alt text, counts as nobody signed in.
    if (id->isEmpty())
        return false;
    const CDispatchDriver picture = CHtmlHelpers::FirstByTag(link, QStringLiteral("img"));
    *userName = CHtmlHelpers::GetAttributeText(picture, QStringLiteral("alt"), false);
    return !userName->isEmpty();
}

CLinkedInLogin::CLinkedInLogin(const CUser& user, const Login::CLoginServices& services)
    : CWebLoginAction(user)
    , m_services(services)
    , m_outcome(services.controller)
{
}

int CLinkedInLogin::Run()
{
    const int started = StartOnSite(kSiteName, QString());
    m_steps.push_back(&CLinkedInLogin::LoginStep);
    return started;
}

CWebAction* CLinkedInLogin::Clone()
{
    return new CLinkedInLogin(static_cast<const CUser&>(*this), m_services);
}

int CLinkedInLogin::LoginStep(CDispatchDriver& document, CWebAction* action)
{
    // Called with an action of another type, the step just returns 0.
    auto* login = dynamic_cast<CLinkedInLogin*>(action);
    return login ? login->Step(document) : 0;
}

int CLinkedInLogin::Step(CDispatchDriver& document)
{
    // After an outcome is recorded, or with no document, the step only returns 0.
    if (m_outcome.Ended() || !document)
        return 0;
    const CDispatchDriver root = Mshtml::DocumentElement(document);

    // 1., 2. Somebody is signed in: the account asked for (or any, for a new one), or another
    // one, which is signed out first.
    QString id;
    QString userName;
    if (ReadSignedInAccount(document, &id, &userName)) {
        if (id == m_id || m_acceptAnyAccount) {
            m_id = id;
            m_userName = userName;
            // The flag is cleared so that later pages must show this same id.
            m_acceptAnyAccount = 0;
            m_outcome.SignedIn(*this);
            return 1;
        }
        const CDispatchDriver signOut = FindLinkByUrl(root, kSignOutLink);
        // Returning 0 after the click lets a later tick see the signed-out page and reach the
        // sign-in form.
        if (signOut)
            Click(signOut);
        return 0;
    }
    // 3. LinkedIn refused the e-mail or the password.
    if (FindByClassInDocument(document, QStringLiteral("alert error"))) {
        m_outcome.Refused(m_id, m_email);
        return 0;
    }
    // 4. The security check.
    const CDispatchDriver captcha = FindByNameAttribute(root, QStringLiteral("captcha"));
    if (captcha)
        return SecurityCheck(document, captcha);
    // 5., 6. The sign-in form, or the page that has it.
    return SignInForm(document);
}

int CLinkedInLogin::SecurityCheck(const CDispatchDriver& document, const CDispatchDriver& form)
{
    if (!m_services.captchaDialog || Login::IsUnattendedRun(View())) {
        // Only a person can read the check, and nobody here can be shown it: waiting would only
        // run into time-outs and new attempts.
        m_outcome.Failed(Engine::CaptchaNeedsPersonMessage(kSiteName));
        return 0;
    }
    // The person takes their time: the step timer waits with them.
    CTickTimer& stepTimer = Engine::State().stepTimer;
    stepTimer.stopped = 1;
    const CaptchaResult result = SolveCaptcha(*m_services.captchaDialog, document, form);
    stepTimer.stopped = 0;
    // Restarted with the full step time-out, so the person's delay does not shorten the next step.
    stepTimer.Start(Engine::ReadTimeouts().stepMs);
    // Loading and Sent also return 0: a later tick reads the page the answer produced.
    if (result == CaptchaResult::NotAnswered)
        m_outcome.Refused(m_id, m_email);
    return 0;
}

int CLinkedInLogin::SignInForm(const CDispatchDriver& document)
{
    const CDispatchDriver form = ElementById(document, kSignInFormId);
    // Without the form, the sign-in page is loaded; a refused address ends the login as failed
    // instead.
    if (!form) {
        QString url;
        QString error;
        if (!Engine::SiteUrl(kSiteName, kSignInPage, &url, &error))
            m_outcome.Failed(error);
        else if (View())
            View()->Navigate(&url);
        return 0;
    }
    const CDispatchDriver email = ElementById(document, kSignInEmailId);
    const CDispatchDriver password = ElementById(document, kSignInPasswordId);
    // A password already in the field was put there by us: the form is on its way.
    if (!email || !password || !GetValue(password).isEmpty())
        return 0;
    // Nothing is typed unless m_outcome.PasswordMayGo agrees for this view, site and form.
    if (!m_outcome.PasswordMayGo(View(), kSiteName, form))
        return 0;
    SetValue(email, m_email);
    SetValue(password, m_password);
    // With no known id, whichever account then signs in is taken as the user's.
    if (m_id.isEmpty())
        m_acceptAnyAccount = 1;
    SubmitForm(form);
    // 0 even after submitting: success is only seen when a later page shows the account.
    return 0;
}

} // namespace LinkedIn
