/*
 * Builds the placeholder action that never navigates and is not optional; Run fails the attempt
 * with the queued name and always returns 0.
 */
#include "agent/engine/MissingAction.h"

namespace Engine {

CMissingAction::CMissingAction(const QString& className)
    : m_className(className)
{
    m_noNavigate = 1;
    m_optional = 0;
}

int CMissingAction::Run()
{
    if (!Start(nullptr))
        return 0;
    FailAttempt(Reason(m_className));
    return 0;
}

QString CMissingAction::Reason(const QString& className)
{
    return QStringLiteral("no action is built for the queued name %1").arg(className);
}

} // namespace Engine
