#pragma once

#include "agent/policy/CompareRules.h"
#include "agent/policy/PropertyT.h"

namespace Settings {

// Base of the kinds whose values order plainly from wide (0) to narrow and whose undefined
// value is -1: the site violates the wanted value when it is wider, and MatchesStored
// compares plainly (an undefined stored value does not match a defined one).
template <typename T> class COrderedProp : public CPropertyT<T> {
public:
    static constexpr int kUndefined = -1;

    bool IsViolation() const override { return IsNarrowingViolation(this->m_site, this->m_stored, kUndefined); }

    COLORREF CompareColor(const int* wanted, const int* site) const override
    {
        return OrderedColor(wanted, site, kUndefined);
    }

protected:
    COrderedProp()
        : CPropertyT<T>(static_cast<T>(kUndefined))
    {
    }
};

} // namespace Settings
