#pragma once

// The agent's built-in data (policy presets, the label translation table, later the report
// templates), compiled into the agent through the Qt resource system.

#include <QByteArray>
#include <QString>

namespace AgentResources {

// Registers the agent's resources with Qt. The resources live in a static library, whose
// registration objects a linker would otherwise drop; every reader calls this first.
void EnsureRegistered();

// The bytes of the resource at path (":/<area>/<name>"). False when it does not exist.
bool Load(const QString& path, QByteArray* data);

// Paths of the resources (one .qrc per area).
QString PolicyPresetPath(int presetId);
QString TranslationTablePath(int id);

} // namespace AgentResources
