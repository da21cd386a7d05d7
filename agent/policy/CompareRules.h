#pragma once

// Comparison rules shared by several property kinds.

#include "agent/policy/Property.h"

namespace Settings {

// The rule of the kinds whose values simply order from wide to narrow: the site violates
// the wanted value when both are known and the site is wider.
inline bool IsNarrowingViolation(int site, int wanted, int undefined)
{
    return site != undefined && wanted != undefined && site < wanted;
}

// The colour rule of those kinds: unknown on either side is black, equal is green, a wider
// site is blue, a narrower one red.
inline COLORREF OrderedColor(const int* wanted, const int* site, int undefined)
{
    if (!wanted || !site || *wanted == undefined || *site == undefined)
        return kColorUnknown;
    if (*site == *wanted)
        return kColorSame;
    return *site < *wanted ? kColorSiteWider : kColorSiteNarrower;
}

} // namespace Settings
