#pragma once

// The customized pages of the settings editor as data: for every network its pages in the
// sheet's order, and for every page the controls with their ids, the property each one is
// bound to (by policy element name) and the kind of control. Page captions, group titles and
// labels are not written here: they come from the label catalogue that the reports use, so a
// property is called the same on the page and in a report.

#include "agent/editor/controls/PropertyControls.h"

#include <QString>

#include <span>
#include <vector>

namespace Reports {
struct LabelEntry;
}

namespace Settings {

class CBasicSiteSettings;
class CSettings;

enum class ControlKind {
    CheckBox, // a Settings::CSettingsCheckBox
    List, // a Settings::CPropertyComboBox of the row's ComboKind
};

struct PageControl {
    int controlId;
    const char* property; // the policy element name
    ControlKind kind;
    ComboKind combo = ComboKind::Permission; // only for lists
    // Check boxes the site no longer shows stay on the page, hidden and disabled, so their
    // property keeps its control and its id.
    bool hidden = false;
};

// How a page arranges its controls.
enum class PageLayout {
    Groups, // one group box per catalogue group, a row per control
    NotificationRows, // Google+: rows of an "Email" and a "Phone" box followed by the row's name
    AppList, // Facebook App List: the groups plus the list of apps
};

struct PageSpec {
    const char16_t* network;
    const char16_t* caption; // the catalogue's page caption
    const char* className; // the page's name in the product's documentation
    int templateWithLegend;
    int templateWithoutLegend;
    PageLayout layout;
    std::span<const PageControl> controls;
};

// The pages of a network's customized layout in the sheet's order (without the switch tab
// and the scheduling page); empty for an unknown network.
std::vector<const PageSpec*> NetworkPageSpecs(const QString& network);

// The catalogue entry of a page's property; null when the catalogue has none.
const Reports::LabelEntry* FindCatalogueEntry(const PageSpec& page, const char* property);

QString PageNetwork(const PageSpec& page);
QString PageCaption(const PageSpec& page);

// The name of a notification row ("MentionsYouInPost") from its element name
// ("FEmailMentionsYouInPost" or "FPhoneMentionsYouInPost"); empty for other names.
QString NotificationRowName(const char* property);

} // namespace Settings
