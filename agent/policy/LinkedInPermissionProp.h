/*
 * Declares the LinkedIn audience enum, its helpers and CNetworkPermissionProp. The class derives
 * from CPropertyT directly because its undefined value is 4, and it replaces the match, violation
 * and colour rules.
 */
#pragma once

#include "agent/policy/PropertyT.h"

namespace Settings {

// Audiences of a LinkedIn setting; larger values are narrower.
enum ELinkedInPermission : int {
    LinkedInEveryone = 0,
    LinkedInYourNetwork = 1,
    LinkedInYourConnections = 2,
    LinkedInOnlyYou = 3,
    // Sits after the real values instead of at -1. Any numeric comparison must exclude it first,
    // which is why IsViolation and CompareColor pass it on as the undefined value.
    LinkedInUndefined = 4,
};

ELinkedInPermission ParseLinkedInPermission(const QString& text);
QString LinkedInPermissionText(ELinkedInPermission value);
int LinkedInPermissionDisplayId(ELinkedInPermission value);
QString LinkedInPermissionDisplayText(ELinkedInPermission value);

bool IsViolation(ELinkedInPermission site, ELinkedInPermission wanted);

class CNetworkPermissionProp : public CPropertyT<ELinkedInPermission> {
public:
    CNetworkPermissionProp()
        : CPropertyT<ELinkedInPermission>(LinkedInUndefined)
    {
    }

    bool MatchesStored() const override { return MatchesStoredOrUndefined(); }
    bool IsViolation() const override;
    COLORREF CompareColor(const int* wanted, const int* site) const override;
    QString Format(ELinkedInPermission value) const override { return LinkedInPermissionText(value); }
    ELinkedInPermission Parse(const QString& text) const override { return ParseLinkedInPermission(text); }
};

} // namespace Settings
