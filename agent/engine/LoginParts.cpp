/*
 * Carries out the login pieces shared by every network. CLoginOutcome reports the first end of an
 * attempt to the controller and ignores later ones. Before a password is typed, it asks the site
 * guard whether the page may take it, and a page off the site fails the attempt. CLoginDialog
 * wraps the browser dialog: it stops the step timer while the dialog is shown, and it cancels the
 * dialog on destruction if the dialog is still open on its behalf. Two free helpers tell whether
 * nobody watches the run and reduce an address to its lower-cased path.
 */
#include "agent/engine/LoginParts.h"

#include "agent/engine/EngineInterfaces.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/FacebookLogin.h"
#include "agent/engine/FacebookView.h"
#include "agent/engine/SiteGuard.h"

namespace Login {

void CLoginOutcome::Refused(const QString& id, const QString& email)
{
    // m_ended is set even when there is no controller, so the attempt counts as ended either way.
    if (m_ended)
        return;
    m_ended = true;
    if (m_controller) {
        m_controller->SetFailedLogin(id, email);
        m_controller->LoginFinished(0);
    }
}

void CLoginOutcome::Failed(const QString& reason)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_controller) {
        m_controller->SetLoginFailure(reason);
        m_controller->LoginFinished(0);
    }
}

void CLoginOutcome::SignedIn(const CUser& account)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_controller) {
        // Stores the account and makes it current (CSettings::SetUser).
        m_controller->SetLoggedInAccount(account);
        m_controller->LoginFinished(1);
    }
}

bool CLoginOutcome::PasswordMayGo(CFacebookView* view, const QString& network, const Mshtml::CDispatchDriver& submitter)
{
    QString reason;
    const Engine::SiteCheck check = Engine::CheckPasswordPage(view, network, submitter, &reason);
    // Only OffSite ends the attempt; a result that is neither OffSite nor OnSite returns false and
    // leaves the attempt open.
    if (check == Engine::SiteCheck::OffSite)
        Failed(reason);
    return check == Engine::SiteCheck::OnSite;
}

CLoginDialog::~CLoginDialog()
{
    // m_shown is true only inside ShowModal, so only a dialog this object opened is closed; one
    // that finished or belongs to another login is left alone.
    if (m_shown && m_dialog && m_dialog->IsOpen())
        m_dialog->Close(kIdCancel);
}

void CLoginDialog::ShowModal(Engine::IBrowserDialog::Callback callback, void* data)
{
    if (!m_dialog)
        return;
    Engine::State().stepTimer.stopped = 1;
    m_shown = true;
    m_dialog->ShowModal(callback, data);
    // Cleared when the modal loop returns; the step timer stays stopped, as the header says.
    m_shown = false;
}

bool IsUnattendedRun(CFacebookView* view)
{
    const Engine::IRunController* controller = view ? view->RunController() : nullptr;
    return controller && controller->IsUnattendedJob();
}

QString PagePath(const QString& url)
{
    QString rest = url;
    const qsizetype scheme = rest.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        rest = rest.mid(scheme + 3);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        rest = slash < 0 ? QString() : rest.mid(slash);
    }
    // Cut at "?" first, then at "#": "/a/B?x#y" becomes "/a/B", then "a/b" after lower-casing and
    // trimming the slashes.
    for (const QChar end : { QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype at = rest.indexOf(end);
        if (at >= 0)
            rest.truncate(at);
    }
    rest = rest.toLower();
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    return rest;
}

} // namespace Login
