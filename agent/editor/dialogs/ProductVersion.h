#pragma once

// The version of the installed agent, as the About box and the "Admin" page show it.

#include <QString>

namespace Editor {

// The product version ("1.0.0.186") of the module this code is linked into (the agent's
// library), else of the running program; empty when neither carries a version table.
QString InstalledProductVersion();

} // namespace Editor
