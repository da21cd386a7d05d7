#include "agent/editor/dialogs/ProductVersion.h"

#include "common/VersionInfo.h"

namespace Editor {

QString InstalledProductVersion()
{
    CVersionInfoEx info;
    CFileVersion version;
    // This library ends up in the agent's shared library, whose table is the product's; a
    // program that links it statically carries its own.
    if ((info.LoadModuleOf(reinterpret_cast<const void*>(&InstalledProductVersion)) || info.LoadCurrentProcess())
        && info.GetProductVersion(&version))
        return version.ToString();
    return QString();
}

} // namespace Editor
