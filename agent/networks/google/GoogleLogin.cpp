#include "agent/networks/google/GoogleLogin.h"

#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteGuard.h"

#include <QUrl>

namespace Google {

using Mshtml::CDispatchDriver;
using Mshtml::ElementById;

namespace {

const QString kSignInPage = QStringLiteral("/ServiceLogin?sacu=1");
const QString kProfileRowPage = QStringLiteral("/settings/general-light");
const QString kAboutLink = QStringLiteral("/about");

} // namespace

QString VerifySignInMessage()
{
    return QStringLiteral("Google wants a person to verify this sign-in: open Lumiveil on the desktop and sign in "
                          "there once");
}

bool IsSecurityCheckPath(const QString& path)
{
    return path == QLatin1String("signin/challenge") || path.startsWith(QLatin1String("signin/challenge/"));
}

QString ProfileIdFromHref(const QString& href, const QString& plusHost)
{
    if (plusHost.isEmpty())
        return {};
    const QString marker = plusHost + QLatin1Char('/');
    const qsizetype at = href.indexOf(marker, 0, Qt::CaseInsensitive);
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

CGoogleLogin::CGoogleLogin(const CUser& user, const Login::CLoginServices& services)
    : CWebLoginAction(user)
    , m_services(services)
    , m_outcome(services.controller)
    , m_dialog(services.browserDialog)
{
}

int CGoogleLogin::Run()
{
    // Whoever is signed in is signed out; the sign-out then continues to the sign-in page.
    QString signIn;
    QString logout;
    QString error;
    int started = 0;
    if (BaseUrl(Base::Accounts, kSignInPage, &signIn, &error)
        && BaseUrl(Base::Accounts,
            QStringLiteral("/Logout?continue=") + QString::fromLatin1(QUrl::toPercentEncoding(signIn)), &logout,
            &error)) {
        started = Start(logout);
    } else {
        // Nothing is loaded from a refused address; the step ends the login with the reason.
        m_failure = error;
        m_noNavigate = 1;
        started = Start(nullptr);
    }
    m_steps.push_back(&CGoogleLogin::LoginStep);
    return started;
}

CWebAction* CGoogleLogin::Clone()
{
    return new CGoogleLogin(static_cast<const CUser&>(*this), m_services);
}

int CGoogleLogin::LoginStep(CDispatchDriver& document, CWebAction* action)
{
    auto* login = dynamic_cast<CGoogleLogin*>(action);
    return login ? login->Step(document) : 0;
}

int CGoogleLogin::Step(CDispatchDriver& document)
{
    if (!m_failure.isEmpty()) {
        m_outcome.Failed(m_failure);
        return 0;
    }
    if (m_outcome.Ended() || !document)
        return 0;
    const QString path = PagePath(document.GetString(QStringLiteral("URL")));
    if (IsSecurityCheckPath(path))
        return SecurityCheck();

    // 1. The sign-in has landed on the account pages: the Google+ row tells who it is.
    if (path == QLatin1String("settings/account") || path == QLatin1String("settings/personalinfo")) {
        Navigate(Base::Settings, kProfileRowPage);
        return 0;
    }
    const CDispatchDriver root = Mshtml::DocumentElement(document);
    // 2. The row without a link to a profile: the account has no Google+ profile.
    if (path == QLatin1String("settings/general-light") && !FindLinkByUrl(root, kAboutLink)) {
        m_outcome.Refused(m_id, m_email);
        return 0;
    }
    // 3., 4. Who is signed in; nobody yet: the sign-in form.
    QString id;
    QString userName;
    if (!ReadAccount(document, &id, &userName))
        return m_outcome.Ended() ? 0 : SignInForm(document);

    // 5. Only the account asked for, or any account for a new one, is taken.
    if (id != m_id && !m_acceptAnyAccount)
        return 0; // another Google account: the step fails on its time-out
    m_id = id;
    m_userName = userName;
    m_acceptAnyAccount = 0;
    m_outcome.SignedIn(*this);
    return 1;
}

bool CGoogleLogin::ReadAccount(const CDispatchDriver& document, QString* id, QString* userName)
{
    const CDispatchDriver link = FindLinkByUrl(Mshtml::DocumentElement(document), kAboutLink);
    if (!link)
        return false;
    QString plusHost;
    QString error;
    if (!PlusHostName(&plusHost, &error)) {
        m_outcome.Failed(error);
        return false;
    }
    *id = ProfileIdFromHref(GetAttributeText(link, QStringLiteral("href"), false), plusHost);
    if (id->isEmpty())
        return false;
    const CDispatchDriver row = FindAncestorByTag(link, QStringLiteral("tr"));
    Mshtml::CElementList cells;
    FindAllByTagAndClassPrefix(row, QStringLiteral("td"), QString(), cells);
    if (cells.size() >= 2) {
        *userName = GetInnerText(FirstByTag(cells[1], QStringLiteral("span")));
        if (userName->isEmpty())
            *userName = GetInnerText(cells[1]);
    }
    return !userName->isEmpty();
}

int CGoogleLogin::SignInForm(const CDispatchDriver& document)
{
    const CDispatchDriver form = ElementById(document, QStringLiteral("gaia_loginform"));
    if (!form) {
        Navigate(Base::Accounts, kSignInPage);
        return 0;
    }
    if (FindByClass(form, QStringLiteral("error-msg"))) {
        m_outcome.Refused(m_id, m_email);
        return 0;
    }
    const CDispatchDriver email = ElementById(document, QStringLiteral("email"));
    const CDispatchDriver password = ElementById(document, QStringLiteral("passwd"));
    if (!email || !password)
        return 0;
    if (!m_outcome.PasswordMayGo(View(), SiteName(Base::Accounts), form))
        return 0;
    SetValue(email, m_email);
    SetValue(password, m_password);
    if (m_id.isEmpty())
        m_acceptAnyAccount = 1;
    SubmitForm(form);
    return 0;
}

int CGoogleLogin::SecurityCheck()
{
    if (!m_dialog.Available() || Login::IsUnattendedRun(View())) {
        // Only a person can pass the check and nobody here can be shown it: waiting would only
        // run into time-outs and new attempts.
        m_outcome.Failed(VerifySignInMessage());
        return 0;
    }
    // The person goes through the check in the page itself; the step waits meanwhile.
    m_dialog.ShowModal(&CGoogleLogin::SecurityCheckCallback, this);
    CTickTimer& stepTimer = Engine::State().stepTimer;
    stepTimer.stopped = 0;
    const CDispatchDriver document = View() ? View()->GetDocument() : CDispatchDriver();
    if (document && IsSecurityCheckPath(PagePath(document.GetString(QStringLiteral("URL"))))) {
        // The dialog was closed on the check: the person chose not to pass it.
        m_outcome.Failed(VerifySignInMessage());
        return 0;
    }
    stepTimer.Start(Engine::ReadTimeouts().stepMs);
    return 0;
}

int CGoogleLogin::SecurityCheckCallback(void* data)
{
    auto* login = static_cast<CGoogleLogin*>(data);
    CFacebookView* view = login ? login->View() : nullptr;
    if (!view)
        return 1;
    const CDispatchDriver document = view->GetDocument();
    if (!document || document.GetString(QStringLiteral("readyState")) != QLatin1String("complete"))
        return 0;
    return IsSecurityCheckPath(PagePath(document.GetString(QStringLiteral("URL")))) ? 0 : 1;
}

void CGoogleLogin::Navigate(Base base, const QString& pathAndQuery)
{
    QString url;
    QString error;
    if (!BaseUrl(base, pathAndQuery, &url, &error))
        m_outcome.Failed(error);
    else if (View())
        View()->Navigate(&url);
}

} // namespace Google
