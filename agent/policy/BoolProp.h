#pragma once

#include "agent/policy/PropertyT.h"

namespace Settings {

// Violation test of a yes/no setting as the page controls apply it: the site differs from the
// wanted value and is not the private side of the switch.
bool IsViolation(int site, int wanted, int restrictive);

// A yes/no setting: 0 = no, 1 = yes. It has no undefined value; m_restrictive is the value
// that counts as the private side of the switch.
class CBoolProp : public CPropertyT<int> {
public:
    CBoolProp(int initial, int restrictive)
        : CPropertyT<int>(initial, 0)
        , m_restrictive(restrictive)
    {
    }

    bool IsViolation() const override;
    COLORREF CompareColor(const int* wanted, const int* site) const override;
    QString Format(int value) const override;
    int Parse(const QString& text) const override;

    static int ParseText(const QString& text);
    static QString FormatValue(int value);

    int m_restrictive;
};

} // namespace Settings
