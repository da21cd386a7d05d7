/*
 * Declares the two-value message-type enum, its text helpers and CMessageTypesProp.
 * CMessageTypesProp is a COrderedProp whose Format and Parse forward to those helpers.
 */
#pragma once

#include "agent/policy/OrderedProp.h"

namespace Settings {

// Which kinds of messages LinkedIn members may send the account.
enum ELinkedInMessageTypes : int {
    // Matches COrderedProp::kUndefined, the value COrderedProp's constructor passes to CPropertyT.
    MessageTypesUndefined = -1,
    MessageTypesIntroductionsInMail = 0,
    MessageTypesIntroductionsOnly = 1,
};

ELinkedInMessageTypes ParseLinkedInMessageTypes(const QString& text);
QString LinkedInMessageTypesText(ELinkedInMessageTypes value);
int LinkedInMessageTypesDisplayId(ELinkedInMessageTypes value);
QString LinkedInMessageTypesDisplayText(ELinkedInMessageTypes value);

bool IsViolation(ELinkedInMessageTypes site, ELinkedInMessageTypes wanted);

class CMessageTypesProp : public COrderedProp<ELinkedInMessageTypes> {
public:
    QString Format(ELinkedInMessageTypes value) const override { return LinkedInMessageTypesText(value); }
    ELinkedInMessageTypes Parse(const QString& text) const override { return ParseLinkedInMessageTypes(text); }
};

} // namespace Settings
