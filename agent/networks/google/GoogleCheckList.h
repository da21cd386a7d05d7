#pragma once

// A Google+ settings page section whose options are a grid of plain check boxes, each keyed by
// two data attributes: "data-dest" (the column, e.g. "1" e-mail, "2" phone) and "data-bid" (the
// row). The ids and classes of such pages are generated, the data attributes are what stays.
//
// The action holds a queue of items {data-dest, data-bid, property}; a derived action fills it
// after Run has started the page. The one step synchronises the items from the front, one box at
// a time with the page's save status in between, and drops each item that is done, so that a
// page missing one pair keeps the step at that item (failing on the step time-out) with the
// items before it done. A retry builds a fresh object whose Run fills the queue again.

#include "agent/networks/google/GoogleWebAction.h"

#include <QString>

#include <deque>

namespace Settings {
class CBoolProp;
class CGoogleSettings;
} // namespace Settings

namespace Google {

// One box of a check list and the setting it holds.
struct CCheckListItem {
    QString dest;
    QString bid;
    Settings::CBoolProp* property = nullptr; // not owned: the settings object's
};

class CGoogleCheckList : public CGoogleWebAction {
public:
    explicit CGoogleCheckList(Settings::CGoogleSettings& settings);

    // Starts on the settings base page "/settings/plus" and pushes the check-list step. A
    // derived action queues its items after calling this.
    int Run() override;

    std::deque<CCheckListItem> m_items;

protected:
    Settings::CGoogleSettings& GoogleSettings() const { return m_settings; }

private:
    static int CheckListStep(Mshtml::CDispatchDriver& document, CWebAction* action);

    Settings::CGoogleSettings& m_settings;
};

} // namespace Google
