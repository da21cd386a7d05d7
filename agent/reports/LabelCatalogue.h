#pragma once

// The label catalogue: for every property that the settings editor shows, its label, the
// title of the group box around it, the caption of its page and its network. The reports name
// properties with these texts, and the editor's pages are laid out from the same table, so a
// property is called the same in both places.
//
// The table lists the pages of each network in the editor's order and the controls of each
// page in window order; that order is the order of the lines in a report.

#include <QString>

#include <span>

class CHtmlReport;

namespace Settings {
class CSettings;
}

namespace Reports {

struct LabelEntry {
    const char16_t* network;
    const char16_t* page;
    const char16_t* group;
    const char16_t* label;
    const char* property; // the policy element name
};

// Every entry, networks in table order ("Facebook", "LinkedIn", "Twitter", "Google+").
std::span<const LabelEntry> LabelCatalogue();

// Fills m_label, m_group, m_page and m_network of every catalogued property of the four
// networks' settings objects, resets the report collector and appends those properties to
// its property list in catalogue order. A catalogue entry whose property the network does not
// know is skipped.
void BuildLabelCatalogue(Settings::CSettings& settings, CHtmlReport& report);

} // namespace Reports
