/*
 * Declares the hangout enum, its text and violation helpers, and CGoogleHangoutProp. That class
 * adds only Format and Parse to COrderedProp, so text in both directions goes through the table
 * functions.
 */
#pragma once

#include "agent/policy/OrderedProp.h"

namespace Settings {

// Who may start a Google+ hangout with the account.
enum EGoogleHangout : int {
    // -1 equals COrderedProp::kUndefined, so this enum's undefined value is the one the base class
    // uses in its constructor and comparisons.
    HangoutUndefined = -1,
    HangoutWithYou = 0,
    HangoutSendRequest = 1,
    HangoutIgnore = 2,
};

EGoogleHangout ParseGoogleHangout(const QString& text);
QString GoogleHangoutText(EGoogleHangout value);
int GoogleHangoutDisplayId(EGoogleHangout value);
QString GoogleHangoutDisplayText(EGoogleHangout value);

bool IsViolation(EGoogleHangout site, EGoogleHangout wanted);

class CGoogleHangoutProp : public COrderedProp<EGoogleHangout> {
public:
    QString Format(EGoogleHangout value) const override { return GoogleHangoutText(value); }
    EGoogleHangout Parse(const QString& text) const override { return ParseGoogleHangout(text); }
};

} // namespace Settings
