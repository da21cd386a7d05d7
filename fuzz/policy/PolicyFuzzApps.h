#pragma once

// The app entries the policy-import fuzzer gives its Facebook settings, so that the app
// sections of a document are read too. The corpus generator exports documents with the same
// apps, so that its seeds hold sections the fuzzer looks for.

#include "agent/policy/FacebookSettings.h"

#include <QString>

namespace PolicyFuzz {

inline void AddApps(Settings::CFacebookSettings& facebook)
{
    // The second name is not ASCII: its section name only reads back through a decoding that
    // keeps it.
    for (const char16_t* name : { u"Some App", u"Caf\u00e9 W\u00f6rld" })
        facebook.m_apps.push_back(Settings::CAppEntry { QString::fromUtf16(name), {}, Settings::CBoolProp(0, 0) });
}

} // namespace PolicyFuzz
