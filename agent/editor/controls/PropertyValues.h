#pragma once

// The site value of a property whatever its kind. IProperty hands out only the wanted value
// (GetValue); the colours and the interactions editor also need the site value, which each kind
// keeps in its CPropertyT<T>.

#include "agent/policy/Property.h"

namespace Settings {

// False when the property is null or of no known kind.
bool ReadSiteValue(const IProperty* property, int* site);
// Writes the wanted value like SetValue but keeps the site value. For the app's interactions
// flag the site value says whether the app has nonrequired interactions at all; SetValue's
// "not read" marker would wrongly disable the editor after the first choice.
void SetValueKeepingSite(IProperty* property, int value);
// CompareColor of the property for a wanted value against its site value; black when the site
// value cannot be read.
COLORREF CompareWithSite(const IProperty& property, int wanted);

} // namespace Settings
