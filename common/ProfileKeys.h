#pragma once

// Where per-user profile data lives: the product key of HKEY_CURRENT_USER, opened with the
// 64-bit registry view (this platform counts as Windows XP or later).

#include "platform/registry/Registry.h"

#include <QString>

namespace ProfileKeys {

inline QString ProductKey()
{
    return QStringLiteral("Software\\Vantorel\\Lumiveil");
}

// Added to the access of every key opened below the product key.
inline constexpr Platform::REGSAM kViewFlag = Platform::KEY_WOW64_64KEY;

} // namespace ProfileKeys
