#pragma once

// The synchronisation of the two audience controls (the selector and the popover combo): the
// common rule of SyncRule.h with the audiences' violation test, Specific People and Custom never
// written, and the writer's fall-backs for an audience the page does not offer.

#include "agent/engine/SyncRule.h"

#include "agent/policy/FacebookPermissionProp.h"

namespace Mshtml {

// The writer of the audience controls, shared by the selector and the popover combo.
template <typename Control>
int WriteAudienceValue(const Engine::CRunContext& run, Control& control, Settings::CPermissionProp* property, int policy)
{
    if (!control.HasValue(policy)) {
        if (policy == Settings::FacebookCloseFriends && !run.AnyCloseFriendMarked()) {
            // Nobody is marked as a close friend: Friends is the nearest audience the page has.
            policy = Settings::FacebookFriends;
            if (!control.HasValue(policy))
                return 1;
        } else {
            return control.SetCustom(run, property, 0);
        }
    }
    return control.SelectValue(policy);
}

template <typename Control>
int SyncAudience(const Engine::CRunContext& run, Control& control, Settings::CPermissionProp* property)
{
    if (!property)
        return 0;
    CSyncSteps steps;
    steps.found = control.IsFound();
    steps.undefined = Settings::FacebookUndefined;
    steps.read = [&run, &control] { return control.ReadValue(run); };
    steps.write
        = [&run, &control, property](int policy) { return WriteAudienceValue(run, control, property, policy); };
    steps.violates = [](int site, int policy) {
        return Settings::IsViolation(Settings::EFacebookPermission(site), Settings::EFacebookPermission(policy));
    };
    steps.neverWritten
        = [](int policy) { return policy == Settings::FacebookSpecificPeople || policy == Settings::FacebookCustom; };
    return SyncProperty(run, *property, steps);
}

} // namespace Mshtml
