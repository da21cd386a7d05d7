/*
 * Declares the visibility enum, its helpers and CNetworkVisibilityProp. That class adds only
 * Format and Parse over COrderedProp, forwarding both to those helpers.
 */
#pragma once

#include "agent/policy/OrderedProp.h"

namespace Settings {

// What others see of the account when it views their LinkedIn profile.
enum ELinkedInVisibility : int {
    // Equal to COrderedProp::kUndefined, which the property's constructor and comparisons rely on.
    VisibilityUndefined = -1,
    VisibilityNameHeadline = 0,
    VisibilityIndustryTitle = 1,
    VisibilityTotallyAnonymous = 2,
};

ELinkedInVisibility ParseLinkedInVisibility(const QString& text);
QString LinkedInVisibilityText(ELinkedInVisibility value);
int LinkedInVisibilityDisplayId(ELinkedInVisibility value);
QString LinkedInVisibilityDisplayText(ELinkedInVisibility value);

bool IsViolation(ELinkedInVisibility site, ELinkedInVisibility wanted);

class CNetworkVisibilityProp : public COrderedProp<ELinkedInVisibility> {
public:
    QString Format(ELinkedInVisibility value) const override { return LinkedInVisibilityText(value); }
    ELinkedInVisibility Parse(const QString& text) const override { return ParseLinkedInVisibility(text); }
};

} // namespace Settings
