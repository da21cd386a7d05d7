#include "agent/engine/FacebookLogin.h"

#include "agent/engine/RunContext.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineSettings.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteAddresses.h"
#include "agent/engine/SiteGuard.h"

#include "agent/policy/FacebookSettings.h"

namespace Login {

using Mshtml::CDispatchDriver;
using Mshtml::ElementById;

namespace {

// The part of an address after its first '?' (with the '?'), up to a '#'.
QString QueryPart(const QString& url)
{
    const qsizetype hash = url.indexOf(QLatin1Char('#'));
    const QString head = hash < 0 ? url : url.left(hash);
    const qsizetype question = head.indexOf(QLatin1Char('?'));
    return question < 0 ? QString() : head.mid(question);
}

QString WithoutSlashes(QString text)
{
    text = text.toLower();
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The last submit input inside element, in document order.
CDispatchDriver LastSubmitInput(const CDispatchDriver& element)
{
    Mshtml::CElementList inputs;
    Mshtml::CHtmlHelpers::FindAllByTagAndClassPrefix(element, QStringLiteral("input"), QString(), inputs);
    for (auto it = inputs.rbegin(); it != inputs.rend(); ++it) {
        if (it->GetString(QStringLiteral("type")).compare(QLatin1String("submit"), Qt::CaseInsensitive) == 0)
            return *it;
    }
    return {};
}

} // namespace

QString CheckpointNeedsPersonMessage()
{
    return QStringLiteral("Facebook asks for a check that needs a person: open Lumiveil on the desktop");
}

CLogin::CLogin(const CUser& user, const CLoginServices& services)
    : CWebLoginAction(user)
    , m_services(services)
    , m_outcome(services.controller)
    , m_dialog(services.browserDialog)
{
}

int CLogin::Run()
{
    QString home;
    QString error;
    int started = 0;
    if (Engine::FacebookUrl(QString(), &home, &error)) {
        started = Start(home);
    } else {
        // Nothing is loaded from a refused address; the step ends the login with the reason.
        m_failure = error;
        m_noNavigate = 1;
        started = Start(nullptr);
    }
    m_steps.push_back(&CLogin::LoginStep);
    return started;
}

CWebAction* CLogin::Clone()
{
    return new CLogin(static_cast<const CUser&>(*this), m_services);
}

int CLogin::LoginStep(CDispatchDriver& document, CWebAction* action)
{
    auto* login = dynamic_cast<CLogin*>(action);
    return login ? login->Step(document) : 0;
}

int CLogin::Step(CDispatchDriver& document)
{
    if (!m_failure.isEmpty()) {
        m_outcome.Failed(m_failure);
        return 0;
    }
    const CDispatchDriver root = document.GetObject(QStringLiteral("documentElement"));
    if (root.GetString(QStringLiteral("id")).compare(QLatin1String("facebook"), Qt::CaseInsensitive) != 0)
        return 0;

    if (const CDispatchDriver bar = ElementById(document, QStringLiteral("checkpointBottomBar")))
        return Checkpoint(bar);

    const QString url = document.GetString(QStringLiteral("URL"));
    if (WithoutSlashes(QueryPart(url)) == QLatin1String("?sk=welcome")) {
        QString home;
        QString error;
        if (!Engine::FacebookUrl(QString(), &home, &error))
            m_outcome.Failed(error);
        else if (View())
            View()->Navigate(&home);
        return 0;
    }

    if (GetBlueBar(document)) {
        const QString id = GetUserId(document);
        if (!id.isEmpty()) {
            if (id == m_id || m_acceptAnyAccount) {
                m_id = id;
                m_userName = GetUserName(document);
                m_acceptAnyAccount = 0;
                if (m_services.facebook)
                    m_services.facebook->m_profileAddress = GetProfileUrl(document);
                if (m_services.controller)
                    m_services.controller->SetLoggedInAccount(*this);
                return 1;
            }
            // Another account holds the session: log it out, then log in with the form.
            if (const CDispatchDriver logout = ElementById(document, QStringLiteral("logout_form"))) {
                if (m_services.controller)
                    m_services.controller->LockRunState();
                SubmitForm(logout);
            }
            return 0;
        }
    }

    const CDispatchDriver form = ElementById(document, QStringLiteral("login_form"));
    const CDispatchDriver pass = FindByNameAttribute(form, QStringLiteral("pass"));
    if (!pass)
        return 0;
    if (PagePath(url) == QLatin1String("login.php")) {
        // The form came back after a submit: the password was refused. Reported once; the run
        // controller ends the run.
        m_outcome.Refused(m_id, m_email);
        return 0;
    }
    const CDispatchDriver email = FindByNameAttribute(form, QStringLiteral("email"));
    const CDispatchDriver persist = ElementById(document, QStringLiteral("persist_box"));
    if (email && persist) {
        PutChecked(persist, true);
        if (GetChecked(persist)) {
            if (!m_outcome.PasswordMayGo(View(), QStringLiteral("Facebook"), form))
                return 0;
            SetValue(email, m_email);
            SetValue(pass, m_password);
            SubmitForm(form);
            if (m_id.isEmpty())
                m_acceptAnyAccount = 1;
        }
    }
    return 0;
}

int CLogin::Checkpoint(const CDispatchDriver& bar)
{
    if (const CDispatchDriver submit = LastSubmitInput(bar)) {
        Click(submit);
        return 0;
    }
    if (!m_mayShowCheckpoint || Engine::IsAutomaticTestMode() || IsUnattendedRun(View()))
        return 0; // an unattended job fails on the step time-out
    if (!m_dialog.Available()) {
        // A person would have to pass the check, and nothing here can show it to one: waiting
        // would only run into time-outs and new attempts for ever. The login fails at once.
        m_outcome.Failed(CheckpointNeedsPersonMessage());
        return 0;
    }
    // The user passes the security check in the page itself; the step waits meanwhile.
    m_mayShowCheckpoint = 0;
    m_dialog.ShowModal(&CLogin::CheckpointCallback, this);
    CTickTimer& stepTimer = Engine::State().stepTimer;
    if (!m_failure.isEmpty()) {
        // The dialog closed because the page asked for the new password off the site.
        m_outcome.Failed(m_failure);
        return 0;
    }
    const CDispatchDriver document = View() ? View()->GetDocument() : CDispatchDriver();
    if (ElementById(document, QStringLiteral("checkpointBottomBar")))
        stepTimer.Reset();
    else
        stepTimer.Start(Engine::ReadTimeouts().stepMs);
    return 0;
}

int CLogin::CheckpointCallback(void* data)
{
    auto* login = static_cast<CLogin*>(data);
    CFacebookView* view = login ? login->View() : nullptr;
    if (!view)
        return 1;
    const CDispatchDriver document = view->GetDocument();
    if (document.GetString(QStringLiteral("readyState")) != QLatin1String("complete"))
        return 0;
    if (!ElementById(document, QStringLiteral("checkpointBottomBar")))
        return 1;
    const CDispatchDriver newPass = ElementById(document, QStringLiteral("new_pass"));
    const CDispatchDriver confirm = ElementById(document, QStringLiteral("confirm_pass"));
    const CDispatchDriver submit = ElementById(document, QStringLiteral("checkpointSubmitButton"));
    if (newPass && confirm && submit && FindAncestorByTag(newPass, QStringLiteral("form"))) {
        // Checked before the user is asked (nobody should type a password for a page off the
        // site) and again before the fill: the page may have moved while the dialog was open.
        const auto onSite = [&] {
            QString reason;
            const Engine::SiteCheck check
                = Engine::CheckPasswordPage(view, QStringLiteral("Facebook"), submit, &reason);
            if (check == Engine::SiteCheck::OffSite)
                login->m_failure = reason;
            return check;
        };
        Engine::SiteCheck check = onSite();
        if (check != Engine::SiteCheck::OnSite)
            return check == Engine::SiteCheck::OffSite ? 1 : 0;
        QString password;
        if (!login->m_services.newPasswordDialog
            || login->m_services.newPasswordDialog->DoModal(*login, &password) != kIdOk)
            return 1;
        // A password the site never got does not become the account's.
        check = onSite();
        if (check != Engine::SiteCheck::OnSite)
            return check == Engine::SiteCheck::OffSite ? 1 : 0;
        login->m_password = password;
        SetValue(newPass, password);
        SetValue(confirm, password);
        Click(submit);
    }
    return 0;
}

CLoginEnd::CLoginEnd(ILoginController* controller)
    : m_controller(controller)
{
    m_noNavigate = 1;
}

int CLoginEnd::Run()
{
    const int started = Start(nullptr);
    m_steps.push_back([](CDispatchDriver&, CWebAction* action) {
        auto* end = static_cast<CLoginEnd*>(action);
        if (end->m_controller)
            end->m_controller->LoginFinished(1);
        return 1;
    });
    return started;
}

} // namespace Login
