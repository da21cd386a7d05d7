#pragma once

// What distinguishes the kinds of property drop-down list: how an item stands for a value,
// which values they offer with which labels, and which property kind they accept. The labels
// and value sets are the property kinds' own (their display texts), so the list and the
// property cannot disagree.

#include "agent/editor/controls/PropertyControls.h"

#include <QList>
#include <QString>

namespace Settings {

struct ComboKindInfo {
    ComboKind kind;
    // True: each item carries its value as data, and the offered values are those of the
    // value set that have a label. False: the item's index is the value, the labels follow
    // one another from value 0.
    bool itemDataIsValue;
    // The value written when nothing is selected (the kind's undefined value; -1 for the
    // index kinds).
    int noSelection;
    // A value listed only while it is the wanted or the site value (Specific People); -1: none.
    int shownOnlyWhenCurrent;
    // The label of a value; empty when the value has none.
    QString (*label)(int value);
    // Whether a property is of the kind this list shows.
    bool (*accepts)(const IProperty* property);
    const char* name;
};

const ComboKindInfo& KindInfo(ComboKind kind);
// The values the kind can list, in the order of its items (ascending).
QList<int> ListableValues(const ComboKindInfo& info);

} // namespace Settings
