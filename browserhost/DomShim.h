#pragma once

#include <QString>

namespace BrowserHost {

// The in-page accessor every DOM member call runs through: function(name, kind, ...args)
// with this = the object; kind is the dispatch flags. Throws "LV_NOMEMBER" for a member the
// object lacks.
const QString& DomAccessorSource();

// The accessor is installed once per document, under a name of this process's own that pages
// cannot guess, as a property that cannot be replaced; each member call then sends only this
// short stub, which throws "LV_NOACCESSOR" where the document has no accessor yet.
const QString& DomAccessorStub();
// function() { ... } that installs the accessor in the document of `this`.
const QString& DomAccessorInstaller();

} // namespace BrowserHost
