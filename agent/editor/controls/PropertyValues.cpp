/*
 * Reaches a property's site value through its typed CPropertyT<T>, trying each known value type T
 * with dynamic_cast. ValueTypeList::Any folds over the types with ||, so it stops at the first
 * match. ReadSiteValue returns the site value as an int. SetValueKeepingSite captures the site
 * value, calls SetValue, then writes it back. CompareWithSite hands the site value to
 * CompareColor, or no site value when it cannot be read.
 */
#include "agent/editor/controls/PropertyValues.h"

#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"

namespace Settings {

namespace {

// Tries each value type a property kind is built on, until tryType<T>() succeeds.
template <typename... T> struct ValueTypeList {
    // The fold runs left to right and short-circuits, so at most one type's lambda succeeds.
    template <typename F> static bool Any(F&& tryType) { return (tryType.template operator()<T>() || ...); }
};

using PropertyValueTypes = ValueTypeList<int, EFacebookPermission, EGooglePermission, EGoogleHangout,
    ELinkedInPermission, ELinkedInVisibility, ELinkedInMessageTypes, ELinkedInInvitationPermission>;

} // namespace

bool ReadSiteValue(const IProperty* property, int* site)
{
    if (!property || !site)
        return false;
    // A C++20 template lambda; Any calls it with each T as an explicit template argument.
    return PropertyValueTypes::Any([&]<typename T>() {
        const auto* typed = dynamic_cast<const CPropertyT<T>*>(property);
        if (typed)
            *site = static_cast<int>(typed->m_site);
        return typed != nullptr;
    });
}

void SetValueKeepingSite(IProperty* property, int value)
{
    if (!property)
        return;
    int site = 0;
    // The order matters: the site value is captured before SetValue changes it, then restored
    // below.
    const bool known = ReadSiteValue(property, &site);
    property->SetValue(value);
    // When no type matched, whatever SetValue left stands.
    if (!known)
        return;
    PropertyValueTypes::Any([&]<typename T>() {
        auto* typed = dynamic_cast<CPropertyT<T>*>(property);
        if (typed)
            typed->m_site = static_cast<T>(site);
        return typed != nullptr;
    });
}

COLORREF CompareWithSite(const IProperty& property, int wanted)
{
    int site = 0;
    if (!ReadSiteValue(&property, &site))
        return property.CompareColor(&wanted, nullptr);
    return property.CompareColor(&wanted, &site);
}

} // namespace Settings
