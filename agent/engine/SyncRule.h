#pragma once

// The synchronisation rule every DOM control follows (Sync): read the page, fill the property,
// and in an update write the policy value when it is wanted and allowed.
//
//  1. control not found: 0 (try again at the next tick);
//  2. review: site and policy value become the page value; done when that value is known;
//  3. update: the site value becomes the page value; done when there is nothing to write (an
//     undefined policy value, an equal page value, or a value the control never writes);
//  4. an unattended job only fixes violations (CRunContext::OnlyFixViolations): a page value
//     that does not violate the policy is left as it is;
//  5. otherwise the control's writer decides (counted as a write of the job, also when the
//     writer asks for another tick: the page may already hold the change at the next one).

#include "agent/engine/RunContext.h"

#include "agent/policy/PropertyT.h"

#include <functional>

namespace Mshtml {

struct CSyncSteps {
    bool found = false;
    // The control's undefined value (nothing read).
    int undefined = -1;
    std::function<int()> read;
    std::function<int(int policy)> write;
    // The violation test of the property's kind: the page value is wider than the policy.
    std::function<bool(int site, int policy)> violates;
    // Values the control never writes (Specific People and Custom for the audiences).
    std::function<bool(int policy)> neverWritten;
};

// The run is the job the control works for (the action's Job()).
template <typename T>
int SyncProperty(const Engine::CRunContext& run, Settings::CPropertyT<T>& property, const CSyncSteps& steps)
{
    if (!steps.found)
        return 0;
    const int site = steps.read();
    property.m_site = static_cast<T>(site);
    if (run.IsReview()) {
        property.m_policy = static_cast<T>(site);
        return site != steps.undefined ? 1 : 0;
    }
    const int policy = static_cast<int>(property.m_policy);
    if (policy == steps.undefined || site == policy)
        return 1;
    if (steps.neverWritten && steps.neverWritten(policy))
        return 1;
    if (run.OnlyFixViolations() && !steps.violates(site, policy))
        return 1;
    run.CountWrite();
    return steps.write(policy);
}

} // namespace Mshtml
