#pragma once

#include <QString>

namespace BrowserHost {

// The in-page accessor every DOM member call runs through: function(name, kind, ...args)
// with this = the object; kind is the dispatch flags. Throws "LV_NOMEMBER" for a member the
// object lacks.
const QString& DomAccessorSource();

// All of it runs in the host's isolated world of the page (IsolatedWorld.h): the built-ins and
// prototypes it relies on are that world's, which the page's scripts cannot reach, and the DOM
// nodes it reads are the page's own. The accessor is installed once per world, on the world's
// global, as a property that cannot be replaced; each member call then sends only this short
// stub, which throws "LV_NOACCESSOR" where the world has no accessor yet.
const QString& DomAccessorStub();
// function() { ... } that installs the accessor in the world of the call.
const QString& DomAccessorInstaller();

} // namespace BrowserHost
