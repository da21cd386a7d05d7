/*
 * Declares the Google+ audience enum, its helpers and CGooglePermissionProp. Its undefined value
 * is 6 rather than -1, so the class derives from CPropertyT directly and supplies its own default,
 * match, violation and colour rules.
 */
#pragma once

#include "agent/policy/PropertyT.h"

namespace Settings {

// Audiences of a Google+ setting; larger values are narrower.
enum EGooglePermission : int {
    GoogleAnyone = 0,
    GoogleExtendedCircles = 1,
    GoogleYourCircles = 2,
    GoogleSpecificPeople = 3,
    GoogleOnlyYou = 4,
    // This value appears in neither kTexts nor kTokens, so parsing never yields it. IsViolation
    // and CompareColor still treat it alongside SpecificPeople.
    GoogleUnused5 = 5,
    GoogleUndefined = 6,
};

EGooglePermission ParseGooglePermission(const QString& text);
QString GooglePermissionText(EGooglePermission value);
int GooglePermissionDisplayId(EGooglePermission value);
QString GooglePermissionDisplayText(EGooglePermission value);

bool IsViolation(EGooglePermission site, EGooglePermission wanted);

class CGooglePermissionProp : public CPropertyT<EGooglePermission> {
public:
    CGooglePermissionProp()
        : CPropertyT<EGooglePermission>(GoogleUndefined)
    {
    }

    // Uses MatchesStoredOrUndefined, not the plain comparison that COrderedProp's comment
    // describes.
    bool MatchesStored() const override { return MatchesStoredOrUndefined(); }
    bool IsViolation() const override;
    COLORREF CompareColor(const int* wanted, const int* site) const override;
    QString Format(EGooglePermission value) const override { return GooglePermissionText(value); }
    EGooglePermission Parse(const QString& text) const override { return ParseGooglePermission(text); }
};

} // namespace Settings
