#pragma once

#include <QString>

namespace BrowserHost {

// The in-page accessor every DOM member call runs through: function(name, kind, ...args)
// with this = the object; kind is the dispatch flags. Throws "LV_NOMEMBER" for a member the
// object lacks.
const QString& DomAccessorSource();

} // namespace BrowserHost
