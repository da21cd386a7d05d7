#pragma once

#include "agent/policy/PropertyT.h"

namespace Settings {

// Audiences of a Facebook setting; larger values are narrower.
enum EFacebookPermission : int {
    FacebookPublic = 0,
    FacebookFriendsOfFriends = 1,
    FacebookFriends = 2,
    FacebookUnused3 = 3,
    FacebookCloseFriends = 4,
    FacebookSpecificPeople = 5,
    FacebookOnlyMe = 6,
    FacebookCustom = 7,
    FacebookUndefined = 8,
};

// The parser of Facebook audience labels (English; localised labels go through Translate
// first): trim, lower-case, remove spaces.
EFacebookPermission LabelToValue(const QString& label);
QString FacebookPermissionText(EFacebookPermission value);
// String-table entry and English text the editor shows for a value (0 / empty when none).
int FacebookPermissionDisplayId(EFacebookPermission value);
QString FacebookPermissionDisplayText(EFacebookPermission value);

bool IsViolation(EFacebookPermission site, EFacebookPermission wanted);

class CPermissionProp : public CPropertyT<EFacebookPermission> {
public:
    CPermissionProp()
        : CPropertyT<EFacebookPermission>(FacebookUndefined)
    {
    }

    bool MatchesStored() const override { return MatchesStoredOrUndefined(); }
    bool IsViolation() const override;
    COLORREF CompareColor(const int* wanted, const int* site) const override;
    QString Format(EFacebookPermission value) const override { return FacebookPermissionText(value); }
    EFacebookPermission Parse(const QString& text) const override { return LabelToValue(text); }
};

} // namespace Settings
