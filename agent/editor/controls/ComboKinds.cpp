/*
 * Holds one descriptor per drop-down list kind and derives each kind's offered values from its
 * labels. Each kKinds entry says whether items carry their value as data, gives the value written
 * on no selection and the value shown only while current, and supplies a label function over the
 * kind's display texts plus a dynamic_cast test for the property type. The static_assert ties the
 * table's length to the enum. KindInfo finds a kind's entry, and ListableValues walks values from
 * 0, keeping those whose label is not empty.
 */
#include "agent/editor/controls/ComboKinds.h"

#include "agent/policy/BoolProp.h"
#include "agent/policy/FacebookPermissionProp.h"
#include "agent/policy/GoogleHangoutProp.h"
#include "agent/policy/GooglePermissionProp.h"
#include "agent/policy/LinkedInInvitationsProp.h"
#include "agent/policy/LinkedInMessageTypesProp.h"
#include "agent/policy/LinkedInPermissionProp.h"
#include "agent/policy/LinkedInVisibilityProp.h"

#include <iterator>

namespace Settings {

namespace {

// The interactions editor shows a yes/no property, which has no display texts of its own.
QString InteractionLabel(int value)
{
    // Any other value gets an empty label, which ends ListableValues' walk after 0 and 1 for this
    // kind.
    switch (value) {
    case 0:
        return QStringLiteral("Required only");
    case 1:
        return QStringLiteral("Nonrequired");
    default:
        return QString();
    }
}

// Accepts a property of type Prop or of any class derived from it. For Interaction that means any
// CPropertyT<int>.
template <class Prop> bool Accepts(const IProperty* property)
{
    return dynamic_cast<const Prop*>(property) != nullptr;
}

// Lookup goes by the kind field, not by position. The count must match the enum's, as checked
// below.
const ComboKindInfo kKinds[] = {
    { ComboKind::Permission, true, FacebookUndefined, FacebookSpecificPeople,
        [](int v) { return FacebookPermissionDisplayText(static_cast<EFacebookPermission>(v)); },
        Accepts<CPermissionProp>, "Facebook permission" },
    { ComboKind::GooglePermission, true, GoogleUndefined, GoogleSpecificPeople,
        [](int v) { return GooglePermissionDisplayText(static_cast<EGooglePermission>(v)); },
        Accepts<CGooglePermissionProp>, "Google+ permission" },
    { ComboKind::NetworkPermission, true, LinkedInUndefined, -1,
        [](int v) { return LinkedInPermissionDisplayText(static_cast<ELinkedInPermission>(v)); },
        Accepts<CNetworkPermissionProp>, "LinkedIn permission" },
    { ComboKind::GoogleHangout, false, -1, -1,
        [](int v) { return GoogleHangoutDisplayText(static_cast<EGoogleHangout>(v)); }, Accepts<CGoogleHangoutProp>,
        "Google+ hangout" },
    { ComboKind::NetworkVisibility, false, -1, -1,
        [](int v) { return LinkedInVisibilityDisplayText(static_cast<ELinkedInVisibility>(v)); },
        Accepts<CNetworkVisibilityProp>, "LinkedIn visibility" },
    { ComboKind::MessageTypes, false, -1, -1,
        [](int v) { return LinkedInMessageTypesDisplayText(static_cast<ELinkedInMessageTypes>(v)); },
        Accepts<CMessageTypesProp>, "LinkedIn message types" },
    { ComboKind::InvitationsPermission, false, -1, -1,
        [](int v) { return LinkedInInvitationPermissionDisplayText(static_cast<ELinkedInInvitationPermission>(v)); },
        Accepts<CInvitationsPermissionProp>, "LinkedIn invitations" },
    { ComboKind::Interaction, false, -1, -1, InteractionLabel, Accepts<CPropertyT<int>>, "interactions" },
};

// The enumerators run from 0 without gaps and Interaction is the last, so its value + 1 is the
// number of kinds.
static_assert(std::size(kKinds) == static_cast<std::size_t>(ComboKind::Interaction) + 1, "one entry per ComboKind");

// No value set has more values than this; it only bounds the walk over the index kinds.
constexpr int kMaxValues = 64;

} // namespace

// Linear search over the eight entries.
const ComboKindInfo& KindInfo(ComboKind kind)
{
    for (const ComboKindInfo& info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    // Unreachable while the table has one entry per kind (checked above).
    return kKinds[0];
}

// Value-set kinds skip unlabelled values below noSelection; for example, noSelection 7 with an
// empty label at 4 gives 0, 1, 2, 3, 5, 6. Index kinds stop at the first empty label; Interaction
// gives 0, 1.
QList<int> ListableValues(const ComboKindInfo& info)
{
    QList<int> values;
    if (info.itemDataIsValue) {
        // The values below the undefined one; gaps (unused values, Custom) have no label.
        for (int value = 0; value < info.noSelection; ++value) {
            if (!info.label(value).isEmpty())
                values.append(value);
        }
    } else {
        // Stopping at the first gap keeps each item's index equal to its value. kMaxValues ends
        // the loop if every label is non-empty.
        for (int value = 0; value < kMaxValues && !info.label(value).isEmpty(); ++value)
            values.append(value);
    }
    return values;
}

} // namespace Settings
