#include "agent/engine/ActionRegistry.h"

#include "agent/engine/WebAction.h"

namespace Engine {

void CActionRegistry::Register(const QString& name, Factory factory)
{
    m_factories.insert(name, std::move(factory));
}

bool CActionRegistry::Has(const QString& name) const
{
    return m_factories.contains(name);
}

std::unique_ptr<CWebAction> CActionRegistry::Create(const QString& name, const CActionContext& context) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd() || !*it)
        return nullptr;
    return (*it)(context);
}

} // namespace Engine
