#include "agent/facebook/FacebookSectionAction.h"

#include "agent/engine/ControlContext.h"
#include "agent/engine/ControlWaits.h"
#include "agent/engine/EngineState.h"
#include "agent/engine/SiteAddresses.h"

namespace Facebook {

CFacebookSectionAction::CFacebookSectionAction(Settings::CFacebookSettings& settings)
    : m_settings(&settings)
{
}

bool CFacebookSectionAction::IsReview()
{
    return Engine::State().reviewMode != 0;
}

bool CFacebookSectionAction::MayWiden()
{
    return !Engine::OnlyFixViolations();
}

int CFacebookSectionAction::StartPage(const QString& path)
{
    return Start(Engine::FacebookUrl(path));
}

Mshtml::CDispatchDriver ContentArea(const Mshtml::CDispatchDriver& document)
{
    return Mshtml::ElementById(document, QStringLiteral("contentarea"));
}

} // namespace Facebook
