#pragma once

// The Facebook settings actions of the privacy, followers, videos, applications, timeline,
// tagging and advertising pages, registered with the engine under the names of its queue
// order ("Privacy::CWhoCanFollowMe", ...).
//
//   Engine::CActionRegistry registry;
//   Facebook::RegisterSectionActions(registry, settings.m_facebook);

#include <QStringList>

namespace Engine {
class CActionRegistry;
}

namespace Settings {
class CFacebookSettings;
}

namespace Facebook {

// The qualified names of the actions this library registers, in the engine's queue order.
QStringList SectionActionNames();

// Registers a factory for each of them. settings must outlive every action the registry makes.
void RegisterSectionActions(Engine::CActionRegistry& registry, Settings::CFacebookSettings& settings);

} // namespace Facebook
