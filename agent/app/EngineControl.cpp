#include "agent/app/EngineControl.h"

#include "agent/engine/FacebookView.h"

namespace App {

void CEngineControl::StartLogin(const CUser& user, int review)
{
    m_view.StartLogin(user, review);
}

void CEngineControl::StartSettings()
{
    m_view.StartSettings();
}

bool CEngineControl::CanLogIn(const QString& network) const
{
    return m_view.CanLogIn(network);
}

void CEngineControl::Abort()
{
    m_view.Abort();
}

int CEngineControl::IsLoginPhase() const
{
    return m_view.IsLoginPhase();
}

bool CEngineControl::IsIdle() const
{
    return !m_view.CurrentAction() && m_view.Queue().empty();
}

int CEngineControl::BringProgressToFront()
{
    return m_view.BringProgressToFront();
}

void CEngineControl::HideProgress()
{
    // The view hides its progress window whenever it aborts or ends a phase; a modal window
    // that opens while a phase runs (the settings editor) hides it here.
    if (m_progress)
        m_progress->Hide();
}

void CEngineControl::SetDebugMode(bool)
{
    // The view re-applies DebugMode to the browser on every document it asks for
    // (CBrowserHostClient::GetDocument), so the view tick has nothing to add.
}

} // namespace App
