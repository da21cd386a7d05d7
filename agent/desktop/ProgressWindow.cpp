/*
 * Adapts the engine's progress interface to one CProgressPromoDlg that is made on first use.
 * CurrentText joins the user details from SetUser and the phase from Show with the run mode asked
 * of the run controller. Each progress-bar call makes the window if it does not exist yet and then
 * passes the call on to its bar.
 */
#include "agent/desktop/ProgressWindow.h"

#include "agent/accounts/User.h"
#include "agent/editor/look/CustomControls.h"

namespace Desktop {

CProgressWindow::CProgressWindow(std::function<ProgressRunMode()> runMode, std::function<void()> onAbort)
    : m_runMode(std::move(runMode))
    , m_onAbort(std::move(onAbort))
{
}

CProgressWindow::~CProgressWindow()
{
    ReleaseWidgets();
}

void CProgressWindow::ReleaseWidgets()
{
    // After the dialog is destroyed here, any later call such as SetPos makes a new one through
    // EnsureWindow.
    m_window.reset();
}

CProgressPromoDlg& CProgressWindow::EnsureWindow()
{
    if (!m_window) {
        m_window = std::make_unique<CProgressPromoDlg>(
            m_network,
            [this] {
                if (m_onAbort)
                    m_onAbort();
            },
            [this] { return m_window && m_window->isVisible() ? CurrentText() : QString(); });
    }
    return *m_window;
}

ProgressRunMode CProgressWindow::RunMode() const
{
    return m_runMode ? m_runMode() : ProgressRunMode();
}

QString CProgressWindow::CurrentText() const
{
    return ProgressText(m_loginPhase, RunMode(), m_network, m_userName, m_email);
}

void CProgressWindow::SetUser(const CUser& user)
{
    m_network = user.m_orgName;
    m_userName = user.m_userName;
    m_email = user.m_email;
    // A window made later takes m_network in EnsureWindow; an existing one has its promotions
    // rebuilt here.
    if (m_window)
        m_window->SetPromoNetwork(m_network);
}

void CProgressWindow::Show(int loginPhase)
{
    // Any non-zero loginPhase counts as the login phase.
    m_loginPhase = loginPhase != 0;
    CProgressPromoDlg& window = EnsureWindow();
    window.SetText(CurrentText());
    // Only the login phase of an attended run comes up normal and raised; every other case is
    // shown minimised.
    if (ShowsNormally(m_loginPhase, RunMode())) {
        window.showNormal();
        window.raise();
    } else {
        window.showMinimized();
    }
}

void CProgressWindow::Hide()
{
    if (m_window)
        m_window->hide();
}

void CProgressWindow::SetRange(int low, int high)
{
    EnsureWindow().Progress()->SetRange(low, high);
}

void CProgressWindow::SetStep(int step)
{
    EnsureWindow().Progress()->SetStep(step);
}

void CProgressWindow::SetPos(int pos)
{
    EnsureWindow().Progress()->SetPos(pos);
}

void CProgressWindow::StepIt()
{
    EnsureWindow().Progress()->StepIt();
}

bool CProgressWindow::BringToFront()
{
    // Returns false without making a window when none is visible.
    if (!m_window || !m_window->isVisible())
        return false;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
    return true;
}

} // namespace Desktop
